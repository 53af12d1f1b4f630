#pragma once
#include <optional>
#include <string>

#include "common/WaveLayout.h"

// Reading the component's recording file and writing kept copies, in a working directory and a
// keep directory that others may write into too: nothing is read or written through a link
// planted there, no file already there is replaced, and nothing but a file of this program's
// is read.
namespace evidencefiles {

// The largest sound file any reader takes (far above a recording of the component's).
constexpr long maxRecordingBytes = WaveLayout::maxFileBytes;

// The bytes of `path` when it is a recording this process made: a regular file, not a link,
// owned by this user, with no other name (a hard link to somebody's file is no recording), at
// most maxRecordingBytes long. Nothing otherwise, and `why` (when given) says what it was.
std::optional<std::string> ReadOwnRecording(const std::string& path, std::string* why = nullptr);

// Creates `path` afresh with `bytes`; empty when done, else why not (and nothing is left): a
// file or link stands there already, or the bytes cannot all be written.
std::string WriteNewFile(const std::string& path, const std::string& bytes);
// True when `directory` holds no entry at all; false also when it cannot be read.
bool IsEmptyDirectory(const std::string& directory);

}  // namespace evidencefiles
