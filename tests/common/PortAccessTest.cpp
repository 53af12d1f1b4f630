/*
 * Checks where port reads and writes go: to the PortSpace object while one is set, otherwise to
 * the machine, for which the kernel's permission is asked first. The fixture swaps that request
 * for RefusePorts, which notes the ports and fails, so the tests reach no real port. A refused
 * read gives all ones and a refused write returns quietly. Requests are counted per port and
 * thread, while the debug output names a refused port once for all threads.
 */
#include "common/HardwareAccess.h"
#include "common/PortPermission.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Debug.h"

namespace {

// Stands in for the machine's port space: answers reads from a table and logs every access.
class RecordingPortSpace : public PortSpace {
public:
    std::uint8_t InByte(std::uint16_t port) override { return static_cast<std::uint8_t>(Log("inb", port, 0, 0xFF)); }
    void OutByte(std::uint16_t port, std::uint8_t value) override { Log("outb", port, value, 0); }
    std::uint16_t InWord(std::uint16_t port) override { return Log("inw", port, 0, 0xFFFF); }
    void OutWord(std::uint16_t port, std::uint16_t value) override { Log("outw", port, value, 0); }

    std::map<std::uint16_t, std::uint16_t> answers;
    // Has no lock: in these tests a single thread makes the accesses to a given space, even while
    // another one swaps spaces.
    std::vector<std::string> seen;

private:
    // Ports and values are logged in decimal, and a read logs 0 as its value: writing 3 to port
    // 0x61 gives "outb 97 3". The fallback is what a read returns for a port without an entry in
    // answers; the write functions ignore the result.
    std::uint16_t Log(const char* what, std::uint16_t port, unsigned value, std::uint16_t fallback) {
        seen.push_back(std::string(what) + " " + std::to_string(port) + " " + std::to_string(value));
        auto answer = answers.find(port);
        return answer == answers.end() ? fallback : answer->second;
    }
};

// A refusing kernel: the tests run as root, and a granted request would reach real ports.
std::mutex requestsMutex;
// Global because the request hook is a plain function pointer and cannot carry a fixture. Guarded
// by requestsMutex, since several threads may ask.
std::vector<unsigned long> requestedPorts;

// Follows the convention of ioperm: -1 for failure, with the reason in errno.
int RefusePorts(unsigned long first, unsigned long count, int enable) {
    std::lock_guard<std::mutex> lock(requestsMutex);
    // Notes each port of the range by itself, so a request for two ports from 0x300 would appear
    // as 0x300 and 0x301.
    for (unsigned long port = first; port < first + count; ++port) requestedPorts.push_back(port);
    (void)enable;
    errno = EPERM;
    return -1;
}

std::vector<unsigned long> RequestedPorts() {
    std::lock_guard<std::mutex> lock(requestsMutex);
    return requestedPorts;
}

class PortAccess : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(requestsMutex);
            requestedPorts.clear();
        }
        // Installed before the test body makes its first access, so no request gets through to the
        // real kernel call.
        SetPortPermissionRequest(&RefusePorts);
        EnableDebugOutput(true);
        SetDebugSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(debugMutex);
            debugLines.push_back(line);
        });
    }
    void TearDown() override {
        // The port spaces are local to the test bodies, so the library must not go on using one
        // after its test.
        dvmSetPortSpace(nullptr);
        SetDebugSink({});
        EnableDebugOutput(false);
        // Still refusing: ioperm comes back only in a process that means to reach ports.
        SetPortPermissionRequest(&RefusePorts);
    }
    // Returns a copy made under the lock, so the caller can inspect it while the sink may still be
    // adding lines.
    std::vector<std::string> DebugLines() {
        std::lock_guard<std::mutex> lock(debugMutex);
        return debugLines;
    }

    std::mutex debugMutex;
    std::vector<std::string> debugLines;
};

TEST_F(PortAccess, GoesToThePortSpaceWhileOneIsSet) {
    RecordingPortSpace space;
    space.answers = {{0x61, 0x30}, {0x300, 0x1234}};
    dvmSetPortSpace(&space);
    EXPECT_EQ(dvmIoportinb(0x61), 0x30);
    dvmIoportoutb(0x61, 0x03);
    EXPECT_EQ(dvmIoportinw(0x300), 0x1234);
    dvmIoportoutw(0x302, 0xBEEF);
    // This port has no entry in answers, so the space gives its fallback of 0xFF and still logs
    // the access.
    EXPECT_EQ(dvmIoportinb(0xFFFF), 0xFF);
    const std::vector<std::string> expected = {"inb 97 0", "outb 97 3", "inw 768 0", "outw 770 48879", "inb 65535 0"};
    EXPECT_EQ(space.seen, expected);
    EXPECT_TRUE(RequestedPorts().empty()) << "asked the kernel although a port space answers";
}

