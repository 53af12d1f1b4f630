#pragma once
#include <string>

#include "tests/harness/HostProcess.h"

// Debian's Chromium looking at a local page the way a person would open it, without a
// display, a network, a profile of its own or anything it fetches in the background.
namespace headlessbrowser {

constexpr const char* program = "/usr/bin/chromium";

// Saves what the page looks like in a window of that size as a PNG file.
HostRun Screenshot(const std::string& page, const std::string& png, int width, int height);
// The page's document as the browser built it, serialised on standard output.
HostRun DumpDom(const std::string& page);
// Width and height from a PNG file's header; 0, 0 when the file is no PNG.
std::pair<int, int> PngSize(const std::string& png);

}  // namespace headlessbrowser
