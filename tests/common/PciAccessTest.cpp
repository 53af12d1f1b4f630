/*
 * Exercises configuration reads from the PCI bus and the lookup of device names. Most tests
 * construct a PciDump and then read through the library by bus, device and function; the sysfs
 * tests build a mock bus instead. The library holds on to the bus it has scanned, so a changed
 * source shows only after dvmResetPciAccess. A read that hits no function, or lies outside the
 * valid ranges, gives all ones (0xff for a byte, 0xffff for a word), which lets a caller probe
 * every address without an error path.
 */
#include "common/HardwareAccess.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Debug.h"
#include "simulator/machine/PciDump.h"
#include "simulator/machine/SimulatedAudioPc.h"
#include "simulator/machine/TempDirectory.h"

namespace {

using simulatedaudiopc::AudioFunction;

// A full 256-byte function on another bus, with a capability byte beyond the first 64.
PciDumpFunction NetworkFunction() {
    PciDumpFunction network;
    network.bus = 0x02;
    network.device = 0x00;
    network.function = 0;
    network.vendor = 0x10ec;
    network.deviceId = 0x8168;
    network.baseClass = 0x02;
    network.length = 256;
    // Pairs of offset and value. Offset 0xfe is not listed and reads as zero, which the test of
    // the last word relies on.
    network.bytes = {{0x40, 0x01}, {0xc8, 0x5a}, {0xff, 0xa5}};
    return network;
}

// Collects what the library writes to the debug output while the object lives.
class DebugCapture {
public:
    DebugCapture() {
        EnableDebugOutput(true);
        SetDebugSink([this](const std::string& line) { text += line; });
    }
    // The sink holds a pointer to this object, so it is taken out before text is destroyed; a line
    // written later would otherwise go to a dead string.
    ~DebugCapture() {
        SetDebugSink({});
        EnableDebugOutput(false);
    }
    std::string text;
};

// Tries all 256 x 32 x 8 = 65,536 addresses and compares byte 11, the base class, with 0x04 for
// multimedia. Absent functions need no check of their own: they answer 0xff and so are not
// counted, just like the network function with its 0x02.
int CountMultimediaFunctions() {
    int found = 0;
    for (int bus = 0; bus < 256; ++bus)
        for (int device = 0; device < 32; ++device)
            for (int function = 0; function < 8; ++function)
                if (dvmGetPciConfigBYTE(bus, device, function, 11) == 0x04) ++found;
    return found;
}

struct ConfigRead {
    const char* what;
    int bus, device, function;
    bool word;
    int at;  // byte offset, or word index for a word
    unsigned expected;
};

void PrintTo(const ConfigRead& read, std::ostream* out) { *out << read.what; }

class PciConfigRead : public ::testing::TestWithParam<ConfigRead> {};

TEST_P(PciConfigRead, ReadsTheDumpedFunctions) {
    PciDump dump({AudioFunction(), NetworkFunction()});
    const ConfigRead& read = GetParam();
    const unsigned value = read.word ? dvmGetPciConfigWORD(read.bus, read.device, read.function, read.at)
                                     : dvmGetPciConfigBYTE(read.bus, read.device, read.function, read.at);
    EXPECT_EQ(value, read.expected) << read.what;
}

// For a word, the offset counts 16-bit units: index 22 covers bytes 44 and 45, the subsystem
// vendor ID. Words are little-endian, so vendor 0x8086 has 0x86 at byte 0 and 0x80 at byte 1, and
// index 127 joins byte 0xfe (0x00) with byte 0xff (0xa5) to 0xa500. The closing rows step just
// outside each range. Bus 256 matters most: cut to eight bits it would become bus 0 and find the
// audio function's 0x04 in place of 0xff.
const ConfigRead configReads[] = {
    {"audio vendor ID", 0, 0x1f, 3, true, 0, 0x8086},
    {"audio device ID", 0, 0x1f, 3, true, 1, 0xa3f0},
    {"audio subsystem vendor ID", 0, 0x1f, 3, true, 22, 0x1028},
    {"audio subsystem ID", 0, 0x1f, 3, true, 23, 0x0b87},
    {"audio base class", 0, 0x1f, 3, false, 11, 0x04},
    {"audio subclass", 0, 0x1f, 3, false, 10, 0x03},
    {"audio vendor low byte", 0, 0x1f, 3, false, 0, 0x86},
    {"audio vendor high byte", 0, 0x1f, 3, false, 1, 0x80},
    {"beyond the 64 bytes lspci -x printed", 0, 0x1f, 3, false, 0x40, 0xff},
    {"network base class", 2, 0, 0, false, 11, 0x02},
    {"network byte beyond 64", 2, 0, 0, false, 0xc8, 0x5a},
    {"network last byte", 2, 0, 0, false, 0xff, 0xa5},
    {"network last word", 2, 0, 0, true, 127, 0xa500},
    {"absent function byte", 0, 0x1f, 4, false, 11, 0xff},
    {"absent function vendor", 1, 0, 0, true, 0, 0xffff},
    {"absent bus", 255, 31, 7, true, 1, 0xffff},
    {"offset past the space", 0, 0x1f, 3, false, 256, 0xff},
    {"negative offset", 0, 0x1f, 3, false, -1, 0xff},
    {"word index past the space", 0, 0x1f, 3, true, 128, 0xffff},
    {"negative word index", 0, 0x1f, 3, true, -1, 0xffff},
    {"bus past 255", 256, 0x1f, 3, false, 11, 0xff},
    {"device past 31", 0, 32, 3, false, 11, 0xff},
    {"function past 7", 0, 0x1f, 8, false, 11, 0xff},
    {"negative bus", -1, 0x1f, 3, false, 11, 0xff},
};

INSTANTIATE_TEST_SUITE_P(Reads, PciConfigRead, ::testing::ValuesIn(configReads));

// The bus is read header first; a byte beyond the header, asked for after the header was read,
// is the function's own all the same, and the header still reads as before.
TEST(PciConfig, ReadsBeyondTheHeaderAfterTheHeaderWasRead) {
    PciDump dump({AudioFunction(), NetworkFunction()});
    // These two reads stay inside the headers and have to come first, so that offset 0xc8 below is
    // asked for when only header bytes have been needed.
    EXPECT_EQ(dvmGetPciConfigBYTE(2, 0, 0, 11), 0x02);
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 0), 0x8086);
    EXPECT_EQ(dvmGetPciConfigBYTE(2, 0, 0, 0xc8), 0x5a);
    EXPECT_EQ(dvmGetPciConfigWORD(2, 0, 0, 127), 0xa500);
    EXPECT_EQ(dvmGetPciConfigBYTE(2, 0, 0, 0x40), 0x01);
    EXPECT_EQ(dvmGetPciConfigBYTE(0, 0x1f, 3, 11), 0x04);
    EXPECT_EQ(CountMultimediaFunctions(), 1);
}

