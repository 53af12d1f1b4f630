#pragma once
#include <ostream>
#include <string>

// rodadev-host --help.
void PrintUsage(std::ostream& out);
// rodadev-host --bench-fault help: the station's faults, one a line with what each does.
void PrintBenchFaults(std::ostream& out);
// The first line of rodadev-host --version: the program's own version, which the component's
// (the version command's line) follows.
std::string HostVersionLine();
