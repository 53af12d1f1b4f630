// rodadev-host: loads the audio test component and drives it, as a diagnostics host does.
#include <clocale>
#include <csignal>
#include <exception>
#include <iostream>

#include "host/AnalyseCommand.h"
#include "host/CommandLine.h"
#include "host/ExitStatus.h"
#include "host/HostProgram.h"
#include "host/LatencyCommand.h"
#include "host/PreloadRelaunch.h"
#include "host/TerminalText.h"
#include "host/UsageError.h"
#include "host/UsageText.h"

namespace {

// A reader that went away (`| head`) must not kill the host before it has put the component
// and the bench away; writes then just fail. A handler, unlike SIG_IGN, is not inherited by
// the players the component starts.
void IgnoreBrokenPipe(int) {}

// A file size limit (ulimit -f) must end a write with "File too large", which the host and the
// component report, not end the host before it can say so or put anything away.
void IgnoreFileSizeLimit(int) {}

}  // namespace

int main(int argc, char** argv) {
    // The language of the component's messages comes from the environment, as gettext has it;
    // numbers stay in the C form the component's XML and its parsers expect.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    std::signal(SIGPIPE, &IgnoreBrokenPipe);
    std::signal(SIGXFSZ, &IgnoreFileSizeLimit);
    HostOptions options;
    try {
        options = CommandLine::Parse(argc, argv);
        if (options.help) {
            PrintUsage(std::cout);
            return exitstatus::passed;
        }
        if (options.benchFaultHelp) {
            PrintBenchFaults(std::cout);
            return exitstatus::passed;
        }
        // A recording's analysis needs no component, bench or sound files.
        if (options.words.at(0) == "analyse") return AnalyseCommand(options);
        // Nor does the loop's latency: it plays and records the ALSA device itself.
        if (options.words.at(0) == "latency") return LatencyCommand(options);
        if (options.simulate) RelaunchUnderPreload(argv);
        // Before the component is loaded: a component that cannot be still leaves the host's.
        if (options.version) std::cout << HostVersionLine() << std::endl;
    } catch (const UsageError& error) {
        std::cerr << "rodadev-host: " << TerminalLine(error.what()) << std::endl;
        return exitstatus::usage;
    } catch (const std::exception& error) {
        std::cerr << "rodadev-host: " << TerminalLine(error.what()) << std::endl;
        return exitstatus::failed;
    }
    return HostProgram(options).Run();
}
