#pragma once
#include <string>
#include <vector>

// The question a test puts to the operator: a "diagPrompt" element sent through the host's
// callback, whose reply carries the answer. Each test owns one; the test fills it with its
// names and run numbers before every prompt.
class Prompt {
public:
    Prompt() = default;
    Prompt(const Prompt&) = default;
    Prompt& operator=(const Prompt&) = default;
    virtual ~Prompt() = default;

    // To the component's event log; nothing when there is no component.
    virtual void WriteEventLog(std::string caption, std::string description);
    // Sends the prompt element and returns the host's reply; empty when there is no component.
    virtual std::string GetPromptResponse(std::string xml);

    void Set(const std::string& newTestName, const std::string& newDeviceName, const std::string& newTestCaption,
             const std::string& newDeviceCaption, int newLoop, int newRecordNum, bool newSuperLed, bool newBlankTitle);

    // Shows the prompt and returns the reply's value attribute: empty for an empty reply or one
    // without a value; raises "Invalid prompt reply" for a reply that is not XML.
    std::string PromptUserText(const std::string& message, const std::vector<std::string>& choices,
                               const std::string& type, const std::string& width, const std::string& height);

    const std::string& GetTestName() const { return testName; }
    const std::string& GetDeviceName() const { return deviceName; }
    const std::string& GetTestCaption() const { return testCaption; }
    const std::string& GetDeviceCaption() const { return deviceCaption; }
    int GetLoop() const { return loop; }
    int GetRecordNum() const { return recordNum; }
    bool IsSuperLed() const { return superLed; }
    bool IsBlankTitle() const { return blankTitle; }
    // The choices of the prompt shown last.
    const std::vector<std::string>& GetItems() const { return items; }

protected:
    std::string testName;
    std::string deviceName;
    std::string testCaption;
    std::string deviceCaption;
    int loop = 0;
    int recordNum = 0;
    bool superLed = false;
    bool blankTitle = false;
    std::vector<std::string> items;

private:
    std::string BuildElement(const std::string& message, const std::string& type, const std::string& width,
                             const std::string& height) const;
    std::string LogDescription(const std::string& message) const;
};
