/*
 * Runs a diagnosis against bench devices and checks the result XML that reaches the host. Most
 * tests either call Run with a request and a scripted body, or call the Add methods directly on an
 * empty result element. Together they pin where the component and device names come from, how an
 * exception becomes an error element after the findings already made, and which texts are
 * translated. The outcome depends on whether a component is loaded, so the fixture provides one
 * and the plain tests assert that there is none. The last tests cover copying a diagnosis and
 * reading one back from a file.
 */
#include "test/Diagnosis.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Persist.h"
#include "common/xmldef.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/device/BenchComponent.h"
#include "tests/device/FakeDevices.h"
#include "tests/device/GermanCatalog.h"

namespace {

// Tests on this fixture run with the bench component present, which is why their results name
// "rodadev" as the component whatever the request says.
class DiagnosisRun : public WithBenchComponent {
protected:
    XmlObject RunWith(Diagnosis& diagnosis, const std::string& requestText = "<runDiagnosis device=\"card0\"/>") {
        XmlObject request(requestText);
        return diagnosis.Run(request);
    }

    // Returns the class and name of the error's single cross reference. With any other number it
    // returns a text such as "(2 references)", so the comparison fails and shows the count instead
    // of indexing past the end.
    static std::pair<std::string, std::string> OnlyReference(const XmlObject& error) {
        std::vector<XmlObject> references = error.FindObjects(xmldef::crossReference);
        if (references.size() != 1) return {"(" + std::to_string(references.size()) + " references)", ""};
        return {references[0].GetAttributeValue(xmldef::class_x), references[0].GetAttributeValue(xmldef::name)};
    }

    BenchDevice device{"card0", false};
};

using Reference = std::pair<std::string, std::string>;

}  // namespace

TEST_F(DiagnosisRun, ABodyThatReturnsLeavesTheStateOpen) {
    BenchDiagnosis diagnosis("mixerCheck", &device);
    diagnosis.body = [](BenchDiagnosis& self, XmlObject&, XmlObject& result) {
        self.AddInfo(result, "Mixer found", nullptr);
    };
    XmlObject result = RunWith(diagnosis);
    EXPECT_EQ(result.GetTag(), "diagnosisResult");
    // The exact list also proves an absence: currentState is not among the attributes, because a
    // body that returns normally does not decide whether the diagnosis passed.
    EXPECT_EQ(AttributeNamesOf(result),
              (std::vector<std::string>{xmldef::component, xmldef::device, xmldef::diagnosis, xmldef::testTime}));
    EXPECT_EQ(result.GetAttributeValue(xmldef::component), "rodadev");
    EXPECT_EQ(result.GetAttributeValue(xmldef::device), "card0");
    EXPECT_EQ(result.GetAttributeValue(xmldef::diagnosis), "mixerCheck");
    // The body returns at once, so the elapsed time is still below one second.
    EXPECT_EQ(result.GetAttributeValue(xmldef::testTime), "00:00:00");
    EXPECT_EQ(ChildTagsOf(result), std::vector<std::string>{xmldef::info});
}

TEST_F(DiagnosisRun, WithoutADeviceTheRequestNamesTheDevice) {
    BenchDiagnosis diagnosis("mixerCheck", nullptr);
    XmlObject result = RunWith(diagnosis, "<runDiagnosis device=\"D\" component=\"vudozeraze.so\"/>");
    // The body must not be entered without a device; the result is made entirely from the request
    // and the failure.
    EXPECT_EQ(diagnosis.runs, 0);
    EXPECT_EQ(result.GetAttributeValue(xmldef::device), "D");
    // The loaded component wins over the "vudozeraze.so" of the request, while the device name
    // above has no other source than the request.
    EXPECT_EQ(result.GetAttributeValue(xmldef::component), "rodadev");
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    EXPECT_TRUE(result.FindAttribute(xmldef::testTime));
    ASSERT_EQ(ChildTagsOf(result), std::vector<std::string>{xmldef::error});
    EXPECT_EQ(result.GetObjects()[0].GetAttributeValue(xmldef::description), "Device not found");
    EXPECT_EQ(OnlyReference(result.GetObjects()[0]), Reference("frontEnd", "frontEnd"));
}

