/*
 * Runs a program and collects its standard output through a pipe. RunChild spawns the child on the
 * write end, closes its own copy, reads to the end and only then waits. Waiting first could hang,
 * since a child that fills the pipe blocks until someone reads.
 */
#include "benchmarks/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Closes both ends of a pipe that are still open when the run ends, however it ends.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        // The child's standard output stays open across exec, because the copy dup2 makes does not
        // carry the close-on-exec flag.
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    ~Pipe() { CloseBoth(); }
    void Close(int end) {
        if (ends[end] >= 0) ::close(ends[end]);
        // Marked closed so the destructor does not close the number again.
        ends[end] = -1;
    }
    void CloseBoth() {
        Close(0);
        Close(1);
    }
};

pid_t Spawn(const std::vector<std::string>& arguments, Pipe& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    pid_t child = -1;
    // The error number is returned, not left in errno.
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failed));
    return child;
}

std::string ReadToEnd(int descriptor) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw std::runtime_error("no program to run");
    Pipe output;
    const pid_t child = Spawn(arguments, output);
    // While this process held a write end, the read would never see end of file.
    output.Close(1);
    ChildRun run;
    run.output = ReadToEnd(output.ends[0]);
    run.exitStatus = WaitFor(child);
    return run;
}
