#pragma once
#include <string>

#include "simulator/machine/TempDirectory.h"

// The build's sound files in a directory of this test's own: a link to each of them, and none of
// the files runs leave behind ("tempfile.wav", the recorder's hidden file in the making). Tests
// run side by side, and the component records "tempfile.wav" into its working directory; in a
// shared one a test would take another test's recording for its own.
class PrivateMedia {
public:
    PrivateMedia();
    const std::string& Path() const { return directory.Path(); }

private:
    TempDirectory directory;
};
