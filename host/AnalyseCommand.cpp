/*
 * Reads one recording, analyses it and writes the result once, as text, as JSON on standard output
 * or as a JSON file, turning each exception it catches into a line on standard error and an exit
 * status.
 */
#include "host/AnalyseCommand.h"

#include <iostream>
#include <stdexcept>

#include "host/ExitStatus.h"
#include "host/TerminalText.h"
#include "host/analysis/RecordingAnalysis.h"
#include "host/report/ReportFile.h"

int AnalyseCommand(const HostOptions& options) {
    RecordingAnalysis analysis;
    try {
        // The first word is the command's own name; CommandLine lets analyse through with exactly
        // one argument, the file.
        analysis = RecordingAnalysis::OfFile(options.words.at(1), options.analyseFrequency);
    } catch (const std::exception& error) {
        std::cerr << "rodadev-host: " << TerminalText(error.what()) << std::endl;
        return exitstatus::usage;
    }
    if (options.jsonFile.empty()) {
        std::cout << TerminalText(analysis.Text()) << std::flush;
        return exitstatus::passed;
    }
    if (options.jsonFile == "-") {
        std::cout << analysis.Json() << std::flush;
        return exitstatus::passed;
    }
    try {
        WriteReportFile(options.jsonFile, analysis.Json());
    } catch (const std::exception& error) {
        std::cerr << "rodadev-host: " << TerminalText(error.what()) << std::endl;
        return exitstatus::failed;
    }
    return exitstatus::passed;
}
