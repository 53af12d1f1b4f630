#pragma once
#include <string>

class TestComponent;

// A new component of this library's own class; the configuration text is not used.
TestComponent* CreateTestComponent(const std::string& config);
// True for a component of the class CreateTestComponent makes (a file may hold another).
bool IsComponentOfThisLibrary(const TestComponent* component);
