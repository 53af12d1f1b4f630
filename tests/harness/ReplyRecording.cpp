/*
 * Records one session with the component as four texts. RecordReplies sets up the simulated
 * machine first, then opens the component in an inner scope where DebugCapture collects the debug
 * lines, and sends one catalog and two identification commands. After that scope the
 * machine-dependent parts are replaced by placeholders in each text that ReplyFiles lists. That
 * table pairs a file name with a member of ReplyRecording, so a text missing from it would keep
 * its machine-dependent parts.
 */
#include "tests/harness/ReplyRecording.h"

#include <mutex>

#include "common/Debug.h"
#include "common/HardwareAccess.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/PciDump.h"
#include "simulator/oss/FakeMixer.h"

const char* const dumpPathPlaceholder = "@PCI_DUMP@";
const char* const pciNamePlaceholder = "@PCI_NAME@";

namespace {

constexpr char namedDriver[] = "Bench HD Audio ALC3246";
constexpr char unknownDriver[] = "Unknown Codec AC97";

// Debug output goes to the returned text while the object lives, and debug output starts off,
// as it is when a host loads the library; afterwards both are as they were.
class DebugCapture {
public:
    // The old setting is read in the initializer, before output is switched off, so that the
    // destructor can put it back.
    DebugCapture() : wasEnabled(IsDebugOutputEnabled()) {
        EnableDebugOutput(false);
        // The sink holds this object's address, which is why the class cannot be copied and why
        // the destructor takes the sink away before the members go.
        SetDebugSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            text += line;
        });
    }
    ~DebugCapture() {
        SetDebugSink({});
        EnableDebugOutput(wasEnabled);
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string Text() {
        std::lock_guard<std::mutex> lock(mutex);
        return text;
    }

private:
    bool wasEnabled;
    std::mutex mutex;
    std::string text;
};

// The search goes on behind the placeholder just put in, so a placeholder that contained the
// sought text could not make the loop endless. An empty text would match at every position, hence
// the early return; this is the case when the PCI database has no name.
void ReplaceAll(std::string& text, const std::string& found, const std::string& placeholder) {
    if (found.empty()) return;
    for (std::string::size_type at = text.find(found); at != std::string::npos;
         at = text.find(found, at + placeholder.size()))
        text.replace(at, found.size(), placeholder);
}

// The PCI database's name of the dump's audio function (8086:a3f0); empty when it has none.
std::string DatabaseName() {
    std::string name;
    return dvmGetPCIDeviceName(name, 0x8086, 0xa3f0, 0x1028, 0x0b87) ? name : "";
}

std::string Configuration(bool debug) {
    return std::string("<config component=\"vudozeraze.so\"") + (debug ? " debugEnabled=\"1\"" : "") + "/>";
}

}  // namespace

const std::vector<ReplyScenario>& ReplyScenarios() {
    static const std::vector<ReplyScenario> scenarios = {
        {"debug-named-driver", true, namedDriver},
        {"debug-unknown-driver", true, unknownDriver},
        {"quiet-named-driver", false, namedDriver},
        {"quiet-unknown-driver", false, unknownDriver},
    };
    return scenarios;
}

ReplyRecording RecordReplies(const ReplyScenario& scenario) {
    BenchTestbed bed;
    FakeMixer mixer(bed);
    mixer.SetDriverName(scenario.driver);
    const std::string dumpPath = PciDump::DataFile("audio-desktop.dump");
    PciDump dump = PciDump::OfFile(dumpPath);
    ScriptedHost host;
    ReplyRecording recording;
    {
        // Declared before the component and so destroyed after it: lines written while the
        // component goes still find the sink in place, though the recorded text was copied
        // earlier.
        DebugCapture capture;
        ComponentBoundary component;
        component.Initialize(Configuration(scenario.debug).c_str());
        component.Register(&ScriptedHost::Callback);
        recording.catalog = component.Execute("<catalog/>");
        recording.firstId = component.Execute("<id/>");
        recording.secondId = component.Execute("<id/>");
        recording.debug = capture.Text();
    }
    // Looked up after the debug text was taken, so that the lookup can add nothing to it.
    const std::string pciName = DatabaseName();
    for (const ReplyFile& file : ReplyFiles()) {
        // file.text is a pointer to member applied to this recording, so the text is changed in
        // place.
        ReplaceAll(recording.*file.text, dumpPath, dumpPathPlaceholder);
        ReplaceAll(recording.*file.text, pciName, pciNamePlaceholder);
    }
    return recording;
}

std::string ReplyReferenceDirectory() { return SourceDirectory() + "/tests/reference/replies"; }

const std::vector<ReplyFile>& ReplyFiles() {
    static const std::vector<ReplyFile> files = {
        {"catalog.xml", &ReplyRecording::catalog},
        {"id-first.xml", &ReplyRecording::firstId},
        {"id-second.xml", &ReplyRecording::secondId},
        {"debug.txt", &ReplyRecording::debug},
    };
    return files;
}
