#pragma once
#include <string>
#include <vector>

// The device kinds whose LED the operator can pick in an LED identification run: captions,
// picture files and hot keys, as three lists of the same length and order.
class SuperLEDPrompt {
public:
    SuperLEDPrompt() = default;

    // Replaces the three lists with the fixed table.
    void getItems();

    const std::vector<std::string>& GetCaptions() const { return captions; }
    const std::vector<std::string>& GetPictures() const { return pictures; }
    const std::vector<std::string>& GetHotKeys() const { return hotKeys; }

private:
    std::vector<std::string> captions;
    std::vector<std::string> pictures;
    std::vector<std::string> hotKeys;
};
