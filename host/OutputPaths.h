#pragma once
#include <string>

// Whether the files and directories a run will write can be written, asked before the run so
// that a run is not lost for a report nobody can keep. Each answers with the reason in a few
// words ("its directory /a does not exist"), empty when the path will do; nothing is created.

// A file to write (created or replaced): an existing file that can be written, or a name in an
// existing directory that can be written.
std::string WhyFileCannotBeWritten(const std::string& path);
// A directory to fill with new files: an empty directory that can be written, or one that can
// be made (its nearest existing ancestor a directory that can be written).
std::string WhyDirectoryCannotBeFilled(const std::string& path);
