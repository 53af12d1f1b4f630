// ExecuteXMLCommand through the exported functions of the built component, on the simulated
// machine. An input is a command text, optionally followed by the host's replies to the
// prompts it raises, each on a line starting with "|reply|". Run-test commands that name a
// test whose run takes seconds by design are left out, so every input ends at once.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/StringUtils.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "fuzz/FuzzBench.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzHost.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/QuickTests.h"

namespace {

// The leading newline is part of the mark, so a reply is recognised only at the start of a later
// line; "|reply|" at the very start of an input is command text.
constexpr char replyMark[] = "\n|reply|";
constexpr char versionReply[] = "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>";

// Created once in LLVMFuzzerInitialize and kept for the whole process, so the component's state
// carries over from one input to the next.
FuzzBench* bench = nullptr;
// Tests of the catalog that are not quick on this bench: inputs that would run them are skipped.
std::set<std::string> slowTests;

struct FuzzInput {
    std::string command;
    std::vector<std::string> replies;
};

// "<id/>\n|reply|a\n|reply|b" gives the command "<id/>" and the replies "a" and "b". Without a
// mark `end` is npos, and the whole text is the command.
FuzzInput Split(const std::string& text) {
    FuzzInput input;
    std::size_t end = text.find(replyMark);
    input.command = text.substr(0, end);
    while (end != std::string::npos) {
        // sizeof counts the terminating zero too, so 1 is taken off to step over the mark's 8
        // characters.
        std::size_t start = end + sizeof replyMark - 1;
        end = text.find(replyMark, start);
        // The last reply runs to the end of the input, so a line end after it stays part of the
        // reply.
        input.replies.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    }
    // The boundary takes a C string: it ends at the first zero byte.
    input.command.resize(std::min(input.command.size(), input.command.find('\0')));
    return input;
}

// Only a VokError counts as "does not parse"; another exception passes through and stops the
// fuzzer. When the constructor throws, `element` keeps its old value.
bool Parses(const std::string& text, XmlObject& element) {
    try {
        element = XmlObject(text);
        return true;
    } catch (const VokError&) {
        return false;
    }
}

// Command tags match in any letter case, while the reply tags in CheckTag and CheckInvalidCommand
// must match exactly.
bool TagIs(const XmlObject& element, const char* tag) { return compare_nocase(element.GetTag(), tag) == 0; }

// Sends commands to the component, so the bench must be started first. Tests are compared by name
// alone: one that is quick on some device is not counted as slow for another.
void FindSlowTests() {
    CommandRunner run = [](const std::string& command) { return bench->Component().Execute(command); };
    std::vector<TestTarget> quick = QuickTests(run, quickRunBudget);
    for (const TestTarget& target : TestsOfIdentification(run("<id/>")))
        if (std::none_of(quick.begin(), quick.end(), [&](const TestTarget& q) { return q.test == target.test; }))
            slowTests.insert(target.test);
}

// The device plays no part here: a slow test's name is enough to skip the run, whichever device
// the command gives.
bool WouldTakeSeconds(const XmlObject& command) {
    return TagIs(command, xmldef::runTest) && slowTests.count(command.GetAttributeValue(xmldef::test, ""));
}

void CheckTag(const std::string& reply, const std::vector<std::string>& tags, const std::string& command) {
    XmlObject element;
    FuzzCheck(Parses(reply, element), "a reply is one XML element", command + "\n=> " + reply);
    bool expected = std::find(tags.begin(), tags.end(), element.GetTag()) != tags.end();
    FuzzCheck(expected, "the reply is tagged as its command's", command + "\n=> " + reply);
}

void CheckInvalidCommand(const std::string& reply, const std::string& command) {
    XmlObject element;
    bool isError = Parses(reply, element) && element.GetTag() == xmldef::error &&
                   element.GetAttributeValue(xmldef::description, "") == "Invalid Command";
    FuzzCheck(isError, "a malformed or unknown command gives the Invalid Command error", command + "\n=> " + reply);
}

// The first matching tag decides which replies are allowed. A command that parses but matches none
// of the tags must be answered like a malformed one.
void CheckReply(const XmlObject& command, const std::string& text, const std::string& reply) {
    const std::string error = xmldef::error;
    if (TagIs(command, xmldef::catalog)) return CheckTag(reply, {xmldef::catResult, error}, text);
    if (TagIs(command, xmldef::id)) return CheckTag(reply, {xmldef::idResult, error}, text);
    if (TagIs(command, xmldef::runTest))
        return FuzzCheck(IsFinalResult(reply), "a run ends in a final state", text + "\n=> " + reply);
    if (TagIs(command, xmldef::cancelTest))
        return CheckTag(reply, {xmldef::diagOutput, xmldef::testResult, error}, text);
    if (TagIs(command, xmldef::runDiagnosis))
        return CheckTag(reply, {xmldef::diagnosisResult, xmldef::diagOutput, error}, text);
    if (TagIs(command, xmldef::getDiagVersion))
        return FuzzCheck(reply == versionReply, "the version command gives the version", text + "\n=> " + reply);
    // These three commands may answer with an empty text; if they do say something, it must be an
    // error element.
    bool quiet = TagIs(command, xmldef::deviceAction) || TagIs(command, xmldef::diagRunBegin) ||
                 TagIs(command, xmldef::diagRunEnd);
    if (quiet && reply.empty()) return;
    if (quiet) return CheckTag(reply, {error}, text);
    CheckInvalidCommand(reply, text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bench = new FuzzBench();
    // Must come before FindSlowTests, which already executes commands on the component.
    bench->Start();
    FindSlowTests();
    std::string names;
    for (const std::string& name : slowTests) names += " " + name;
    std::fprintf(stderr, "INFO: run-test inputs leave out the tests that take seconds:%s\n", names.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input = Split(std::string(reinterpret_cast<const char*>(data), size));
    XmlObject command;
    bool parses = Parses(input.command, command);
    // Returning -1 tells libFuzzer not to add the input to its corpus.
    if (parses && WouldTakeSeconds(command)) return -1;
    // Set before the command runs, because prompts are answered while it executes. It also drops
    // replies the previous input left unused, so they cannot leak into this one.
    FuzzHost::Script(input.replies);
    ComponentBoundary& component = bench->Component();
    char* raw = component.ExecuteXMLCommand(input.command.c_str());
    FuzzCheck(raw != nullptr, "every command gets a reply text", input.command);
    // Copied before the result is freed on the next line; the checks below use only the copy.
    std::string reply = raw;
    component.FreeLastExecuteXMLCommandResult();
    if (parses)
        CheckReply(command, input.command, reply);
    else
        CheckInvalidCommand(reply, input.command);
    // A second, fixed command shows that the input did not leave the component unable to answer,
    // even if its own reply was right.
    FuzzCheck(component.Execute("<getDiagVersion/>") == versionReply, "the component still answers", input.command);
    return 0;
}
