#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/HostProcess.h"
#include "tests/harness/PrivateMedia.h"

// rodadev-host on a pseudo-terminal of its own, as an operator at a terminal sees it: what it
// writes is collected, what is typed goes through the terminal's line discipline (so Ctrl-C,
// byte 0x03, becomes SIGINT for the host). Every wait has a limit; the host is killed when
// the object goes and it is still there.
class HostTerminal {
public:
    explicit HostTerminal(const std::vector<std::string>& arguments);
    // Another program (an installed host), its environment or its working directory, as
    // `invocation` says; its input and limit are not used.
    explicit HostTerminal(const HostInvocation& invocation);
    ~HostTerminal();
    HostTerminal(const HostTerminal&) = delete;
    HostTerminal& operator=(const HostTerminal&) = delete;

    // True once the output holds `text` after what earlier waits consumed; false when the
    // limit passed or the host ended first.
    bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // Collects what the host writes for `length`, so that a host writing to its terminal meanwhile
    // is never held up by a full one; false when the host closed the terminal first.
    bool ReadFor(std::chrono::milliseconds length);
    void Type(const std::string& keys);
    // Types Ctrl-C and waits until the host has taken its SIGINT (echoed by the terminal, then
    // no longer pending), so that a Ctrl-C typed next is a signal of its own rather than one
    // merged into it; false when that did not happen within `limit`.
    bool CtrlCTaken(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Sends `number` to the host alone, as another program (a CI runner, `kill`) would.
    void Signal(int number);
    // The exit status once the host ended, 128 + the signal's number when a signal ended it
    // (as shells tell it), -1 when it did not end within the limit (it may be asked again).
    // Returns within a few milliseconds of the host's end, with all it wrote.
    int Finish(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    const std::string& Output() const { return output; }
    // True when the run's last result came before a second Ctrl-C's echo: the run was over
    // before the second came, so nothing can be told of what the second does.
    bool EndedBeforeSecondCtrlC() const;
    pid_t Pid() const { return child; }

private:
    // False when the terminal closed or nothing came within `limit`.
    bool ReadSome(std::chrono::milliseconds limit);

    pid_t child = -1;
    int master = -1;
    std::string output;
    std::string::size_type consumed = 0;
    bool ended = false;
    std::unique_ptr<PrivateMedia> media;
};
