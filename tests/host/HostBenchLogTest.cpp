// --bench-log: what the simulated hardware saw during a command, one fact a line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"

namespace {

// Runs the host on the bench and returns its log line by line. Only a timeout is checked here, not
// the exit status, so a caller that cares about the test's result must check it some other way.
std::vector<std::string> BenchLog(std::vector<std::string> arguments) {
    TempDirectory directory;
    std::string log = directory.Path() + "/bench.log";
    // The bench options go in front, leaving the caller's command and its arguments together in
    // their order.
    arguments.insert(arguments.begin(), {"--simulate", "--bench-log", log});
    HostRun run = RunHost(arguments);
    EXPECT_FALSE(run.timedOut);
    std::vector<std::string> lines;
    // The log must be read while directory still lives, hence inside this function. If the host
    // wrote no log, the stream fails to open and the result is empty.
    std::ifstream file(log);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The position of the first line equal to `line` at or after `from`, or -1.
long Find(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
    // A start at or beyond the end skips the loop and gives -1, so callers can pass any position.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<long>(i);
    return -1;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A class name as the component's save writes it: its length in 8 bytes, then its bytes.
std::string SavedName(const std::string& name) {
    std::string bytes;
    // The length goes out lowest byte first: WavePlayTest has 12 characters, so its name is
    // preceded by 0x0c and seven zero bytes.
    for (unsigned long length = name.size(), i = 0; i < 8; ++i, length >>= 8) bytes += static_cast<char>(length & 0xff);
    return bytes + name;
}

}  // namespace

// No device offers the MIDI play test; a saved component brings it back, here in the place of
// the wave play test (a name of the same length), and sent to without identifying again. The
// melody's bytes reach the sequencer, and the log counts them all, however soon the component
// closed the device after writing.
TEST(HostBenchLog, CountsTheBytesAMidiTestSentToTheSequencer) {
    TempDirectory directory;
    std::string file = directory.Path() + "/component.bin";
    // This first run exists to write the component file that is edited below.
    ASSERT_EQ(RunHost({"--simulate", "--persist", file, "identify", "--brief"}).status, 0);
    std::string saved = FileText(file);
    // Searching with the length in front finds the whole name only, not the same letters at the
    // end of a longer one.
    std::string::size_type at = saved.find(SavedName("WavePlayTest"));
    ASSERT_NE(at, std::string::npos);
    // Both names have 12 characters, so the length bytes stay right and nothing after them in the
    // file moves.
    saved.replace(at, SavedName("WavePlayTest").size(), SavedName("MidiPlayTest"));
    // Truncates and rewrites the file; the temporary stream closes it before the next host run
    // loads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << saved;
    std::vector<std::string> lines =
        BenchLog({"--persist", file, "--answer", "1", "--answer", "1", "send",
                  "<runTest device=\"Audio0\" test=\"wavePlayTest\" component=\"vudozeraze.so\"/>"});
    // The expected count comes from the media file itself, so a changed melody needs no change
    // here.
    std::size_t melody = FileText(BinaryDirectory() + "/media/Zordiag.mid").size();
    // FileText gives an empty string for a file it cannot open. Without this check a missing
    // melody would make the test look for a count of 0 bytes.
    ASSERT_GT(melody, 0u);
    EXPECT_GE(Find(lines, "sequencer bytes=" + std::to_string(melody)), 0) << Joined(lines);
}

TEST(HostBenchLog, EveryLineNamesThePartThatSawIt) {
    std::vector<std::string> lines = BenchLog({"run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"});
    // An empty log would pass the loop below without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        // The part is the first word; in a line without a space, find gives npos and the whole
        // line is compared.
        std::string part = line.substr(0, line.find(' '));
        EXPECT_TRUE(part == "mixer" || part == "speaker" || part == "fixture" || part == "sequencer" ||
                    part == "player" || part == "station")
            << line;
    }
}

TEST(HostBenchLog, TellsTheMixerLevelsAndThePlayedFile) {
    std::vector<std::string> lines = BenchLog({"run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"});
    // Master and wave at three quarters for the playback.
    EXPECT_GE(Find(lines, "mixer write ch=0 value=0x4b4b"), 0) << Joined(lines);
    // 0x4b is 75, held once in each byte for left and right, on the OSS scale of 0 to 100.
    EXPECT_GE(Find(lines, "mixer write ch=4 value=0x4b4b"), 0) << Joined(lines);
    EXPECT_GE(Find(lines, "player play tones.wav"), 0) << Joined(lines);
    // An empty mask: no recording source is left selected by a test that only plays.
    EXPECT_GE(Find(lines, "mixer recording-sources mask=0x0"), 0) << Joined(lines);
}

TEST(HostBenchLog, TellsTheSpeakerCountsInOrder) {
    std::vector<std::string> lines =
        BenchLog({"run", "intspk0", "continuousToneTest", "frequency=1000", "--answer", "1", "--answer", "1"});
    long tone = Find(lines, "speaker count=1190");
    // Must stop the test here: the position is converted to an unsigned index next, and -1 would
    // become a huge one.
    ASSERT_GE(tone, 0) << Joined(lines);
    // The search starts at the tone, so a zero count logged before it cannot pass for the
    // silencing.
    EXPECT_GT(Find(lines, "speaker count=0", static_cast<std::size_t>(tone)), tone) << "silenced after the tone";
}

TEST(HostBenchLog, TellsTheFixtureRelaysAndTheRecordingSource) {
    std::vector<std::string> lines =
        BenchLog({"run", "Audio0", "fidelityCrosstalkTest", "FBTRelay=SelectHpLoCombo", "--retries", "0"});
    // The relay word for the headphone and line-out combination goes through the fixture's
    // data register, and the relays are at rest again at the end.
    long relay = Find(lines, "fixture outb 0x171 0x05");
    ASSERT_GE(relay, 0) << Joined(lines);
    // Looked for from the relay word onwards, because a reset to 0x00 before the test would say
    // nothing about the state it leaves.
    EXPECT_GT(Find(lines, "fixture outb 0x171 0x00", static_cast<std::size_t>(relay)), relay) << Joined(lines);
    EXPECT_GE(Find(lines, "fixture register 0x1292=0x00"), 0) << Joined(lines);
    // OSS masks have one bit for each source: 0x40 is bit 6, line in, and 0x80 is bit 7, the
    // microphone. The two checks do not compare positions.
    EXPECT_GE(Find(lines, "mixer recsrc mask=0x40"), 0) << "line in for the measurement\n" << Joined(lines);
    EXPECT_GE(Find(lines, "mixer recording-sources mask=0x80"), 0) << "microphone again afterwards\n" << Joined(lines);
    EXPECT_GE(Find(lines, "player play 1KM208L.WAV"), 0) << Joined(lines);
}

TEST(HostBenchLog, NamesTheStationsCablingAndEveryRecording) {
    std::vector<std::string> lines = BenchLog({"run", "Audio0", "frequencyResponseTest", "RecSrc=SelectLine"});
    long cabled = Find(lines, "station cabled for frequencyResponseTest: line-out -> line");
    ASSERT_GE(cabled, 0) << Joined(lines);
    EXPECT_GE(Find(lines, "station faults: none"), 0) << Joined(lines);
    // The position is shared by all passes of the loop and only moves forward, so the four
    // recordings must follow the cabling line in the order listed.
    std::size_t at = static_cast<std::size_t>(cabled);
    for (const char* file : {"1KM208L.WAV", "2K5M208L.WAV", "5KM208L.WAV", "10KM208L.WAV"}) {
        const std::string head =
            std::string("station recording ") + file + ": input line, 1 channel(s), 11025 frames, level ";
        while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
        // Guards the indexing below: the search runs to the end of the log when a recording is
        // missing.
        ASSERT_LT(at, lines.size()) << file << "\n" << Joined(lines);
        // The measured level itself is left open; only its unit at the end of the line is fixed.
        EXPECT_EQ(lines[at].substr(lines[at].size() - 3), " dB") << lines[at];
    }
}

TEST(HostBenchLog, TellsWhatTheOperatorChangedForAPrompt) {
    std::vector<std::string> lines = BenchLog({"run", "Audio0", "headphoneMuteLineTest", "--answer", "1"});
    long cabled = Find(lines, "station cabled for headphoneMuteLineTest: line-out -> line, plug in headphone jack");
    ASSERT_GE(cabled, 0) << Joined(lines);
    // The answer must come after the cabling line, and its own line shows the new cabling, with
    // the plug gone from the headphone jack.
    EXPECT_GT(Find(lines, "station operator answered \"Remove TED from headphone\": line-out -> line",
                   static_cast<std::size_t>(cabled)),
              cabled)
        << Joined(lines);
}

// The same loopback test on the healthy station and with each fault it is meant to find.
struct FaultRun {
    // Empty stands for the healthy station; several faults apply together in one run.
    std::vector<std::string> faults;
    int status;
    const char* error;
};

// googletest finds this by its name and parameter type and uses it to show the row when a test
// fails.
void PrintTo(const FaultRun& run, std::ostream* out) {
    *out << "faults:";
    for (const std::string& fault : run.faults) *out << " " << fault;
}

class HostBenchFault : public ::testing::TestWithParam<FaultRun> {};

TEST_P(HostBenchFault, DecidesTheTestsOutcome) {
    std::vector<std::string> arguments = {"--simulate"};
    std::string named;
    for (const std::string& fault : GetParam().faults) {
        // The option is repeated for each fault, while named joins them with spaces in the same
        // order, as the log's station line is expected to: distortion and leak give "distortion
        // leak".
        arguments.insert(arguments.end(), {"--bench-fault", fault});
        named += (named.empty() ? "" : " ") + fault;
    }
    TempDirectory directory;
    const std::string log = directory.Path() + "/bench.log";
    // Without retries the outcome is that of a single try. BenchLog is not used because the status
    // and the output are needed here too.
    arguments.insert(arguments.end(), {"--bench-log", log, "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0"});
    HostRun run = RunHost(arguments);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {GetParam().error})) << run.out;
    std::ifstream file(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    // Confirms that the bench ran with exactly the faults asked for, so that a pass cannot come
    // from an option that was ignored.
    EXPECT_GE(Find(lines, "station faults: " + (named.empty() ? std::string("none") : named)), 0) << Joined(lines);
}

// Either dead channel must fail the test with the same error, while distortion and leak together
// still let it pass. For passing rows the error field holds the result line.
INSTANTIATE_TEST_SUITE_P(Faults, HostBenchFault,
                         ::testing::Values(FaultRun{{}, 0, "result: passed"},
                                           FaultRun{{"dead-left"}, 1, "error: Insufficient signal power"},
                                           FaultRun{{"dead-right"}, 1, "error: Insufficient signal power"},
                                           FaultRun{{"distortion", "leak"}, 0, "result: passed"}));
