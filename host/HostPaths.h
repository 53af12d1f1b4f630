#pragma once
#include <string>

// The directory rodadev-host was started from (where the build puts the component beside it).
std::string ProgramDirectory();
// `path` made absolute against the current working directory; empty stays empty.
std::string AbsolutePath(const std::string& path);
// Where the component and the bench plugin are: beside the program in a build tree, else the
// installed library directory the program's own location points at (bin/../lib/rodadev).
std::string LibraryDirectory();
// vudozeraze.so in the library directory.
std::string DefaultLibraryPath();
// rodadev-bench.so, the simulated bench, in the library directory (it may not be installed).
std::string BenchPluginPath();
// The build's "media" directory beside the program when it exists, else the installed one
// (bin/../share/rodadev/media) when that exists, else empty.
std::string DefaultMediaDirectory();
// True when `directory` is the installed media directory, which the host must not write into.
bool IsInstalledMediaDirectory(const std::string& directory);
// The installed message catalogs (bin/../share/rodadev/locale) when they exist, else empty.
std::string DefaultCatalogDirectory();
// True when `path` names a directory.
bool IsDirectory(const std::string& path);
// True when `path` names a regular file (or a link to one).
bool IsRegularFile(const std::string& path);