TEST(PciConfig, ReadsAnLspciDumpFile) {
    PciDump dump = PciDump::OfFile(PciDump::DataFile("audio-desktop.dump"));
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 0), 0x8086);
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 1), 0xa3f0);
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 22), 0x1028);
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 23), 0x0b87);
    EXPECT_EQ(dvmGetPciConfigBYTE(0, 0x1f, 3, 11), 0x04);
    EXPECT_EQ(dvmGetPciConfigBYTE(0, 0x00, 0, 11), 0x06);
    EXPECT_EQ(dvmGetPciConfigWORD(2, 0x00, 0, 0), 0x10ec);
    EXPECT_EQ(CountMultimediaFunctions(), 1);
}

struct BrokenDump {
    const char* what;
    std::string path;
    // A fragment that the debug output must contain. The reads look the same for every broken
    // dump, so this text alone tells the causes apart.
    const char* logged;
};

void PrintTo(const BrokenDump& dump, std::ostream* out) { *out << dump.what << " dump"; }

class PciBrokenDump : public ::testing::TestWithParam<BrokenDump> {};

// libpci's own error handler would exit the process here.
TEST_P(PciBrokenDump, GivesAnEmptyBusAndKeepsTheProcess) {
    // Constructed ahead of the dump, so that messages written while the dump is opened and scanned
    // are caught too.
    DebugCapture debug;
    PciDump dump = PciDump::OfFile(GetParam().path);
    EXPECT_EQ(CountMultimediaFunctions(), 0);
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 0), 0xffff);
    EXPECT_NE(debug.text.find(GetParam().logged), std::string::npos) << debug.text;
}

// /dev/null opens and holds nothing to misparse, so its run is recognised by the reported count of
// functions and not by an error message.
INSTANTIATE_TEST_SUITE_P(Files, PciBrokenDump,
                         ::testing::Values(BrokenDump{"missing", "/nonexistent/rodadev/bus.dump", "Cannot open"},
                                           BrokenDump{"garbled", PciDump::DataFile("garbled.dump"), "Malformed"},
                                           BrokenDump{"empty", "/dev/null", "0 functions"}));

TEST(PciConfig, ScansTheBusOnceUntilReset) {
    TempDirectory directory;
    PciDumpFunction first = AudioFunction();
    const std::string path = directory.WriteFile("bus.dump", PciDump::Text({first}));
    PciDump dump = PciDump::OfFile(path);
    ASSERT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 1), 0xa3f0);

    PciDumpFunction second = AudioFunction();
    second.deviceId = 0x9dc8;
    // The same path now describes another device ID. The held scan goes on answering 0xa3f0, and
    // the new 0x9dc8 appears only once the reset has forced a second scan.
    directory.WriteFile("bus.dump", PciDump::Text({second}));
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 1), 0xa3f0) << "the bus was read again";
    dvmResetPciAccess();
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 1), 0x9dc8);
}

TEST(PciConfig, FullScanByTheCallerIsFast) {
    PciDump dump({AudioFunction(), NetworkFunction()});
    // No read comes before the timer, so the cost of a first scan falls within the measured time.
    const auto start = std::chrono::steady_clock::now();
    const int found = CountMultimediaFunctions();
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(found, 1);
    RecordProperty("full_scan_ms", std::to_string(elapsed.count()));
    std::printf("256 x 32 x 8 configuration reads took %.2f ms\n", elapsed.count());
    // 500 ms over 65,536 reads leaves about 7.6 microseconds for each, far too little to scan the
    // bus again at every read.
    EXPECT_LT(elapsed.count(), 500.0);
}

