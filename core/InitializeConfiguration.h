#pragma once
#include <string>

// The attributes of the configuration the host gave the last Initialize, for the parts of the
// component that are configured by it; read by any thread, set only by Initialize.

// Replaces the kept configuration with `configXml`'s root attributes (none for null or text
// that does not parse).
void KeepInitializeConfiguration(const std::string& configXml);
// The attribute's value, or `fallback` when the configuration lacked it.
std::string InitializeAttribute(const std::string& name, const std::string& fallback);
