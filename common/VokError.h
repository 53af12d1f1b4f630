#pragma once
#include <string>
#include <utility>
#include <vector>

#include "common/VokWarning.h"

// The component's error: a description, a second text (often the name that was not found) and a
// third text. Its element is tagged "error": the description and the third text ("detail"), the
// key and the error code are attributes, the second text is the content, and each cross reference
// is a child naming the class and the step that raised or passed on the error.
// The description of an error that stands for a fault inside the component, not on the bench.
inline constexpr char internalErrorDescription[] = "Velmora Diagnostics internal error";

class VokError : public VokWarning {
public:
    VokError(const std::string& description, const std::string& text2, const std::string& text3);
    ~VokError() override = default;

    std::string GetTagName() const override;
    std::string GetXml() const override;
    const char* what() const noexcept override { return description.c_str(); }

    // Appends the pair (class or component, step or item).
    void CrossReference(const std::string& className, const std::string& item);
    const std::vector<std::pair<std::string, std::string>>& GetCrossReferences() const { return references; }

    const std::string& GetText2() const { return text2; }
    const std::string& GetText3() const { return text3; }
    // The untranslated description by default; hosts look translations up by it.
    const std::string& GetKey() const { return key; }
    void SetKey(const std::string& newKey) { key = newKey; }
    // Empty by default, and then not written.
    const std::string& GetErrorCode() const { return errorCode; }
    void SetErrorCode(const std::string& code) { errorCode = code; }

private:
    std::string text2;
    std::string text3;
    std::string key;
    std::string errorCode;
    std::vector<std::pair<std::string, std::string>> references;
};
