#pragma once
#include <string>

// Writing kept copies of recordings into a keep directory that others may write into too:
// nothing is written through a link planted there, and no file already there is replaced.
namespace evidencefiles {

// Creates `path` afresh with `bytes`; empty when done, else why not (and nothing is left): a
// file or link stands there already, or the bytes cannot all be written.
std::string WriteNewFile(const std::string& path, const std::string& bytes);
// True when `directory` holds no entry at all; false also when it cannot be read.
bool IsEmptyDirectory(const std::string& directory);

}  // namespace evidencefiles
