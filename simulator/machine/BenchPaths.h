#pragma once
#include <string>

// Where the build put the things the tests drive.
inline std::string ComponentLibraryPath() { return RODADEV_LIBRARY; }
inline std::string BinaryDirectory() { return RODADEV_BINARY_DIR; }
inline std::string SourceDirectory() { return RODADEV_SOURCE_DIR; }