TEST(PciConfig, ThreadsMeetingTheFirstScanSeeOneBus) {
    PciDump dump({AudioFunction()});
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock; the values are read only after all threads have been joined.
    std::vector<unsigned> seen(8, 0);
    std::vector<std::thread> threads;
    // The test makes no read of its own beforehand, so the eight threads compete for the first
    // scan. One that saw a half-built bus could return 0xffff.
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = dvmGetPciConfigWORD(0, 0x1f, 3, 1); });
    for (std::thread& thread : threads) thread.join();
    for (unsigned value : seen) EXPECT_EQ(value, 0xa3f0u);
}

// Without VOKCOMMON_PCI_DUMP the library reads sysfs; umockdev's bed stands in for it.
class PciSysfs : public ::testing::Test {
protected:
    // The skip returns before the variable is saved or removed. TearDown runs even then, finds
    // previous empty and leaves the variable alone.
    void SetUp() override {
        bed = umockdev_testbed_new();
        if (!umockdev_in_mock_environment()) GTEST_SKIP() << "needs LD_PRELOAD=libumockdev-preload.so.0";
        if (const char* value = std::getenv("VOKCOMMON_PCI_DUMP")) previous = value;
        unsetenv("VOKCOMMON_PCI_DUMP");
        // Drops a bus held from an earlier test, which would otherwise answer in place of the
        // testbed.
        dvmResetPciAccess();
    }
    void TearDown() override {
        if (!previous.empty()) setenv("VOKCOMMON_PCI_DUMP", previous.c_str(), 1);
        if (bed) g_object_unref(bed);
        // Comes last, once the variable is back and the testbed released, so that the next scan
        // reads the source then in force.
        dvmResetPciAccess();
    }
    // Has to run before a test's first configuration read, because the scan is held from then on.
    // The name is the sysfs address in hexadecimal, domain:bus:device.function, so "0000:00:1f.3"
    // is read back as bus 0, device 0x1f, function 3. The path returned by umockdev belongs to the
    // caller and is freed here. A failed assertion leaves only this helper, not the calling test.
    void AddFunction(const char* name, const PciDumpFunction& function) {
        gchar* path = umockdev_testbed_add_device(bed, "pci", name, nullptr, nullptr, nullptr);
        ASSERT_NE(path, nullptr);
        std::vector<std::uint8_t> config = PciDump::Config(function);
        umockdev_testbed_set_attribute_binary(bed, path, "config", config.data(), config.size());
        g_free(path);
    }

    UMockdevTestbed* bed = nullptr;
    std::string previous;
};

TEST_F(PciSysfs, ReadsTheFunctionsOfTheBus) {
    AddFunction("0000:00:1f.3", AudioFunction());
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 0), 0x8086);
    EXPECT_EQ(dvmGetPciConfigWORD(0, 0x1f, 3, 23), 0x0b87);
    EXPECT_EQ(dvmGetPciConfigBYTE(0, 0x1f, 3, 11), 0x04);
    EXPECT_EQ(CountMultimediaFunctions(), 1);
}

TEST_F(PciSysfs, AnEmptyBusHasNoFunctions) { EXPECT_EQ(CountMultimediaFunctions(), 0); }

struct NameCase {
    std::uint16_t vendor, device;
    bool known;
    const char* contains;
};

void PrintTo(const NameCase& name, std::ostream* out) {
    // Two 16-bit IDs print as nine characters, for example 8086:a3f0, so the buffer has room for
    // them and the terminator.
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", name.vendor, name.device);
    *out << ids;
}

class PciDeviceName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PciDeviceName, ComesFromTheIdDatabase) {
    const NameCase& name = GetParam();
    // Preset so that a failed lookup can be seen to leave the caller's string as it was.
    std::string text = "untouched";
    EXPECT_EQ(dvmGetPCIDeviceName(text, name.vendor, name.device, 0x1028, 0x0b87), name.known);
    if (name.known)
        EXPECT_NE(text.find(name.contains), std::string::npos) << text;
    else
        EXPECT_EQ(text, "untouched");
    EXPECT_EQ(text.find("Device "), std::string::npos) << "a numeric placeholder: " << text;
}

INSTANTIATE_TEST_SUITE_P(Ids, PciDeviceName,
                         ::testing::Values(NameCase{0x8086, 0xa3f0, true, "Intel Corporation Comet Lake PCH-V cAVS"},
                                           NameCase{0x10ec, 0x8168, true,
                                                    "Realtek Semiconductor Co., Ltd. RTL8111/8168/8411"},
                                           NameCase{0x8086, 0x0001, false, ""},    // known vendor, unknown device
                                           NameCase{0x0002, 0x0001, false, ""},    // unknown vendor
                                           NameCase{0xffff, 0xffff, false, ""}));  // an absent function's IDs

}  // namespace
