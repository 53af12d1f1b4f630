#pragma once
#include <string>

// Writes `text` to `path`, replacing what was there; raises std::runtime_error naming the file
// when that fails, after removing the regular file it had begun.
void WriteReportFile(const std::string& path, const std::string& text);
