#pragma once
#include <string>

// Loads a shared library with lazy binding; null on failure, with the loader's reason in the
// debug output.
void* OpenDynamicLib(const char* file);
// Null for an unknown symbol, a null handle or a null name.
void* GetFnAddress(void* handle, const char* symbol);
// False for a null handle or when the loader refuses.
bool CloseDynamicLib(void* handle);
// The library's own name: the file name after the last "/", without a leading "lib" and cut
// at the first ".so". Empty for null.
std::string GetLibName(const char* path);
