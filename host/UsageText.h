#pragma once
#include <ostream>

// rodadev-host --help.
void PrintUsage(std::ostream& out);
