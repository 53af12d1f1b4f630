#pragma once
#include <string>

class TestComponent;

// Reads the component saved in `path`. Null when the name is empty, the file cannot be read,
// or it does not hold one whole component of this library (damaged, truncated, foreign):
// the caller then starts a fresh component.
TestComponent* LoadComponent(const std::string& path);
// Saves the component to `path` (nothing for an empty name). The file is written beside the
// target under a temporary name and renamed over it only when complete, so a failed save
// never replaces a good file.
bool SaveComponent(TestComponent& component, const std::string& path);