TEST(DiagnosisRunWithoutComponent, TakesTheComponentNameFromTheRequest) {
    // A component left behind by another test would supply its own name and hide the fallback
    // checked here.
    ASSERT_EQ(pTestComponent, nullptr);
    BenchDevice device("card0", false);
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject request("<runDiagnosis device=\"other\" component=\"vudozeraze.so\"/>");
    XmlObject result = diagnosis.Run(request);
    EXPECT_EQ(result.GetAttributeValue(xmldef::component), "vudozeraze.so");
    // The request says "other", but a diagnosis that has a device reports that device's name.
    EXPECT_EQ(result.GetAttributeValue(xmldef::device), "card0");
    XmlObject missing("<runDiagnosis/>");
    // A request without the attribute gives an empty component name rather than a failure.
    EXPECT_EQ(diagnosis.Run(missing).GetAttributeValue(xmldef::component), "");
}

namespace {

// One way for a body to fail and the error it must leave. The raise function throws, and the
// remaining fields describe the resulting element: its description, its content and its cross
// reference.
struct FailureCase {
    const char* label;
    std::function<void()> raise;
    std::string description;
    std::string text;  // the error element's content
    Reference reference;
};

// The parameter comes in through WithParamInterface because the fixture already has GoogleTest's
// Test as a base; TestWithParam would bring in a second one.
class DiagnosisFailure : public DiagnosisRun, public ::testing::WithParamInterface<FailureCase> {};

}  // namespace

TEST_P(DiagnosisFailure, FindingsStayAndTheErrorFollowsThem) {
    BenchDiagnosis diagnosis("mixerCheck", &device);
    std::function<void()> raise = GetParam().raise;
    diagnosis.body = [raise](BenchDiagnosis& self, XmlObject&, XmlObject& result) {
        // Two findings are added before the throw, to show that the work done so far is kept and
        // not replaced by the error.
        self.AddInfo(result, "Mixer found", nullptr);
        self.AddFormattedTextFile(result, "mixer.txt");
        raise();
    };
    XmlObject result = RunWith(diagnosis);
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    EXPECT_TRUE(result.FindAttribute(xmldef::testTime));
    ASSERT_EQ(ChildTagsOf(result), (std::vector<std::string>{xmldef::info, xmldef::formattedTextFile, xmldef::error}));
    // The error comes last, after the info and the text file, so it is child 2.
    const XmlObject& error = result.GetObjects()[2];
    EXPECT_EQ(error.GetAttributeValue(xmldef::description), GetParam().description);
    EXPECT_EQ(error.GetContent(), GetParam().text);
    EXPECT_EQ(OnlyReference(error), GetParam().reference);
}

