#pragma once
#include <functional>
#include <string>

// Writes printf-formatted debug output while enabled; off at load.
void dbgprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void EnableDebugOutput(bool enabled);
bool IsDebugOutputEnabled();
// Where debug text goes (standard error when no sink is set); an empty function restores that.
void SetDebugSink(std::function<void(const std::string&)> sink);
