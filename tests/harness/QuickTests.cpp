/*
 * Finds out by trial which tests are quick. QuickTests sends the identification command,
 * TestsOfIdentification turns the reply into pairs of device and test names, and each pair that is
 * not clock-bound becomes a runTest command that is run once and timed. A run counts only when
 * IsFinalResult finds a final state in its reply. Text that does not parse is treated as an empty
 * object, so it leads to no targets or no final result rather than to an exception.
 */
#include "tests/harness/QuickTests.h"

#include <algorithm>
#include <utility>

#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"

namespace {

XmlObject ParsedOrEmpty(const std::string& text) {
    try {
        return XmlObject(text);
    } catch (const VokError&) {
        return XmlObject();
    }
}

// Attribute values go into a command between double quotes.
std::string Quoted(const std::string& text) {
    std::string quoted;
    // One pass over the input, so the "&" of an entity just written is not escaped again: a"b
    // becomes a&quot;b.
    for (char c : text) {
        if (c == '&')
            quoted += "&amp;";
        else if (c == '"')
            quoted += "&quot;";
        else if (c == '<')
            quoted += "&lt;";
        else
            quoted += c;
    }
    return quoted;
}

}  // namespace

std::vector<TestTarget> TestsOfIdentification(const std::string& idReply) {
    std::vector<TestTarget> targets;
    XmlObject reply = ParsedOrEmpty(idReply);
    if (reply.GetTag() != xmldef::idResult) return targets;
    for (const XmlObject& device : reply.FindObjects(xmldef::device))
        for (const XmlObject& test : device.FindObjects(xmldef::test))
            targets.push_back({device.GetAttributeValue(xmldef::name), test.GetAttributeValue(xmldef::name)});
    return targets;
}

bool IsClockBound(const std::string& testName) {
    // The tone tests beep for two and six seconds; the wave channel test waits its prompt
    // delay (three seconds at least) before the first playback.
    static const std::vector<std::string> clockBound = {"continuousToneTest", "randomToneTest", "waveChannelTest"};
    return std::find(clockBound.begin(), clockBound.end(), testName) != clockBound.end();
}

std::string RunTestCommand(const TestTarget& target, const std::string& extra) {
    std::string command = "<runTest device=\"" + Quoted(target.device) + "\" test=\"" + Quoted(target.test) +
                          "\" component=\"vudozeraze.so\"";
    if (!extra.empty()) command += " " + extra;
    return command + "/>";
}

bool IsFinalResult(const std::string& reply) {
    XmlObject result = ParsedOrEmpty(reply);
    if (result.GetTag() != xmldef::testResult) return false;
    std::string state = result.GetAttributeValue(xmldef::currentState, "");
    for (const char* final : {xmldef::passed, xmldef::failed, xmldef::canceled, xmldef::blocked})
        if (state == final) return true;
    return false;
}

std::vector<TestTarget> QuickTests(const CommandRunner& run, std::chrono::milliseconds budget) {
    std::vector<std::pair<std::chrono::steady_clock::duration, TestTarget>> timed;
    for (const TestTarget& target : TestsOfIdentification(run("<id/>"))) {
        if (IsClockBound(target.test)) continue;
        // The time covers the whole call of run, sending and reply included, on a clock that does
        // not jump when the system time is set.
        auto start = std::chrono::steady_clock::now();
        bool ended = IsFinalResult(run(RunTestCommand(target)));
        auto taken = std::chrono::steady_clock::now() - start;
        if (ended && taken <= budget) timed.emplace_back(taken, target);
    }
    // Only the times are compared, as TestTarget has no order of its own; the stable sort leaves
    // tests with equal times in reply order.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TestTarget> quick;
    for (const auto& entry : timed) quick.push_back(entry.second);
    return quick;
}