// A VokError keeps its own description and text and points at the device class and the diagnosis.
// Other exceptions get the general description and point at the front end, with the place put
// before the message: "card0, mixerCheck, out of buffers". A thrown int carries no message, so its
// text ends after the diagnosis name. The labels become part of the test names, so they must be
// unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Diagnosis, DiagnosisFailure,
                         ::testing::Values(FailureCase{"vokError",
                                                       [] { throw VokError("Mixer not answering", "volume", ""); },
                                                       "Mixer not answering",
                                                       "volume",
                                                       {"benchDevice", "mixerCheck"}},
                                           FailureCase{"cString",
                                                       [] { throw "mixer went away"; },
                                                       "Velmora Diagnostics internal error",
                                                       "card0, mixerCheck, mixer went away",
                                                       {"frontEnd", "frontEnd"}},
                                           FailureCase{"stdString",
                                                       [] { throw std::string("player crashed"); },
                                                       "Velmora Diagnostics internal error",
                                                       "card0, mixerCheck, player crashed",
                                                       {"frontEnd", "frontEnd"}},
                                           FailureCase{"stdException",
                                                       [] { throw std::runtime_error("out of buffers"); },
                                                       "Velmora Diagnostics internal error",
                                                       "card0, mixerCheck, out of buffers",
                                                       {"frontEnd", "frontEnd"}},
                                           FailureCase{"anythingElse",
                                                       [] { throw 42; },
                                                       "Velmora Diagnostics internal error",
                                                       "card0, mixerCheck",
                                                       {"frontEnd", "frontEnd"}}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

// Findings

TEST_F(DiagnosisRun, InfoNamesTheGivenDeviceOrTheDiagnosisOwn) {
    BenchDevice other("speaker0", false);
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject target("<diagnosisResult/>");
    // A null device means the diagnosis's own, so this finding names card0 and the next one
    // speaker0.
    diagnosis.AddInfo(target, "Mixer found", nullptr);
    diagnosis.AddInfo(target, "Speaker found", &other);
    ASSERT_EQ(target.GetObjects().size(), 2u);
    const XmlObject& own = target.GetObjects()[0];
    EXPECT_EQ(own.GetTag(), xmldef::info);
    // The order is checked along with the names, since the lists are compared element by element.
    EXPECT_EQ(AttributeNamesOf(own), (std::vector<std::string>{xmldef::component, xmldef::device, xmldef::caption}));
    EXPECT_EQ(own.GetAttributeValue(xmldef::component), "rodadev");
    EXPECT_EQ(own.GetAttributeValue(xmldef::device), "card0");
    EXPECT_EQ(own.GetAttributeValue(xmldef::caption), "Mixer found");
    EXPECT_EQ(target.GetObjects()[1].GetAttributeValue(xmldef::device), "speaker0");
}

TEST(DiagnosisFindingsWithoutDevice, UseTheNamesOfTheRequest) {
    ASSERT_EQ(pTestComponent, nullptr);
    BenchDiagnosis diagnosis("mixerCheck", nullptr);
    XmlObject target("<diagnosisResult/>");
    // No request has been seen yet, so there is no name to fall back on.
    diagnosis.AddInfo(target, "Before any run", nullptr);
    XmlObject request("<runDiagnosis device=\"D\" component=\"vudozeraze.so\"/>");
    // The result is ignored because a run without a device fails anyway. What counts is that the
    // diagnosis remembers the request's names for the findings added afterwards.
    diagnosis.Run(request);
    diagnosis.AddInfo(target, "After a run", nullptr);
    diagnosis.AddAction(target, "reset", "Reset it", nullptr, nullptr);
    diagnosis.AddError(target, "Broken", "Gone", nullptr);
    ASSERT_EQ(target.GetObjects().size(), 4u);
    // The fallback "(none)" tells an empty attribute from a missing one: both names must be
    // present, with nothing in them.
    EXPECT_EQ(target.GetObjects()[0].GetAttributeValue(xmldef::device, "(none)"), "");
    EXPECT_EQ(target.GetObjects()[0].GetAttributeValue(xmldef::component, "(none)"), "");
    EXPECT_EQ(target.GetObjects()[1].GetAttributeValue(xmldef::device), "D");
    EXPECT_EQ(target.GetObjects()[1].GetAttributeValue(xmldef::component), "vudozeraze.so");
    EXPECT_EQ(target.GetObjects()[2].GetAttributeValue(xmldef::device), "D");
    std::vector<XmlObject> references = target.GetObjects()[3].FindObjects(xmldef::crossReference);
    ASSERT_EQ(references.size(), 1u);
    // Without a device there is no device class to point at, so the error refers to the front end.
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::class_x), "frontEnd");
}

