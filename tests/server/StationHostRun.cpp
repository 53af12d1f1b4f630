/*
 * Builds one host command line, runs it against the station and picks the verdict out of its
 * printed output by line prefix, so a changed prefix leaves the matching field empty rather than
 * failing here.
 */
#include "tests/server/StationHostRun.h"

#include "tests/harness/PrivateMedia.h"
#include "tests/harness/server/SoundServerStation.h"

namespace {

using Clock = std::chrono::steady_clock;

// The text after `prefix` on the first line that starts with it.
std::string AfterPrefix(const std::string& text, const std::string& prefix) {
    // With position 0, rfind can match only at the line's start, so an indented "  error: x" is
    // passed over.
    for (const std::string& line : Lines(text))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return "";
}

}  // namespace

StationRun RunHostOnStation(const SoundServerStation& station, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds limit, std::chrono::milliseconds interruptAfter) {
    PrivateMedia media;
    HostInvocation invocation;
    invocation.arguments = {"--backend", "alsa", "--device", "default", "--media", media.Path()};
    // The caller's words follow the fixed options: {"run", "Audio0"} ends the command line as
    // "--media <path> run Audio0".
    invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
    invocation.unset = {"LD_PRELOAD", "ALSA_CONFIG_PATH"};
    invocation.set = station.ClientEnvironment();
    invocation.limit = limit;
    invocation.interruptAfter = interruptAfter;
    StationRun run;
    const Clock::time_point started = Clock::now();
    run.host = RunHost(invocation);
    run.wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    const std::string result = AfterPrefix(run.host.out, "result: ");
    // Keeps the first word only; with no space, find gives npos and substr keeps the whole text,
    // empty included.
    run.state = result.substr(0, result.find(' '));
    run.error = AfterPrefix(run.host.out, "error: ");
    run.detail = AfterPrefix(run.host.out, "detail: ");
    return run;
}
