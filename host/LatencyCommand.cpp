/*
 * Measures the loop once, settles the exit status from the result, then sends text or JSON to the
 * one place the options name.
 */
#include "host/LatencyCommand.h"

#include <iostream>
#include <stdexcept>

#include "host/ExitStatus.h"
#include "host/TerminalText.h"
#include "host/latency/LoopLatency.h"
#include "host/report/ReportFile.h"

namespace {

constexpr const char* defaultDevice = "default";

}  // namespace

int LatencyCommand(const HostOptions& options) {
    const std::string device = options.device.empty() ? defaultDevice : options.device;
    LoopLatency latency;
    try {
        latency = LoopLatency::Measure(device);
    } catch (const std::exception& error) {
        std::cerr << "rodadev-host: " << TerminalText(error.what()) << std::endl;
        return exitstatus::failed;
    }
    // Settled before any output, so a silent loop still has its report written and yet exits as
    // failed.
    const int status = latency.Heard() ? exitstatus::passed : exitstatus::failed;
    if (options.jsonFile.empty()) {
        std::cout << TerminalText(latency.Text()) << std::flush;
        return status;
    }
    // Tested before the file branch, or the report would go to a file named "-".
    if (options.jsonFile == "-") {
        std::cout << latency.Json() << std::flush;
        return status;
    }
    try {
        // A failed write overrides even a passed measurement, since the caller asked for a file
        // that is not there.
        WriteReportFile(options.jsonFile, latency.Json());
    } catch (const std::exception& error) {
        std::cerr << "rodadev-host: " << TerminalText(error.what()) << std::endl;
        return exitstatus::failed;
    }
    // A person who asked for the file still hears what the loop said.
    if (!latency.Heard()) std::cerr << "rodadev-host: no signal came back through the loop" << std::endl;
    return status;
}
