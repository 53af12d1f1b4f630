#pragma once
#include <string>

// The directory rodadev-host was started from (where the build puts the component beside it).
std::string ProgramDirectory();
// `path` made absolute against the current working directory; empty stays empty.
std::string AbsolutePath(const std::string& path);
// vudozeraze.so beside the program.
std::string DefaultLibraryPath();
// The build's "media" directory beside the program when it exists, else empty.
std::string DefaultMediaDirectory();
// True when `path` names a directory.
bool IsDirectory(const std::string& path);
