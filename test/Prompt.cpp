/*
 * Turns a question into an XML element for the host and the host's reply into an answer string.
 * PromptUserText drives it: it stores the choices, has BuildElement render them with the names and
 * numbers left by Set, logs the question, sends the element and reads the reply. Set must
 * therefore come before each prompt, or the element carries the previous run's values.
 */
#include "test/Prompt.h"

#include "common/Translator.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/Exports.h"
#include "core/TestComponent.h"
#include "test/SuperLEDPrompt.h"

namespace {

// The reply's value attribute. A reply that is not XML is refused rather than read as an
// empty answer: the button forms would take that for the first button, and "Did you hear a
// tone?" would pass without anyone having answered it.
std::string ReadAnswer(const std::string& reply) {
    // GetPromptResponse gives an empty string when there is no component, so an empty reply counts
    // as no answer and not as malformed XML.
    if (reply.empty()) return "";
    XmlObject element;
    try {
        element = XmlObject(reply);
    } catch (const VokError&) {
        throw VokError("Invalid prompt reply", reply, "");
    }
    return element.GetAttributeValue(xmldef::value, "");
}

}  // namespace

void Prompt::WriteEventLog(std::string caption, std::string description) {
    if (!pTestComponent) return;
    pTestComponent->WriteEventLog(caption, description);
}

std::string Prompt::GetPromptResponse(std::string xml) {
    if (!pTestComponent) return "";
    return pTestComponent->SendEventNotification(xml);
}

void Prompt::Set(const std::string& newTestName, const std::string& newDeviceName, const std::string& newTestCaption,
                 const std::string& newDeviceCaption, int newLoop, int newRecordNum, bool newSuperLed,
                 bool newBlankTitle) {
    testName = newTestName;
    deviceName = newDeviceName;
    testCaption = newTestCaption;
    deviceCaption = newDeviceCaption;
    loop = newLoop;
    recordNum = newRecordNum;
    superLed = newSuperLed;
    blankTitle = newBlankTitle;
}

std::string Prompt::PromptUserText(const std::string& message, const std::vector<std::string>& choices,
                                   const std::string& type, const std::string& width, const std::string& height) {
    // Stored before BuildElement, which reads the choices from this member and not from an
    // argument.
    items = choices;
    std::string element = BuildElement(message, type, width, height);
    // Logged before sending, so the question is on record even when ReadAnswer refuses the reply.
    WriteEventLog(Translate("Test Prompts User"), LogDescription(message));
    return ReadAnswer(GetPromptResponse(element));
}

std::string Prompt::BuildElement(const std::string& message, const std::string& type, const std::string& width,
                                 const std::string& height) const {
    XmlObject element;
    element.SetTag(xmldef::diagPrompt);
    element.SetAttribute(xmldef::test, testName);
    element.SetAttribute(xmldef::device, deviceName);
    element.SetAttribute(xmldef::type, type);
    element.SetAttribute(xmldef::width, width);
    element.SetAttribute(xmldef::height, height);
    element.SetAttribute(xmldef::loop, loop);
    element.SetAttribute(xmldef::recordNum, recordNum);
    if (superLed) element.SetAttribute(xmldef::titleCaption, Translate("Super LED Test"));
    if (blankTitle) element.SetAttribute(xmldef::titleCaption, "  ");
    element.SetContent(message);

    // Outside an LED run the table stays empty. In one, choice 0 gets hot key "k" and
    // kbDevice.BMP, by position and not by caption.
    SuperLEDPrompt ledTable;
    if (superLed) ledTable.getItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        XmlObject option;
        option.SetTag(xmldef::option);
        option.SetAttribute(xmldef::caption, Translate(items[i]));
        // Choices past the end of the LED table have no hot key or picture to offer.
        if (superLed && i < ledTable.GetHotKeys().size()) {
            option.SetAttribute(xmldef::hotkey, ledTable.GetHotKeys()[i]);
            option.SetAttribute(xmldef::image, ledTable.GetPictures()[i]);
        }
        element.AddObject(option);
    }
    return element.GetXmlString();
}

std::string Prompt::LogDescription(const std::string& message) const {
    // Names stand in for missing captions: device "hda" without a caption, test caption "Read
    // test" and message "Ready?" give "hda - Read test;Ready?".
    const std::string& deviceText = deviceCaption.empty() ? deviceName : deviceCaption;
    const std::string& testText = testCaption.empty() ? testName : testCaption;
    return deviceText + " - " + testText + ";" + message;
}