TEST_F(PortAccess, NullPortSpaceGoesBackToTheMachine) {
    RecordingPortSpace space;
    space.answers = {{0x61, 0x30}};
    dvmSetPortSpace(&space);
    ASSERT_EQ(dvmIoportinb(0x61), 0x30);
    dvmSetPortSpace(nullptr);
    EXPECT_EQ(dvmIoportinb(0x61), 0xFF);
    // Still only the read from before the switch: the second one went past the space and shows up
    // as a kernel request instead.
    EXPECT_EQ(space.seen.size(), 1u);
    EXPECT_EQ(RequestedPorts(), std::vector<unsigned long>{0x61});
}

struct RefusedAccess {
    const char* what;
    void (*access)();
    // All the ports requested over the three repeats together, not per access.
    std::vector<unsigned long> ports;
};

void PrintTo(const RefusedAccess& refused, std::ostream* out) { *out << refused.what; }

class PortRefused : public PortAccess, public ::testing::WithParamInterface<RefusedAccess> {};

TEST_P(PortRefused, AsksOncePerPortAndNeverFails) {
    const RefusedAccess& refused = GetParam();
    EXPECT_TRUE(RequestedPorts().empty()) << "asked before the first access";
    // A refusal is remembered: the second and third access give the same result without another
    // request or debug line.
    for (int repeat = 0; repeat < 3; ++repeat) refused.access();
    EXPECT_EQ(RequestedPorts(), refused.ports) << refused.what;
    EXPECT_EQ(DebugLines().size(), refused.ports.empty() ? 0u : 1u) << refused.what;
}

INSTANTIATE_TEST_SUITE_P(
    Accesses, PortRefused,
    ::testing::Values(RefusedAccess{"byte read", [] { EXPECT_EQ(dvmIoportinb(0x61), 0xFF); }, {0x61}},
                      RefusedAccess{"byte write", [] { dvmIoportoutb(0x43, 0xB6); }, {0x43}},
                      RefusedAccess{"word read", [] { EXPECT_EQ(dvmIoportinw(0x300), 0xFFFF); }, {0x300}},
                      RefusedAccess{"word write", [] { dvmIoportoutw(0x302, 0x1234); }, {0x302}},
                      RefusedAccess{
                          "word read of the last port", [] { EXPECT_EQ(dvmIoportinw(0xFFFF), 0xFFFF); }, {0xFFFF}}));

TEST_F(PortAccess, ReportsEachRefusedPortOnce) {
    for (int repeat = 0; repeat < 4; ++repeat) {
        dvmIoportinb(0x61);
        dvmIoportoutb(0x42, 0x10);
    }
    // Eight accesses leave two lines, one per port in order of first use, with the port as four
    // hexadecimal digits.
    const std::vector<std::string> lines = DebugLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("0x0061"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("0x0042"), std::string::npos) << lines[1];
}

// The kernel grants ports per thread, so another thread has to ask for itself.
TEST_F(PortAccess, EachThreadAsksForItself) {
    dvmIoportinb(0x61);
    std::thread([] { dvmIoportinb(0x61); }).join();
    // The same port appears twice, once for each thread, yet the check below expects a single
    // debug line, because reports are not kept per thread.
    EXPECT_EQ(RequestedPorts(), (std::vector<unsigned long>{0x61, 0x61}));
    EXPECT_EQ(DebugLines().size(), 1u);
}

TEST_F(PortAccess, SwappingThePortSpaceWhileAnotherThreadReads) {
    // Both spaces must outlive the reader, which is why it is joined before the test ends.
    RecordingPortSpace first, second;
    first.answers = {{0x61, 0x11}};
    second.answers = {{0x61, 0x22}};
    dvmSetPortSpace(&first);
    std::atomic<bool> stop{false};
    std::atomic<int> strays{0};
    std::thread reader([&] {
        while (!stop)
            if (const std::uint8_t value = dvmIoportinb(0x61); value != 0x11 && value != 0x22) ++strays;
    });
    // Alternates between the two spaces, starting with second, and never sets null. Each read must
    // therefore give 0x11 or 0x22; a 0xFF or a kernel request would mean that a read found no
    // space in the middle of a swap.
    for (int swap = 0; swap < 2000; ++swap) dvmSetPortSpace(swap % 2 ? &first : &second);
    stop = true;
    reader.join();
    EXPECT_EQ(strays, 0);
    EXPECT_TRUE(RequestedPorts().empty());
}

}  // namespace
