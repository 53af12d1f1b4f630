#include "audio/hardware/WavePlayer.h"

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const char playerProgram[] = "play";

// Waits for the child even when signals for the host interrupt the wait.
void WaitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return;
    }
}

}  // namespace

void RunWavePlayer(const std::string& file) {
    // posix_spawnp takes non-const strings; these copies live until the child has started.
    std::vector<char> program(playerProgram, playerProgram + sizeof playerProgram);
    std::vector<char> argument(file.c_str(), file.c_str() + file.size() + 1);
    char* const arguments[] = {program.data(), argument.data(), nullptr};

    pid_t child = 0;
    if (::posix_spawnp(&child, playerProgram, nullptr, nullptr, arguments, environ) != 0) return;
    WaitForChild(child);
}
