/*
 * Runs CMake's install step through the shell, once for each of two components, into the scratch
 * prefix; the first non-zero status stops the loop with an exception.
 */
#include "tests/harness/InstalledHost.h"

#include <cstdlib>
#include <stdexcept>

#include "simulator/machine/BenchPaths.h"

InstalledHost::InstalledHost() {
    for (const char* component : {"rodadev", "bench"}) {
        std::string command = std::string("'" RODADEV_CMAKE_COMMAND "' --install '") + BinaryDirectory() +
                              "' --prefix '" + prefix.Path() + "' --component " + component + " >/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot install the build: " + command);
    }
}