TEST_F(DiagnosisRun, AnActionWithoutSubDeviceHasOnlyTheEmptyActionElement) {
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject target("<diagnosisResult/>");
    diagnosis.AddAction(target, "reseatCard", "Reseat the card", nullptr, nullptr);
    ASSERT_EQ(target.GetObjects().size(), 1u);
    const XmlObject& action = target.GetObjects()[0];
    EXPECT_EQ(action.GetTag(), xmldef::deviceAction);
    EXPECT_EQ(AttributeNamesOf(action), (std::vector<std::string>{xmldef::caption, xmldef::component, xmldef::device}));
    EXPECT_EQ(action.GetAttributeValue(xmldef::caption), "Reseat the card");
    EXPECT_EQ(action.GetAttributeValue(xmldef::device), "card0");
    // The action becomes the tag of a child element, not an attribute value, which is why its text
    // has to be a legal element name.
    ASSERT_EQ(ChildTagsOf(action), std::vector<std::string>{"reseatCard"});
    EXPECT_TRUE(action.GetObjects()[0].GetAttributes().empty());
    EXPECT_TRUE(action.GetObjects()[0].GetObjects().empty());
}

TEST_F(DiagnosisRun, AnActionOnASubDeviceNamesIt) {
    BenchDevice speaker("speaker0", false);
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject target("<diagnosisResult/>");
    // The fourth argument is the device and the fifth the sub-device. With null for the device,
    // the action still belongs to card0.
    diagnosis.AddAction(target, "replace", "Replace the speaker", nullptr, &speaker);
    EXPECT_EQ(target.GetObjects()[0].GetAttributeValue(xmldef::subDevice), "speaker0");
}

TEST_F(DiagnosisRun, AnActionThatIsNoElementNameFailsTheDiagnosis) {
    // An empty name, one with a space, one that would close the tag and open another, and one that
    // begins with a digit: none can serve as an element name.
    for (const char* action : {"", "two words", "a\"/><evil", "1st"}) {
        BenchDiagnosis diagnosis("mixerCheck", &device);
        diagnosis.body = [action](BenchDiagnosis& self, XmlObject&, XmlObject& result) {
            // Called from inside a run so that the refusal takes the same way as other failures
            // and ends up in the result.
            self.AddAction(result, action, "Do it", nullptr, nullptr);
        };
        XmlObject result = RunWith(diagnosis);
        EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed) << action;
        // The error is the only child, so the refused action has left no half-built element
        // behind.
        ASSERT_EQ(ChildTagsOf(result), std::vector<std::string>{xmldef::error}) << action;
        // The refused text is reported as content, where quotes and angle brackets have to be
        // escaped for the result to be parsed again.
        EXPECT_EQ(result.GetObjects()[0].GetContent(), action);
        // What the host receives must read back.
        EXPECT_NO_THROW(XmlObject(result.GetXmlString())) << action;
    }
}

TEST_F(DiagnosisRun, AFormattedTextFileIsReferencedByName) {
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject target("<diagnosisResult/>");
    // No such file is created here: the finding records the path as given, space included, and
    // does not depend on the file being there.
    diagnosis.AddFormattedTextFile(target, "/tmp/mixer report.txt");
    ASSERT_EQ(target.GetObjects().size(), 1u);
    EXPECT_EQ(target.GetObjects()[0].GetTag(), xmldef::formattedTextFile);
    EXPECT_EQ(AttributeNamesOf(target.GetObjects()[0]), std::vector<std::string>{xmldef::filename});
    EXPECT_EQ(target.GetObjects()[0].GetAttributeValue(xmldef::filename), "/tmp/mixer report.txt");
}

TEST_F(DiagnosisRun, AnErrorFindingIsPlacedAtTheDeviceClassAndTheDiagnosis) {
    BenchDevice speaker("speaker0", false);
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject target("<diagnosisResult/>");
    // The speaker is a BenchDevice like card0, so the expected class is the same for both. The
    // reference's name is the diagnosis, not "speaker0".
    diagnosis.AddError(target, "Mixer", "Channel stuck", &speaker);
    ASSERT_EQ(ChildTagsOf(target), std::vector<std::string>{xmldef::error});
    EXPECT_EQ(target.GetObjects()[0].GetAttributeValue(xmldef::description), "Mixer");
    EXPECT_EQ(target.GetObjects()[0].GetContent(), "Channel stuck");
    EXPECT_EQ(OnlyReference(target.GetObjects()[0]), Reference("benchDevice", "mixerCheck"));
}

