#pragma once
#include <string>

// Helpers the result reports share.

// Seconds with three decimals, as both report formats write durations.
std::string SecondsText(double seconds);
// `text` with the control characters XML 1.0 cannot carry (all below a blank except tab,
// line feed and carriage return) replaced by '?'.
std::string XmlSafe(const std::string& text);
// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);
// Writes `text` to `path`; raises std::runtime_error naming the file when that fails.
void WriteReportFile(const std::string& path, const std::string& text);
