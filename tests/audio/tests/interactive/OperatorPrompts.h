/*
 * Turns the raw prompt events of a scripted host into values that tests can compare and print.
 * PromptsShown picks the prompt events and passes each through ReadPrompt; the operators then
 * serve the matchers and their failure messages.
 */
#pragma once
// What the operator was shown: the prompts a scripted host received, read back from their XML.
#include <ostream>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "tests/harness/ScriptedHost.h"

struct OperatorPrompt {
    std::string test;
    std::string message;
    std::string type;
    std::vector<std::string> options;
};

// Leaves test and type out of the comparison, so expected prompts may hold "" there although
// ReadPrompt fills both in.
inline bool operator==(const OperatorPrompt& a, const OperatorPrompt& b) {
    return a.message == b.message && a.options == b.options;
}

inline OperatorPrompt ReadPrompt(const std::string& xml) {
    XmlObject element(xml);
    OperatorPrompt prompt;
    prompt.test = element.GetAttributeValue("test", "");
    prompt.message = element.GetContent();
    prompt.type = element.GetAttributeValue("type", "");
    for (const XmlObject& option : element.FindObjects("option"))
        prompt.options.push_back(option.GetAttributeValue("caption", "?"));
    return prompt;
}

// True just when the text starts with the tag, so a prompt nested in another element does not
// count.
inline bool IsPrompt(const std::string& xml) { return xml.rfind("<diagPrompt", 0) == 0; }

inline std::vector<OperatorPrompt> PromptsShown(const ScriptedHost& host) {
    std::vector<OperatorPrompt> prompts;
    for (const std::string& event : host.EventsTagged("diagPrompt")) prompts.push_back(ReadPrompt(event));
    return prompts;
}

// Lets GoogleTest show a mismatch as text, such as "Ready?" [ OK ].
inline std::ostream& operator<<(std::ostream& out, const OperatorPrompt& prompt) {
    out << '"' << prompt.message << "\" [";
    for (const std::string& option : prompt.options) out << ' ' << option;
    return out << " ]";
}

// The buttons of the yes/no questions.
inline const std::vector<std::string>& YesNoCancel() {
    static const std::vector<std::string> buttons{"Yes", "No", "Cancel"};
    return buttons;
}
