// Writes the reference texts of tests/reference/replies: for each scenario of ReplyScenarios()
// a folder with the catalog reply, both identification replies and the debug output of one
// session against the built library. Run under umockdev's preload:
//   LD_PRELOAD=libumockdev-preload.so.0 build/tests/write_reply_references [FOLDER]
// FOLDER defaults to tests/reference/replies of the sources the program was built from.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tests/harness/ReplyRecording.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A session whose replies are not the catalog and identification results, or whose debug
// output does not follow the configuration, is no reference.
bool Plausible(const ReplyScenario& scenario, const ReplyRecording& recording) {
    return StartsWith(recording.catalog, "<catResult") && StartsWith(recording.firstId, "<idResult") &&
           StartsWith(recording.secondId, "<idResult") &&
           (recording.debug.find("driver = ") != std::string::npos) == scenario.debug;
}

bool WriteScenario(const std::string& folder, const ReplyScenario& scenario) {
    const std::string directory = folder + "/" + scenario.label;
    if (::mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const ReplyRecording recording = RecordReplies(scenario);
    if (!Plausible(scenario, recording)) {
        std::fprintf(stderr, "%s: the session's replies are not a catalog and two identifications\n", scenario.label);
        return false;
    }
    for (const ReplyFile& file : ReplyFiles())
        if (!WriteText(directory + "/" + file.name, recording.*file.text)) return false;
    std::printf("%s: written\n", directory.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ReplyReferenceDirectory();
    try {
        for (const ReplyScenario& scenario : ReplyScenarios()) {
            if (WriteScenario(folder, scenario)) continue;
            std::fprintf(stderr, "cannot write the texts of %s under %s\n", scenario.label, folder.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
