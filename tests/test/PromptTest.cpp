#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/StringUtils.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "test/Prompt.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

class PromptUser : public ComponentFixture {
protected:
    // The base set-up goes first. The flag belongs to the test object, so a case that makes its
    // own test has to set it again.
    void SetUp() override {
        ComponentFixture::SetUp();
        test.Flag(xmldef::interactive) = true;
    }

    // The prompt elements the host was sent.
    std::vector<XmlObject> Prompts() const {
        std::vector<XmlObject> prompts;
        for (const std::string& text : host.EventsTagged(xmldef::diagPrompt)) prompts.emplace_back(text);
        return prompts;
    }

    // With no prompt sent it returns an empty element, so the checks that follow fail with a
    // readable difference instead of reading past an empty list.
    XmlObject LastPrompt() const {
        std::vector<XmlObject> prompts = Prompts();
        return prompts.empty() ? XmlObject() : prompts.back();
    }

    // Keeps the options' order, and gives an empty string for an option with an empty caption.
    std::vector<std::string> OptionCaptions(const XmlObject& prompt) const {
        std::vector<std::string> captions;
        for (const XmlObject& option : prompt.FindObjects(xmldef::option))
            captions.push_back(option.GetAttributeValue(xmldef::caption));
        return captions;
    }

    // Builds the request a run is started with. Attributes are given as name and value pairs, both
    // as text, so numbers are passed as strings.
    XmlObject RunRequest(const std::vector<XmlObject::Attribute>& attributes) {
        XmlObject request;
        request.SetTag(xmldef::runTest);
        for (const XmlObject::Attribute& attribute : attributes)
            request.SetAttribute(attribute.first, attribute.second);
        return request;
    }

    ScriptedTest test{&device};
};

// The host's reply function for tests that need a reply ScriptedHost does not give.
char* NullReply(const char*) { return nullptr; }

}  // namespace

// Choices of the four-choice form: which are sent, in order.
struct ChoicesRow {
    std::vector<std::string> given;
    std::vector<std::string> sent;
};

// The test framework picks this up by its name and argument types when it prints a parameter;
// without it a failing row would show as raw bytes.
void PrintTo(const ChoicesRow& row, std::ostream* out) {
    for (const std::string& choice : row.given) *out << "\"" << choice << "\" ";
}

class PromptUserChoices : public PromptUser, public ::testing::WithParamInterface<ChoicesRow> {};

TEST_P(PromptUserChoices, FirstChoiceAlwaysSentLaterEmptyOnesDropped) {
    const std::vector<std::string>& given = GetParam().given;
    // The same reply is used for all rows, even the one that sends a single option. The number
    // comes back as it was received and is not checked against the count of options.
    host.AnswerPrompts({"2"});
    int answer = test.PromptUser("Which?", given[0], given[1], given[2], given[3]);
    EXPECT_EQ(answer, 2);
    XmlObject prompt = LastPrompt();
    EXPECT_EQ(OptionCaptions(prompt), GetParam().sent);
    // The prompt object keeps the same shortened list that was sent, so positions in it match the
    // options the operator saw.
    EXPECT_EQ(test.GetPrompt()->GetItems(), GetParam().sent);
    // This form takes no kind or size, so these three values are its defaults.
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::type), "button");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::width), "500");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::height), "200");
}

INSTANTIATE_TEST_SUITE_P(Rows, PromptUserChoices,
                         ::testing::Values(ChoicesRow{{"Yes", "No", "Cancel", ""}, {"Yes", "No", "Cancel"}},
                                           ChoicesRow{{"", "No", "", ""}, {"", "No"}},
                                           ChoicesRow{{"Yes", "", "", "Retry"}, {"Yes", "Retry"}},
                                           ChoicesRow{{"OK", "", "", ""}, {"OK"}}));

TEST_F(PromptUser, ElementCarriesNamesNumbersAndMessage) {
    test.onBody = [](ScriptedTest& self) { self.PromptUser("Ready?", "OK"); };
    // Values other than 0, so that they cannot be confused with what a prompt outside a run would
    // carry.
    XmlObject request = RunRequest({{xmldef::loop, "4"}, {xmldef::recordNum, "17"}});
    test.Run(request);
    XmlObject prompt = LastPrompt();
    // Compares the full list in order, so an additional attribute fails the test too; a title, for
    // instance, must not appear in an ordinary run.
    EXPECT_EQ(AttributeNames(prompt),
              (std::vector<std::string>{xmldef::test, xmldef::device, xmldef::type, xmldef::width, xmldef::height,
                                        xmldef::loop, xmldef::recordNum}));
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::test), "scriptedTest");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::device), "speaker0");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::loop), "4");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::recordNum), "17");
    EXPECT_EQ(prompt.GetContent(), "Ready?");
}

