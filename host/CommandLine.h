#pragma once
#include <string>
#include <vector>

#include "host/HostOptions.h"

// Reads rodadev-host's command line: options anywhere ("--name VALUE" or "--name=VALUE"),
// "--" ending them, the command and its arguments. Raises UsageError with one line saying what
// is wrong; arguments that need the component (device and test names) are checked later.
class CommandLine {
public:
    static HostOptions Parse(int argc, char** argv);

private:
    explicit CommandLine(std::vector<std::string> arguments);
    HostOptions Parse();
    bool TakeOption(const std::string& word);
    bool TakeFlag(const std::string& name);
    bool TakeValueOption(const std::string& name, const std::string& value);
    std::string NextValue(const std::string& name);
    // Raises UsageError for a name that is no fault of the station.
    void TakeBenchFault(const std::string& name);
    void Check() const;
    void CheckCommand() const;
    void CheckOptionsFit(const std::string& command) const;
    // The files and the directory a run writes can be written, before anything runs.
    void CheckBenchFaults() const;
    void CheckOutputPaths() const;

    std::vector<std::string> arguments;
    std::size_t next = 0;
    HostOptions options;
};
