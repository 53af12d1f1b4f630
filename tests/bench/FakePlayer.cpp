/*
 * Puts a shell script named `play` first in PATH; it appends its arguments to a log, one line per
 * run, and Runs reads them back. PATH belongs to the whole process, so the fake must exist before
 * the player is looked up, and the old value returns when it is destroyed.
 */
#include "tests/bench/FakePlayer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "common/StringUtils.h"

namespace {

// The ASCII unit separator cannot be typed into a file name by accident, unlike blanks or '|'.
const char argumentEnd = '\037';

// The mark ends each argument instead of standing between two, so empty ones survive: "-q", mark,
// mark gives "-q" and "". A run without arguments gives an empty list but still counts as a run.
std::vector<std::string> SplitArguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = line.find(argumentEnd, start)) != std::string::npos; start = end + 1)
        arguments.push_back(line.substr(start, end - start));
    return arguments;
}

}  // namespace

FakePlayer::FakePlayer() : FakePlayer(Options()) {}

FakePlayer::FakePlayer(const Options& options) : logPath(directory.Path() + "/runs.log") {
    // Stays unset when there was no PATH, so the destructor can remove the variable instead of
    // leaving it empty.
    if (const char* path = std::getenv("PATH")) previousPath = path;
    std::string binDirectory = directory.Path() + "/bin";
    ::mkdir(binDirectory.c_str(), 0755);
    if (options.installed) InstallScript(options);
    // Without the script, PATH holds only the empty directory, so a player installed on the
    // machine isn't found there. With it, the old PATH follows, as the script needs `sleep`.
    std::string searchPath = binDirectory;
    if (options.installed && previousPath) searchPath += ":" + *previousPath;
    ::setenv("PATH", searchPath.c_str(), 1);
}

FakePlayer::~FakePlayer() {
    if (previousPath)
        ::setenv("PATH", previousPath->c_str(), 1);
    else
        ::unsetenv("PATH");
}

std::vector<std::vector<std::string>> FakePlayer::Runs() const {
    std::vector<std::vector<std::string>> runs;
    // Before the first run there is no log; the open fails and the result is empty.
    std::ifstream log(logPath, std::ios::binary);
    for (std::string line; std::getline(log, line);) runs.push_back(SplitArguments(line));
    return runs;
}

void FakePlayer::InstallScript(const Options& options) const {
    std::string script = directory.Path() + "/bin/play";
    // The stream is a temporary, closed at the end of the statement, so the script is complete
    // before it becomes executable. It sleeps before it logs: a run killed during the delay leaves
    // no line.
    std::ofstream(script) << "#!/bin/sh\n"
                          << (options.seconds > 0 ? strprintf("sleep %.3f\n", options.seconds) : "")
                          << "{\n"
                          << "  for argument in \"$@\"; do printf '%s\\037' \"$argument\"; done\n"
                          << "  printf '\\n'\n"
                          << "} >> '" << logPath << "'\n"
                          << "exit " << options.exitStatus << "\n";
    ::chmod(script.c_str(), 0755);
}
