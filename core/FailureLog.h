#pragma once
#include <string>

// On factory boot media, and for a component file name containing ".so", creates
// "./<file name>.failure.version" holding the diagnostics version, unless it already exists.
// Only the file-name part of `componentFile` is used, so the marker always lands in the
// current directory.
void WriteFailureMarker(const std::string& componentFile);
