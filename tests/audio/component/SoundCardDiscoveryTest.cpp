// The PCI scan on its own: whatever identification does with the name, GetNameViaPCI locates
// the first multimedia function, names it and says so in its debug lines.
#include "audio/component/SoundCardDiscovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/HardwareAccess.h"
#include "tests/harness/BenchDebugLog.h"
#include "simulator/machine/PciDump.h"

namespace {

// Fills in one function for a PciDump. Fields not named here keep the value PciDumpFunction gives
// them.
PciDumpFunction Function(int bus, int device, int function, std::uint8_t baseClass, std::uint16_t vendor,
                         std::uint16_t deviceId) {
    PciDumpFunction found;
    found.bus = bus;
    found.device = device;
    found.function = function;
    found.baseClass = baseClass;
    found.vendor = vendor;
    found.deviceId = deviceId;
    return found;
}

// One simulated bus and what the scan must report for it. When `found` is false the expected
// numbers and ids are not looked at, so that row leaves them zero. `label` becomes part of the
// test name, so it must be unique and hold only letters, digits and underscores.
struct ScanCase {
    const char* label;
    std::vector<PciDumpFunction> bus;
    bool found;
    int expectedBus, expectedDevice, expectedFunction;
    std::uint16_t vendor, deviceId;  // of the function that should be named
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.label; }

class PciScan : public ::testing::TestWithParam<ScanCase> {};

// Looks the name up in the same database the scan's result is checked against, so the expected
// text need not be spelled out here. A failed lookup gives an empty string, whatever the call left
// in `name`.
std::string DatabaseName(std::uint16_t vendor, std::uint16_t device) {
    std::string name;
    return dvmGetPCIDeviceName(name, vendor, device, 0, 0) ? name : "";
}

// Compares whole lines, so the "[pci] " prefix and the closing line end have to match too; part of
// a line is not enough.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& written : lines)
        if (written == line) return true;
    return false;
}

}  // namespace

TEST_P(PciScan, LocatesAndNamesTheFirstMultimediaFunction) {
    const ScanCase& c = GetParam();
    PciDump dump(c.bus);
    BenchDebugLog log;
    // The name and the three -1 values are markers: a scan that finds nothing must leave all four
    // outputs as they were.
    std::string name = "untouched";
    int bus = -1, device = -1, function = -1;
    const bool found = GetNameViaPCI(&name, &bus, &device, &function);
    ASSERT_EQ(found, c.found);
    if (!found) {
        EXPECT_EQ(name, "untouched");
        EXPECT_EQ(bus, -1);
        EXPECT_EQ(device, -1);
        EXPECT_EQ(function, -1);
        return;
    }
    EXPECT_EQ(bus, c.expectedBus);
    EXPECT_EQ(device, c.expectedDevice);
    EXPECT_EQ(function, c.expectedFunction);
    const std::string expected = DatabaseName(c.vendor, c.deviceId);
    // An empty expected name would make the comparison below prove nothing, so a database without
    // the entry stops the test here.
    ASSERT_FALSE(expected.empty()) << "the PCI database has no name for the function";
    EXPECT_EQ(name, expected);
    EXPECT_TRUE(Contains(log.Lines(), "[pci] name: " + expected + "\n"));
}

// The second row lists 2:0.0 before 0:4.1 and still expects 0:4.1, so the address decides and not
// the place in the list. In the first row 0:0.0 has base class 0x06 and is passed over for 0:31.3,
// which has 0x04.
INSTANTIATE_TEST_SUITE_P(
    Buses, PciScan,
    ::testing::Values(ScanCase{"AudioBehindABridge",
                               {Function(0, 0, 0, 0x06, 0x8086, 0x3e30), Function(0, 31, 3, 0x04, 0x8086, 0xa3f0)},
                               true,
                               0,
                               31,
                               3,
                               0x8086,
                               0xa3f0},
                      ScanCase{"CaptureCardFirstInScanOrder",
                               {Function(2, 0, 0, 0x04, 0x8086, 0xa3f0), Function(0, 4, 1, 0x04, 0x109e, 0x036e)},
                               true,
                               0,
                               4,
                               1,
                               0x109e,
                               0x036e},
                      ScanCase{
                          "NoMultimediaFunction", {Function(0, 0, 0, 0x06, 0x8086, 0x3e30)}, false, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.label; });

// A missing name is not a failed scan: the call still returns true and gives the location. The
// name line is written as well, and it is checked against whatever text the call left in `name`,
// so this test does not fix that text.
TEST(PciScanNaming, AFunctionTheDatabaseDoesNotKnowIsStillFoundAndSaysSo) {
    PciDump dump({Function(0, 3, 0, 0x04, 0x1234, 0xfed1)});
    BenchDebugLog log;
    std::string name;
    int bus = -1, device = -1, function = -1;
    ASSERT_TRUE(GetNameViaPCI(&name, &bus, &device, &function));
    EXPECT_EQ(device, 3);
    EXPECT_TRUE(Contains(log.Lines(), "[pci] audio device found from pci, but no name available!\n"));
    EXPECT_TRUE(Contains(log.Lines(), "[pci] name: " + name + "\n"));
}