// Called without a run, so there is no request to take the numbers from. The message also stays
// free of a try number.
TEST_F(PromptUser, NumbersAreZeroBeforeAnyRun) {
    test.PromptUser("Ready?", "OK");
    EXPECT_EQ(LastPrompt().GetAttributeValue(xmldef::loop), "0");
    EXPECT_EQ(LastPrompt().GetAttributeValue(xmldef::recordNum), "0");
    EXPECT_EQ(LastPrompt().GetContent(), "Ready?");
}

TEST_F(PromptUser, MessageNamesTheTryFromTheSecondOn) {
    // Two failing tries and a passing one. With two retries allowed the body runs three times and
    // asks each time, which gives one prompt and one log entry per try.
    test.script = {TryAction::vokError, TryAction::vokError, TryAction::pass};
    test.onBody = [](ScriptedTest& self) { self.PromptUser("Did you hear a tone?", "Yes", "No"); };
    XmlObject request = RunRequest({{xmldef::retries, "2"}});
    test.Run(request);
    std::vector<XmlObject> prompts = Prompts();
    ASSERT_EQ(prompts.size(), 3u);
    // The first try goes unmarked; the suffix starts with #2, so the operator can tell a repeated
    // question from a new one.
    EXPECT_EQ(prompts[0].GetContent(), "Did you hear a tone?");
    EXPECT_EQ(prompts[1].GetContent(), "Did you hear a tone? (try #2)");
    EXPECT_EQ(prompts[2].GetContent(), "Did you hear a tone? (try #3)");
    std::vector<std::string> logs = host.EventsTagged(xmldef::diagEvent);
    ASSERT_EQ(logs.size(), 3u);
    // The log description joins device caption, test caption and message as "device -
    // test;message", with the try number included in the message.
    EXPECT_EQ(XmlObject(logs[1]).GetAttributeValue(xmldef::description),
              "Speakers - Scripted test;Did you hear a tone? (try #2)");
}

// With both captions empty the names take their place, "speaker0" for "Speakers" and
// "scriptedTest" for "Scripted test". The title of the entry itself does not change.
TEST_F(PromptUser, EventLogFallsBackToNamesWithoutCaptions) {
    device.SetCaption("");
    test.SetCaption("");
    test.PromptUser("Ready?", "OK");
    std::vector<std::string> logs = host.EventsTagged(xmldef::diagEvent);
    ASSERT_EQ(logs.size(), 1u);
    XmlObject log(logs[0]);
    EXPECT_EQ(log.GetAttributeValue(xmldef::caption), "Test Prompts User");
    EXPECT_EQ(log.GetAttributeValue(xmldef::description), "speaker0 - scriptedTest;Ready?");
    EXPECT_EQ(test.GetPrompt()->GetTestCaption(), "scriptedTest");
}

// A missing device must not stop the question. Fixed texts stand in for its name and caption,
// while the test's own caption is used as usual.
TEST_F(PromptUser, TestWithoutDeviceNamesNoDevice) {
    ScriptedTest orphan;
    orphan.Flag(xmldef::interactive) = true;
    orphan.PromptUser("Ready?", "OK");
    EXPECT_EQ(LastPrompt().GetAttributeValue(xmldef::device), "no device name");
    EXPECT_EQ(orphan.GetPrompt()->GetDeviceCaption(), "no device caption");
    EXPECT_EQ(XmlObject(host.EventsTagged(xmldef::diagEvent).back()).GetAttributeValue(xmldef::description),
              "no device caption - Scripted test;Ready?");
}

TEST_F(PromptUser, StatusWaitsForThePromptThenRunsAgain) {
    std::string during;
    host.OnEvent([&](const std::string& event) {
        // Reads the status from inside the callback, the only moment at which the prompt is open;
        // after PromptUser has returned it would be too late.
        if (event.rfind("<diagPrompt", 0) == 0) during = test.GetStatus();
        // An empty reply is accepted and does not raise, so the status can be looked at again
        // after the call.
        return std::string();
    });
    test.PromptUser("Ready?", "OK");
    EXPECT_EQ(during, xmldef::waitingForPrompt);
    EXPECT_EQ(test.GetStatus(), xmldef::running);
}

