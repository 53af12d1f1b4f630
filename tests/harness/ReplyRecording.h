#pragma once
#include <string>
#include <vector>

// One host session against the built library on the bench's desktop PC (the fake mixer and
// simulator/data/audio-desktop.dump): load, Initialize, catalog, identification twice. The
// replies and the debug output of such sessions are kept as reference texts; every later build
// must give the same bytes.
struct ReplyScenario {
    const char* label;   // also the folder of its reference texts
    bool debug;          // the configuration's "debugEnabled"
    const char* driver;  // the name the mixer driver reports
};

struct ReplyRecording {
    std::string catalog;
    std::string firstId;
    std::string secondId;
    // Everything written through dbgprintf from Initialize to the second reply, with the dump's
    // path and the PCI database's name of its audio function replaced by placeholders, so the
    // texts do not depend on where the sources lie or on the machine's copy of the database.
    std::string debug;
};

// Debug on and off, each with a driver named normally and one whose name contains "Unknown".
const std::vector<ReplyScenario>& ReplyScenarios();
// Runs one session; needs umockdev's preload, as every bench does. Raises std::runtime_error
// when the library cannot be loaded.
ReplyRecording RecordReplies(const ReplyScenario& scenario);
// The placeholders for the machine-dependent texts in the replies and the debug output.
extern const char* const dumpPathPlaceholder;
extern const char* const pciNamePlaceholder;

// The reference texts' folder in the sources, and the file names within a scenario's folder.
std::string ReplyReferenceDirectory();
struct ReplyFile {
    const char* name;
    std::string ReplyRecording::*text;
};
const std::vector<ReplyFile>& ReplyFiles();
