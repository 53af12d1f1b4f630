#pragma once
#include <ostream>

// rodadev-host --help.
void PrintUsage(std::ostream& out);
// rodadev-host --bench-fault help: the station's faults, one a line with what each does.
void PrintBenchFaults(std::ostream& out);