TEST_F(PromptUser, NotInteractiveTestMayNotPrompt) {
    test.Flag(xmldef::interactive) = false;
    try {
        test.PromptUser("Ready?", "OK");
        ADD_FAILURE() << "no error";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), "Invalid Prompt: test is not interactive");
    }
    // The refusal comes before anything is sent, so the host sees neither a log entry nor a
    // prompt.
    EXPECT_TRUE(host.Events().empty());

    // The second half asks the same from inside a run. There the error does not leave Run but
    // becomes a failed result with the message as its description; zero retries keeps it to one
    // try.
    test.onBody = [](ScriptedTest& self) { self.PromptUser("Ready?", "OK"); };
    XmlObject request = RunRequest({{xmldef::retries, "0"}});
    XmlObject result(test.Run(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    EXPECT_EQ(result.FindObjects(xmldef::error)[0].GetAttributeValue(xmldef::description),
              "Invalid Prompt: test is not interactive");
}

TEST_F(PromptUser, WithoutComponentAnswerIsEmptyAndNothingIsSent) {
    // The prompt reaches the host through this global. Without it there is nobody to ask, and that
    // counts as an empty answer and not as an error.
    pTestComponent = nullptr;
    std::vector<std::string> choices = {"Yes", "No"};
    EXPECT_EQ(test.PromptUserText("Ready?", choices, "button", "500", "200"), "");
    // The number form reads an empty answer as 0.
    EXPECT_EQ(test.PromptUser("Ready?", "Yes", "No"), 0);
    EXPECT_TRUE(host.Events().empty());
}

// A component that has no callback is a different case from no component at all: here the error
// raised while sending reaches the caller.
TEST_F(PromptUser, WithoutCallbackTheEventErrorPassesOut) {
    component.SetCallback(nullptr);
    EXPECT_THROW(test.PromptUser("Ready?", "OK"), VokError);
}

// Replies of the host and the answer text read from them.
struct ReplyRow {
    const char* reply;
    const char* answer;
};

void PrintTo(const ReplyRow& row, std::ostream* out) { *out << row.reply; }

class PromptUserReply : public PromptUser, public ::testing::WithParamInterface<ReplyRow> {};

TEST_P(PromptUserReply, AnswerIsTheValueAttribute) {
    std::string reply = GetParam().reply;
    // Only the prompt gets the row's reply. The event log entry passes through the same callback
    // and is answered with an empty string.
    host.OnEvent([reply](const std::string& event) { return event.rfind("<diagPrompt", 0) == 0 ? reply : ""; });
    std::vector<std::string> choices = {"Left", "Right"};
    EXPECT_EQ(test.PromptUserText("Which side?", choices, "button", "500", "200"), GetParam().answer);
}

// Only the value attribute counts: the second row has a different tag and some content, and both
// are ignored. A missing value and an empty one give the same empty answer.
INSTANTIATE_TEST_SUITE_P(Rows, PromptUserReply,
                         ::testing::Values(ReplyRow{"<reply value=\"1\"/>", "1"},
                                           ReplyRow{"<answer value=\"hello there\">x</answer>", "hello there"},
                                           ReplyRow{"<reply/>", ""}, ReplyRow{"<reply value=\"\"/>", ""}));

// The callback may return a null pointer, which must be treated like an empty reply and never be
// read as a string.
TEST_F(PromptUser, NullReplyIsTheEmptyAnswer) {
    component.SetCallback(&NullReply);
    std::vector<std::string> choices = {"Left", "Right"};
    EXPECT_EQ(test.PromptUserText("Which side?", choices, "button", "500", "200"), "");
    EXPECT_EQ(test.PromptUser("Which side?", "Left", "Right"), 0);
}

TEST_F(PromptUser, ReplyThatIsNotXmlFailsTheRunClearly) {
    // A bare number or word, an element that is cut off and a text of blanks only. The last
    // differs from an empty reply, which is accepted as no answer.
    for (const char* reply : {"1", "yes", "<reply value=\"1\"", "   "}) {
        std::string text = reply;
        host.OnEvent([text](const std::string& event) { return event.rfind("<diagPrompt", 0) == 0 ? text : ""; });
        try {
            test.PromptUser("Did you hear a tone?", "Yes", "No");
            ADD_FAILURE() << "no error for " << text;
        } catch (const VokError& error) {
            EXPECT_STREQ(error.what(), "Invalid prompt reply");
            // The second text holds the raw reply, so whoever reads the error can see what the
            // host really sent.
            EXPECT_EQ(error.GetText2(), text);
        }
    }
    host.OnEvent([](const std::string& event) { return event.rfind("<diagPrompt", 0) == 0 ? "garbage" : ""; });
    test.onBody = [](ScriptedTest& self) { self.PromptUser("Did you hear a tone?", "Yes", "No"); };
    XmlObject request = RunRequest({{xmldef::retries, "0"}});
    XmlObject result(test.Run(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    XmlObject error = result.FindObjects(xmldef::error)[0];
    EXPECT_EQ(error.GetAttributeValue(xmldef::description), "Invalid prompt reply");
    // Searched for and not compared in full, because only the presence of the reply in the content
    // matters here.
    EXPECT_NE(error.GetContent().find("garbage"), std::string::npos);
}

// Titles: the LED run's caption, and the blank title, which wins when both apply.
struct TitleRow {
    const char* superLedTest;
    bool blankTitle;
    const char* title;  // null: no title attribute
};

void PrintTo(const TitleRow& row, std::ostream* out) {
    *out << "superLedTest=" << row.superLedTest << " blankTitle=" << row.blankTitle;
}

class PromptUserTitle : public PromptUser, public ::testing::WithParamInterface<TitleRow> {};

TEST_P(PromptUserTitle, TitleCaptionFollowsTheFlags) {
    // Set on the test before the run, whereas the LED flag travels in the request; the prompt has
    // to combine the two sources.
    test.SetBlankPromptTitle(GetParam().blankTitle);
    test.onBody = [](ScriptedTest& self) { self.PromptUser("Which LED?", "Keyboard"); };
    XmlObject request = RunRequest({{xmldef::superLedTest, GetParam().superLedTest}});
    test.Run(request);
    XmlObject prompt = LastPrompt();
    if (!GetParam().title) {
        // No title means that the attribute is absent, not that it is empty, so the receiver can
        // tell the two cases apart.
        EXPECT_FALSE(prompt.FindAttribute(xmldef::titleCaption));
        return;
    }
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::titleCaption), GetParam().title);
    // The title is added after all the other attributes, so their order is the same with and
    // without it.
    EXPECT_EQ(AttributeNames(prompt).back(), xmldef::titleCaption);
}

// All four combinations of the two flags. With both set the two blanks win over "Super LED Test",
// and with neither set there is no title.
INSTANTIATE_TEST_SUITE_P(Rows, PromptUserTitle,
                         ::testing::Values(TitleRow{"0", false, nullptr}, TitleRow{"1", false, "Super LED Test"},
                                           TitleRow{"0", true, "  "}, TitleRow{"1", true, "  "}));

TEST_F(PromptUser, LedPromptOptionsCarryHotKeysAndPictures) {
    test.onBody = [](ScriptedTest& self) {
        std::vector<std::string> choices = {"Keyboard", "Hard Drive", "CDROM Drive"};
        self.PromptUser("Which LED?", choices, "button", "500", "200");
    };
    // Hot keys and pictures depend on this request flag, so the prompt has to be shown from inside
    // a run.
    XmlObject request = RunRequest({{xmldef::superLedTest, "1"}});
    test.Run(request);
    std::vector<XmlObject> options = LastPrompt().FindObjects(xmldef::option);
    ASSERT_EQ(options.size(), 3u);
    // Compared as whole elements, which fixes the order of the attributes as well as the values
    // taken from the LED table.
    EXPECT_EQ(options[0].GetXmlString(), "<option caption=\"Keyboard\" hotkey=\"k\" image=\"kbDevice.BMP\"/>");
    EXPECT_EQ(options[1].GetXmlString(), "<option caption=\"Hard Drive\" hotkey=\"h\" image=\"HDSCSI.BMP\"/>");
    EXPECT_EQ(options[2].GetXmlString(), "<option caption=\"CDROM Drive\" hotkey=\"c\" image=\"cdrom.BMP\"/>");
}

TEST_F(PromptUser, LedPromptWithMoreChoicesThanTheTableLeavesTheRestPlain) {
    test.onBody = [](ScriptedTest& self) {
        // All 14 choices have the same caption, so the extras can only be assigned by position.
        // The table has 12 entries: index 11 still gets the last one, and 12 and 13 lie beyond it.
        std::vector<std::string> choices(14, "Drive");
        self.PromptUser("Which LED?", choices, "button", "500", "200");
    };
    XmlObject request = RunRequest({{xmldef::superLedTest, "1"}});
    XmlObject result(test.Run(request));
    // The run has to pass as well, so having more choices than table entries is not treated as an
    // error.
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
    std::vector<XmlObject> options = LastPrompt().FindObjects(xmldef::option);
    ASSERT_EQ(options.size(), 14u);
    EXPECT_EQ(options[11].GetAttributeValue(xmldef::hotkey), "m");
    EXPECT_FALSE(options[12].FindAttribute(xmldef::hotkey));
    EXPECT_FALSE(options[13].FindAttribute(xmldef::image));
}

// Uses a caption that the LED case also uses, to show that the caption alone does not bring in a
// hot key or a picture.
TEST_F(PromptUser, PlainPromptOptionsHaveNoHotKeys) {
    test.PromptUser("Ready?", "Keyboard");
    EXPECT_EQ(LastPrompt().FindObjects(xmldef::option)[0].GetXmlString(), "<option caption=\"Keyboard\"/>");
}

// A prompt of another kind, sending through its own overrides.
class RecordingPrompt : public Prompt {
public:
    // Overriding this and the reply method takes over both ways a prompt has to the host, so
    // nothing is sent there while this kind is in use.
    void WriteEventLog(std::string caption, std::string description) override {
        logged.push_back(caption + "|" + description);
    }
    std::string GetPromptResponse(std::string xml) override {
        sent.push_back(xml);
        return "<reply value=\"3\"/>";
    }
    std::vector<std::string> logged;
    std::vector<std::string> sent;
};

TEST_F(PromptUser, SwitchedPromptIsUsedFromThenOn) {
    // Created with new and not deleted here. The raw pointer is kept to read what was recorded,
    // which is done only while this prompt is the current one.
    RecordingPrompt* recording = new RecordingPrompt;
    test.SwitchPrompt(recording);
    EXPECT_EQ(test.GetPrompt(), recording);
    EXPECT_EQ(test.PromptUser("Ready?", "OK"), 3);
    ASSERT_EQ(recording->sent.size(), 1u);
    EXPECT_EQ(XmlObject(recording->sent[0]).GetContent(), "Ready?");
    EXPECT_EQ(recording->logged, (std::vector<std::string>{"Test Prompts User|Speakers - Scripted test;Ready?"}));
    EXPECT_TRUE(host.Events().empty());

    // Switching to the prompt that is already in use has to leave it in place; the pointer must
    // still be the current prompt afterwards.
    test.SwitchPrompt(recording);
    EXPECT_EQ(test.GetPrompt(), recording);
    // Null does not leave the test without a prompt: a working one takes over and sends to the
    // host again. The recording prompt is not read after this point.
    test.SwitchPrompt(nullptr);
    ASSERT_NE(test.GetPrompt(), nullptr);
    test.PromptUser("Ready?", "OK");
    EXPECT_EQ(host.EventsTagged(xmldef::diagPrompt).size(), 1u);
}

// The texts pass through XML in both places, message as content and choice as attribute. Parsing
// the sent element must give back the same characters, so they have to be escaped on the way out.
TEST_F(PromptUser, MessageAndChoicesSurviveXmlSpecialCharacters) {
    test.PromptUser("Press <Enter> & \"go\"", "Yes & no");
    XmlObject prompt = LastPrompt();
    EXPECT_EQ(prompt.GetContent(), "Press <Enter> & \"go\"");
    EXPECT_EQ(OptionCaptions(prompt), (std::vector<std::string>{"Yes & no"}));
}

TEST_F(PromptUser, OperatorTextsAreTranslated) {
    TranslationCatalog catalog({{"try", "Versuch"},
                                {"Yes", "Ja"},
                                {"No", "Nein"},
                                {"Super LED Test", "LED-Test"},
                                {"Test Prompts User", "Frage an den Benutzer"}});
    ASSERT_TRUE(catalog.Compiled());
    test.script = {TryAction::vokError, TryAction::pass};
    test.onBody = [](ScriptedTest& self) { self.PromptUser("Heard it?", "Yes", "No"); };
    XmlObject request = RunRequest({{xmldef::superLedTest, "1"}});
    test.Run(request);
    XmlObject prompt = LastPrompt();
    EXPECT_EQ(prompt.GetContent(), "Heard it? (Versuch #2)");
    EXPECT_EQ(OptionCaptions(prompt), (std::vector<std::string>{"Ja", "Nein"}));
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::titleCaption), "LED-Test");
    EXPECT_EQ(XmlObject(host.EventsTagged(xmldef::diagEvent).back()).GetAttributeValue(xmldef::caption),
              "Frage an den Benutzer");
    // The prompt keeps the choices as the test gave them.
    EXPECT_EQ(test.GetPrompt()->GetItems(), (std::vector<std::string>{"Yes", "No"}));
}