TEST_F(DiagnosisRun, WarningsTranslateBothTextsErrorsOnlyTheSecond) {
    // Both texts are in the catalog, so a text that stays English below was left alone on purpose
    // and not for want of a translation.
    GermanCatalog german("diagnosisFindings", {{"Volume", "Lautstärke"}, {"Too low", "Zu leise"}});
    // If the catalog could not be set up, the texts would stay English and the comparisons below
    // would mislead, so the test stops here.
    ASSERT_TRUE(german.Ready());
    BenchDiagnosis diagnosis("mixerCheck", &device);
    XmlObject target("<diagnosisResult/>");
    diagnosis.AddWarning(target, "Volume", "Too low");
    diagnosis.AddError(target, "Volume", "Too low", nullptr);
    ASSERT_EQ(ChildTagsOf(target), (std::vector<std::string>{xmldef::warning, xmldef::error}));
    // The expected warning is built from the German texts and parsed into an XmlObject, so both
    // sides are written out by the same code and differ only if their content does.
    XmlObject expectedWarning(VokWarning("Lautstärke", "Zu leise").GetXml());
    EXPECT_EQ(target.GetObjects()[0].GetXmlString(), expectedWarning.GetXmlString());
    // The first text of an error stays as passed, although the warning above translated the very
    // same word.
    EXPECT_EQ(target.GetObjects()[1].GetAttributeValue(xmldef::description), "Volume");
    EXPECT_EQ(target.GetObjects()[1].GetContent(), "Zu leise");
}

// Copies and saved diagnoses

TEST(DiagnosisCopy, CopiesEveryFieldAndSharesTheDevice) {
    BenchDevice device("card0", false);
    BenchDiagnosis original("mixerCheck", &device);
    original.SetCaption("Mixer check");
    original.SetDescription("Reads every channel");
    original.SetFlag(true);
    // The caller owns the copy, so it goes straight into a smart pointer.
    std::unique_ptr<Persistent> copy(original.CreateCopy());
    // Checks that the copy has the derived type; a copy sliced to a base class would lose the flag
    // tested below.
    const BenchDiagnosis* typed = dynamic_cast<const BenchDiagnosis*>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetName(), "mixerCheck");
    // The same address, not an equal device: copying a diagnosis does not duplicate the hardware
    // object it refers to.
    EXPECT_EQ(typed->GetDevice(), &device);
    EXPECT_EQ(typed->GetCaption(), "Mixer check");
    EXPECT_EQ(typed->GetDescription(), "Reads every channel");
    EXPECT_TRUE(typed->Flag());
}

TEST(DiagnosisPersistence, WithoutDeviceItReadsBackWithoutDevice) {
    BenchDiagnosis diagnosis("mixerCheck", nullptr);
    diagnosis.SetCaption("Mixer check");
    // Declared before the input stream, so the stream is closed before the directory goes away.
    TempDirectory directory;
    std::string path = directory.Path() + "/diagnosis.bin";
    {
        // The inner block closes the file before it is opened for reading; otherwise buffered
        // bytes might not have reached it.
        optstream out(path.c_str());
        // Written through a pointer to the base class, matching the read below, which also fills a
        // pointer and creates the object itself.
        out << static_cast<const Persistent*>(&diagnosis);
    }
    iptstream in(path.c_str());
    Diagnosis* loaded = nullptr;
    in >> loaded;
    // Takes ownership before the assertion, so a failing check further down does not leak the
    // loaded object.
    std::unique_ptr<Diagnosis> owned(loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetName(), "mixerCheck");
    EXPECT_EQ(loaded->GetCaption(), "Mixer check");
    // A null device must come back as null and not as an empty device object, since a diagnosis
    // behaves differently without one.
    EXPECT_EQ(loaded->GetDevice(), nullptr);
}
