#pragma once
#include <string>

#include "simulator/machine/TempDirectory.h"

// The build installed into a scratch prefix of this object's own, host and bench, as a package
// installs them: the host there finds its sound files in share/rodadev/media and, since it must
// not write into them, runs from a directory it makes under TMPDIR. Removed when the object goes.
class InstalledHost {
public:
    // Raises std::runtime_error when the installation fails.
    InstalledHost();
    std::string Program() const { return prefix.Path() + "/bin/rodadev-host"; }
    std::string MediaDirectory() const { return prefix.Path() + "/share/rodadev/media"; }

private:
    TempDirectory prefix;
};
