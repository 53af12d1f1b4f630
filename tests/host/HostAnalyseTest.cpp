// rodadev-host analyse on recordings whose truth is known: a stereo 16-bit file with a dropout
// in one channel, and files that are no recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/harness/PcmWaveText.h"

namespace {

// A 16-bit PCM WAV file of `frames` frames at `rate`, channel c sample i being `sample(c, i)`.
std::string WriteWave(const std::string& path, int channels, int rate, std::size_t frames,
                      double (*sample)(int channel, std::size_t index, int rate)) {
    // Samples are interleaved frame by frame, left before right for two channels, as WAV data
    // holds them. Scaling by 32767 keeps both +1.0 and -1.0 inside 16 bits.
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(sample(c, i, rate) * 32767)));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path reaches a host that reads it.
    std::ofstream(path, std::ios::binary) << PcmWaveText(channels, rate, 16, samples);
    return path;
}

// Left: 1 kHz at -6 dBFS with 10 ms missing at 0.25 s; right: the same tone at -12 dBFS.
double DroppedLeft(int channel, std::size_t i, int rate) {
    double seconds = static_cast<double>(i) / rate;
    // The range is half open: at 48000 Hz it silences frames 12000 to 12479, which is 480 samples
    // or 10 ms. That is ten whole periods of the tone, beginning 250 periods in, so the gap starts
    // and ends at a zero crossing.
    if (channel == 0 && seconds >= 0.25 && seconds < 0.26) return 0;
    return (channel == 0 ? 0.5 : 0.25) * std::sin(2 * M_PI * 1000 * seconds);
}

class HostAnalyse : public testing::Test {
protected:
    TempDirectory directory;
    // The initialiser uses directory, so it must stay declared after it. 24000 frames at 48000 Hz
    // make the 0.500 s the report names, and googletest builds the fixture anew for each test.
    std::string recording = WriteWave(directory.Path() + "/dropped.wav", 2, 48000, 24000, &DroppedLeft);
};

TEST_F(HostAnalyse, TellsAPersonEachChannelsToneAndGlitches) {
    HostRun run = RunHost({"analyse", recording});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"2 channel(s), 16-bit, 48000 Hz, 0.500 s"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"AES17"})) << run.out;
    // The fit sees 2 % of the left tone missing: 20 log10(0.98 * 0.5) = -6.196 dBFS.
    EXPECT_TRUE(HasLineWith(run.out, {"tone 1000.00 Hz at -6.20 dBFS"})) << run.out;
    // The right channel has no gap, so its level is the plain 20 log10(0.25) = -12.04 dBFS.
    EXPECT_TRUE(HasLineWith(run.out, {"tone 1000.00 Hz at -12.04 dBFS"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"dropout at 0.25", "ms)"})) << run.out;
    // The difference of the two fitted levels, not of the amplitudes written: -6.196 + 12.041 =
    // 5.845. Without the dropout it would be 6.02.
    EXPECT_TRUE(HasLineWith(run.out, {"balance (left - right): 5.85 dB"})) << run.out;
}

TEST_F(HostAnalyse, GivesAProgramJsonOnStandardOutputOrInAFile) {
    HostRun toOutput = RunHost({"analyse", recording, "--json", "-", "--frequency", "1000"});
    ASSERT_EQ(toOutput.status, 0) << toOutput.err;
    // The numbers are given as prefixes: 0.25 and 5.8 match however many more digits are printed.
    for (const char* part :
         {"\"channelResults\": [", "\"channel\": \"left\"", "\"kind\": \"dropout\", \"seconds\": 0.25",
          "\"channel\": \"right\"", "\"glitches\": []", "\"balanceDb\": 5.8"})
        EXPECT_NE(toOutput.out.find(part), std::string::npos) << part << "\n" << toOutput.out;
    const std::string file = directory.Path() + "/analysis.json";
    HostRun toFile = RunHost({"analyse", recording, "--json", file, "--frequency", "1000"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    std::ifstream written(file);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // Equality with the whole of standard output also shows that nothing but the JSON was printed
    // there. Both runs therefore need the same recording and the same --frequency.
    EXPECT_EQ(text, toOutput.out);
}

TEST_F(HostAnalyse, RefusesWhatIsNoRecordingAndOptionsOfOtherCommands) {
    std::ofstream(directory.Path() + "/text.wav") << "not a wave file";
    // Each row pairs a command line with a part of the message expected on standard error. An
    // unreadable file and a missing one share a message, as do a zero frequency and one with
    // trailing letters.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"analyse", directory.Path() + "/text.wav"}, "is not a readable 8- or 16-bit PCM WAV file"},
        {{"analyse", directory.Path() + "/missing.wav"}, "is not a readable 8- or 16-bit PCM WAV file"},
        {{"analyse", recording, "--frequency", "0"}, "--frequency takes a frequency in Hz above 0"},
        {{"analyse", recording, "--frequency", "1k"}, "--frequency takes a frequency in Hz above 0"},
        {{"identify", "--frequency", "1000"}, "--frequency goes with the analyse command only"},
        {{"identify", "--json", "-"}, "--json - (standard output) goes with the analyse and latency commands only"},
        {{"analyse"}, "usage: rodadev-host [OPTIONS] analyse FILE.wav"},
    };
    for (const auto& row : cases) {
        HostRun run = RunHost(row.arguments);
        // 64 is EX_USAGE of sysexits.h; bad input files are expected to end with it just as bad
        // options do.
        EXPECT_EQ(run.status, 64) << row.arguments.back() << ": " << run.err;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    }
}

}  // namespace
