#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/PrivateMedia.h"

// rodadev-host run as a separate process, as an operator or a CI job runs it: its standard
// output and error captured, its input given as text (end of input after it), its exit
// status, and a time limit after which it is killed, so that a hang fails a test instead of
// stopping the suite.
struct HostRun {
    std::string out;
    std::string err;
    // The exit status; -1 when it was killed or did not end normally.
    int status = -1;
    bool timedOut = false;
    // The most memory the process held at once, in KiB (its own, not its children's).
    long peakResidentKib = -1;
    // The processor time it used, user and system, its own children's included (getrusage of
    // the ended child).
    std::chrono::microseconds cpu{0};
};

struct HostInvocation {
    std::vector<std::string> arguments;
    // Another program to run the same way (a browser looking at the host's report); empty: the host.
    std::string program;
    std::string input;
    // Variables removed from the inherited environment ("LD_PRELOAD").
    std::vector<std::string> unset;
    // Variables set in place of the inherited ones ("LD_PRELOAD=...").
    std::vector<std::string> set;
    // The working directory to start in; empty: the test's own.
    std::string directory;
    std::chrono::milliseconds limit{20000};
    // When given, the host gets SIGINT this long after its start, as from an operator's Ctrl-C.
    std::chrono::milliseconds interruptAfter{0};
};

// The program the build made.
std::string HostProgramPath();
// A run records into its media directory, and a host refuses to run tests in one another host
// runs tests in: each gets one of its own (links to the sound files) unless `arguments` name
// one, and `argv` the option that says so. Null (and `argv` as it was) otherwise.
std::unique_ptr<PrivateMedia> OwnMediaFor(const std::vector<std::string>& arguments, std::vector<std::string>& argv);
HostRun RunHost(const HostInvocation& invocation);
// The variables a child gets: this process's, without `unset` and those `set` names, then `set`.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& unset, const std::vector<std::string>& set);
HostRun RunHost(const std::vector<std::string>& arguments);
// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// True when one line of `text` holds every part, in this order.
bool HasLineWith(const std::string& text, const std::vector<std::string>& parts);
