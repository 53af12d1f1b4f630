#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The tests a bench can run over and over: those whose run ends by itself at once when every
// operator prompt is answered straight away. Each is found from the identification reply, so
// the choice follows whatever tests the component offers.
struct TestTarget {
    std::string device;
    std::string test;
};

// How long one run may take and still count as ending at once: room for valgrind's fifty-fold
// slowdown on a busy machine, and still below the seconds the clock-bound tests wait.
constexpr std::chrono::milliseconds quickRunBudget(1500);

// Sends one command text to the component and returns its reply.
using CommandRunner = std::function<std::string(const std::string&)>;

// Every test of every device in an identification reply, in reply order; empty for a reply
// that is not one.
std::vector<TestTarget> TestsOfIdentification(const std::string& idReply);
// Tests that sound the speaker or wait for fixed times by design (seconds per run whatever
// the operator does): they are never probed.
bool IsClockBound(const std::string& testName);
// <runTest device=... test=... component="vudozeraze.so" .../>; `extra` is added verbatim
// before the closing "/>".
std::string RunTestCommand(const TestTarget& target, const std::string& extra = "");
// True when `reply` is a test result whose state is one a run ends in.
bool IsFinalResult(const std::string& reply);
// Identifies the devices, then runs each test that is not clock-bound once and keeps those
// that ended in a final state within `budget`, fastest first. The component must have a
// callback that answers prompts at once.
std::vector<TestTarget> QuickTests(const CommandRunner& run, std::chrono::milliseconds budget);
