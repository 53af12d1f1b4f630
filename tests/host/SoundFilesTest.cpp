// The sound files the build generates into media/: every file the tests name is
// there, plays, and has the content its test relies on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/machine/BenchPaths.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawnp gives the child the
// same environment as the test.
extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;

std::string MediaPath(const std::string& file) { return BinaryDirectory() + "/media/" + file; }

// A file that cannot be opened gives an empty vector, not an error. ParseWav then reports the
// missing RIFF/WAVE header.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts at the last byte, which is the most significant: the bytes 22 56 (hex) give 0x5622, or
// 22050. There is no bounds check, so the caller must know that count bytes exist from at onwards.
unsigned long LittleEndian(const Bytes& bytes, std::size_t at, unsigned count) {
    unsigned long value = 0;
    for (unsigned i = count; i > 0; --i) value = (value << 8) | bytes[at + i - 1];
    return value;
}

// MIDI files store numbers with the most significant byte first, so 00 00 00 06 gives 6. The
// caller checks the bounds here too.
unsigned long BigEndian(const Bytes& bytes, std::size_t at, unsigned count) {
    unsigned long value = 0;
    for (unsigned i = 0; i < count; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// The length test comes first, so a short or empty file answers false instead of being read past
// its end. The tag must have at least four characters.
bool TagAt(const Bytes& bytes, std::size_t at, const char* tag) {
    return at + 4 <= bytes.size() && std::equal(tag, tag + 4, bytes.begin() + static_cast<long>(at));
}

// Runs a program found on the search path, without a shell and with its output
// discarded; returns its exit status, or -1 when it could not run or was killed.
int RunQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers refer to the strings in arguments, which outlive the call. The cast is needed
    // because posix_spawnp takes pointers to non-const characters.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument list must end with a null pointer, since no count is passed along with it.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirections of standard output and standard error apply to the child alone; the test
    // keeps its own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: there is a child to wait for only if the spawn succeeded, and status can
    // be examined only after waitpid has filled it. WEXITSTATUS has a meaning only for a normal
    // exit, hence the WIFEXITED check before it.
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Wav {
    std::string problem;  // empty when the file is a well-formed RIFF/WAVE file
    unsigned formatTag = 0, channels = 0, rate = 0, bits = 0;
    Bytes data;

    // Divides the bytes by the sample width, the channels and the rate: 44100 bytes of 8-bit
    // stereo at 22050 Hz last one second. A zero field gives 0 instead of a division by zero.
    double Seconds() const { return rate && channels && bits ? data.size() / (bits / 8.0) / channels / rate : 0; }
};

// Offsets count from the chunk's body, after its eight-byte header. The bytes from 8 to 13 hold
// the byte rate and block size, which no check uses. The caller must have made sure that 16 bytes
// are there.
void ReadFormatChunk(const Bytes& bytes, std::size_t at, Wav& wav) {
    wav.formatTag = LittleEndian(bytes, at, 2);
    wav.channels = LittleEndian(bytes, at + 2, 2);
    wav.rate = LittleEndian(bytes, at + 4, 4);
    wav.bits = LittleEndian(bytes, at + 14, 2);
}

// The other fields stay zero and empty, so a broken file has no samples and lasts 0 seconds.
Wav Broken(const char* problem) {
    Wav wav;
    wav.problem = problem;
    return wav;
}

Wav ParseWav(const Bytes& bytes) {
    // The second tag check proves that at least 12 bytes exist, which makes the size read at
    // offset 4 below valid.
    if (!TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE")) return Broken("no RIFF/WAVE header");
    // The RIFF size leaves out the tag and the size field itself, so a file of 22094 bytes must
    // record 22086.
    if (LittleEndian(bytes, 4, 4) + 8 != bytes.size()) return Broken("RIFF size disagrees with the file size");
    Wav wav;
    bool haveFormat = false;
    // Chunks are found by walking from one header to the next, so unknown ones are skipped and the
    // format need not sit at a fixed offset.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = LittleEndian(bytes, at + 4, 4);
        // Must come before the chunk's body is touched, as the reads below rely on it.
        if (at + 8 + size > bytes.size()) return Broken("a chunk runs past the end of the file");
        if (TagAt(bytes, at, "fmt ") && size >= 16) {
            haveFormat = true;
            ReadFormatChunk(bytes, at + 8, wav);
        }
        if (TagAt(bytes, at, "data"))
            wav.data.assign(bytes.begin() + static_cast<long>(at + 8),
                            bytes.begin() + static_cast<long>(at + 8 + size));
        // Chunks are padded to an even length, and the padding is not part of the size: a chunk of
        // 5 bytes advances the position by 14.
        at += 8 + size + size % 2;
    }
    if (!haveFormat || wav.data.empty()) return Broken("no format chunk or no samples");
    // Channel depends on this check: with no channels or a width of zero its loop would not
    // advance. The format tag is left for the tests to compare.
    if (wav.channels == 0 || (wav.bits != 8 && wav.bits != 16))
        return Broken("not 8-bit or 16-bit PCM with at least one channel");
    return wav;
}

// Failures show up only in the problem field, so callers check that before they use the samples.
Wav LoadWav(const std::string& file) { return ParseWav(ReadBytes(MediaPath(file))); }

// One channel of an integer PCM file (8-bit unsigned or 16-bit signed), full scale 1.0.
std::vector<double> Channel(const Wav& wav, unsigned channel) {
    const unsigned width = wav.bits / 8;
    std::vector<double> samples;
    // Samples of the channels are interleaved. For channel 1 of 16-bit stereo the walk starts at
    // byte 2 and moves 4 bytes at a time; an incomplete sample at the end is dropped.
    for (std::size_t at = channel * width; at + width <= wav.data.size(); at += width * wav.channels) {
        // Silence is 128 in 8-bit files, so 0 maps to -1.0 and 255 to about 0.992. In 16-bit files
        // the cast restores the sign: 0xFFFF becomes -1, not 65535.
        if (width == 1)
            samples.push_back((wav.data[at] - 128) / 128.0);
        else
            samples.push_back(static_cast<int16_t>(LittleEndian(wav.data, at, 2)) / 32768.0);
    }
    return samples;
}

// The absolute value makes negative swings count as well. No samples give 0, which the loudness
// checks report as silence.
double Peak(const std::vector<double>& samples) {
    double peak = 0;
    for (double sample : samples) peak = std::fmax(peak, std::fabs(sample));
    return peak;
}

// The range must lie within the samples and count must not be zero, as neither is checked here.
double Rms(const std::vector<double>& samples, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t n = from; n < from + count; ++n) sum += samples[n] * samples[n];
    return std::sqrt(sum / count);
}

// Magnitude of a Hann-windowed DFT of the first frames at one frequency; the
// window keeps a strong tone from leaking into the frequencies it is compared with.
double Magnitude(const std::vector<double>& samples, std::size_t frames, double frequency, unsigned rate) {
    const double pi = std::acos(-1.0);
    double re = 0, im = 0;
    for (std::size_t n = 0; n < frames; ++n) {
        // The window falls to zero at the first and the last frame, hence frames - 1 in the
        // divisor. It needs at least two frames.
        const double window = 0.5 - 0.5 * std::cos(2 * pi * n / (frames - 1));
        const double phase = 2 * pi * frequency * n / rate;
        re += window * samples[n] * std::cos(phase);
        im += window * samples[n] * std::sin(phase);
    }
    // Combining the cosine and sine sums makes the result independent of the phase at which the
    // tone starts.
    return std::hypot(re, im);
}

// ---------------------------------------------------------------------------

struct NamedFile {
    const char* name;
    // False for the MIDI file, which is only checked for existence here; the TestMelody tests read
    // its content.
    bool isWav;
};

const NamedFile kNamedFiles[] = {
    {"tones.wav", true},   {"tone.wav", true},     {"Zordiag.mid", false}, {"WAVE1.WAV", true},
    {"WAVE2.WAV", true},   {"WAVE3.WAV", true},    {"WAVE4.WAV", true},    {"WAVE5.WAV", true},
    {"WAVE6.WAV", true},   {"500M208L.WAV", true}, {"1KM208L.WAV", true},  {"2K5M208L.WAV", true},
    {"5KM208L.WAV", true}, {"10KM208L.WAV", true}, {"940M208L.WAV", true},
};

TEST(SoundFiles, EveryNamedFileIsGeneratedAndSoxReadsEveryWav) {
    // Fatal, because without sox the exit status checks below would fail for each WAV file and
    // hide the real cause.
    ASSERT_EQ(RunQuietly({"sox", "--version"}), 0) << "sox is needed to check the files";
    for (const NamedFile& file : kNamedFiles) {
        SCOPED_TRACE(file.name);
        const std::string path = MediaPath(file.name);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        if (!file.isWav) continue;
        EXPECT_EQ(ParseWav(ReadBytes(path)).problem, "");
        // The -n argument stands for no output file, and the stat effect makes sox read the
        // samples through to the end.
        EXPECT_EQ(RunQuietly({"sox", path, "-n", "stat"}), 0);
    }
}

// ---------------------------------------------------------------------------

constexpr unsigned kMeasurementRate = 22050;
// Extra tone beyond the recording, for the player's start and the recorder's latency.
constexpr double kMarginSeconds = 0.5;
// A reference tone must stand this far above any other frequency and above its
// own second harmonic: the distortion test wants the harmonic 20 dB down after
// the loopback, so the file itself must be far cleaner than that.
constexpr double kDominanceDb = 40.0;
// Share of a pure tone's windowed magnitude that must sit at the named frequency
// (about 1 dB down at most), allowing for the fade-in and 8-bit rounding.
constexpr double kEnergyAtToneShare = 0.9;

struct ReferenceRow {
    const char* file;
    double frequency;
    unsigned recordingMs;  // the longest recording made while this tone plays
};

// The table also feeds ComparedFrequencies, so a new row is both a file to test and a frequency
// that the other files must not contain.
const ReferenceRow kReferenceRows[] = {
    {"500M208L.WAV", 500, 500}, {"1KM208L.WAV", 1000, 1000},  {"2K5M208L.WAV", 2500, 500},
    {"5KM208L.WAV", 5000, 500}, {"10KM208L.WAV", 10000, 500}, {"940M208L.WAV", 940, 1000},
};

void PrintTo(const ReferenceRow& row, std::ostream* out) { *out << row.file; }

class ReferenceTone : public ::testing::TestWithParam<ReferenceRow> {
protected:
    void SetUp() override {
        wav = LoadWav(GetParam().file);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use wav
        // without checking it again.
        ASSERT_EQ(wav.problem, "");
    }
    // Multiplies before dividing so that no fraction is lost early: 500 ms at 22050 Hz are 11025
    // frames.
    std::size_t RecordingFrames() const { return GetParam().recordingMs * wav.rate / 1000; }

    Wav wav;
};

TEST_P(ReferenceTone, IsUnsigned8BitPcmAt22050Hz) {
    // Format tag 1 is uncompressed integer PCM, the only encoding that Channel decodes correctly.
    EXPECT_EQ(wav.formatTag, 1u);
    EXPECT_EQ(wav.rate, kMeasurementRate);
    EXPECT_EQ(wav.bits, 8u);
    EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
}

TEST_P(ReferenceTone, OutlastsTheRecordingThatFollowsIt) {
    // A tone behind a 500 ms recording must last more than 1.0 second, and one behind a 1000 ms
    // recording more than 1.5 seconds.
    EXPECT_GT(wav.Seconds(), GetParam().recordingMs / 1000.0 + kMarginSeconds);
}

// Collects the octave below, the second harmonic, the other reference tones and a 100 Hz grid.
// Duplicates only cost time, as the caller looks for the maximum.
std::vector<double> ComparedFrequencies(double tone) {
    std::vector<double> others{tone / 2, tone * 2};
    for (const ReferenceRow& row : kReferenceRows) others.push_back(row.frequency);
    for (double f = 100; f < kMeasurementRate / 2.0; f += 100) others.push_back(f);
    std::vector<double> kept;
    // The tone itself is dropped along with anything within 10 Hz, where the window's main lobe (4
    // Hz to each side for 500 ms) would still show it. Frequencies from 11025 Hz up cannot be
    // represented at this rate, so the 20000 Hz harmonic of the 10000 Hz tone is left out.
    for (double f : others)
        if (std::fabs(f - tone) > 10 && f < kMeasurementRate / 2.0) kept.push_back(f);
    return kept;
}

// Every channel carries the tone: a test that opens only one output side still hears it.
TEST_P(ReferenceTone, NamedFrequencyDominatesInEveryChannel) {
    // Magnitude and Rms read RecordingFrames() samples without a bounds check, so a file that is
    // too short has to stop here.
    ASSERT_GE(wav.Seconds() * 1000, GetParam().recordingMs);
    for (unsigned c = 0; c < wav.channels; ++c) {
        const std::vector<double> samples = Channel(wav, c);
        const double tone = Magnitude(samples, RecordingFrames(), GetParam().frequency, wav.rate);
        // A steady sine of this RMS level gives this much under the window; a tone off
        // the named frequency leaves most of it elsewhere.
        const double whole = Rms(samples, 0, RecordingFrames()) * std::sqrt(2.0) * RecordingFrames() / 4;
        // A sine of amplitude A sums to about A * frames / 4: half is lost to the window and half
        // to averaging the squared sine. With amplitude 0.5 and 11025 frames that is about 1378,
        // so the tone must reach about 1240.
        EXPECT_GT(tone, kEnergyAtToneShare * whole) << "channel " << c << " holds little at the named frequency";
        double loudestOther = 0, loudestMagnitude = 0;
        for (double other : ComparedFrequencies(GetParam().frequency)) {
            const double magnitude = Magnitude(samples, RecordingFrames(), other, wav.rate);
            if (magnitude > loudestMagnitude) loudestOther = other, loudestMagnitude = magnitude;
        }
        // 40 dB is a ratio of 100 between the tone and the loudest other frequency.
        EXPECT_GE(20 * std::log10(tone / loudestMagnitude), kDominanceDb)
            << "channel " << c << ", loudest other frequency " << loudestOther << " Hz";
    }
}

TEST_P(ReferenceTone, LevelIsSteadyAndUnclipped) {
    const std::vector<double> samples = Channel(wav, 0);
    const double peak = Peak(samples);
    EXPECT_GE(peak, 0.25) << "too quiet to measure through a loopback";
    EXPECT_LE(peak, 0.95) << "at or near clipping";
    // At 22050 Hz this is 1102 frames, about 25 cycles of the 500 Hz tone. Blocks hold close to
    // whole cycles, so their level hardly depends on where they start.
    const std::size_t block = wav.rate / 20;
    const double overall = Rms(samples, 0, samples.size());
    // Each block may differ from the overall level by a tenth of it: 0.35 allows 0.315 to 0.385. A
    // remainder shorter than a block is not compared.
    for (std::size_t from = 0; from + block <= samples.size(); from += block)
        EXPECT_NEAR(Rms(samples, from, block), overall, 0.1 * overall) << "50 ms block at frame " << from;
}

INSTANTIATE_TEST_SUITE_P(AllFiles, ReferenceTone, ::testing::ValuesIn(kReferenceRows),
                         [](const ::testing::TestParamInfo<ReferenceRow>& info) {
                             const std::string file = info.param.file;
                             // Test names may not contain a dot, so "500M208L.WAV" becomes
                             // "500M208L".
                             return file.substr(0, file.find('.'));
                         });

// ---------------------------------------------------------------------------

TEST(SpokenNumbers, AreAudibleAndAllDifferent) {
    std::vector<Bytes> samples;
    for (int number = 1; number <= 6; ++number) {
        const std::string file = "WAVE" + std::to_string(number) + ".WAV";
        SCOPED_TRACE(file);
        const Wav wav = LoadWav(file);
        // Stops the whole test, so the position in samples plus one is always the number of the
        // file.
        ASSERT_EQ(wav.problem, "");
        EXPECT_EQ(wav.formatTag, 1u);
        EXPECT_GT(Peak(Channel(wav, 0)), 0.1) << "silent";
        // The wave channel test plays the file over and over while the operator answers.
        EXPECT_GT(wav.Seconds(), 0.3);
        EXPECT_LT(wav.Seconds(), 3.0);
        // Only the sample bytes are kept, so two files that differ merely in their headers still
        // count as the same.
        samples.push_back(wav.data);
    }
    // Starting b after a compares each of the 15 pairs once and never a file with itself.
    for (std::size_t a = 0; a < samples.size(); ++a)
        for (std::size_t b = a + 1; b < samples.size(); ++b)
            EXPECT_FALSE(samples[a] == samples[b]) << "WAVE" << a + 1 << " and WAVE" << b + 1 << " are the same";
}

TEST(PlayTones, AreAudibleUnclippedAndLastOverASecond) {
    for (const char* file : {"tones.wav", "tone.wav"}) {
        SCOPED_TRACE(file);
        const Wav wav = LoadWav(file);
        ASSERT_EQ(wav.problem, "");
        EXPECT_EQ(wav.formatTag, 1u);
        const double peak = Peak(Channel(wav, 0));
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(peak, 0.99);
        EXPECT_GE(wav.Seconds(), 1.0);
    }
}

// ---------------------------------------------------------------------------

struct TrackSummary {
    // Empty when the track is well formed. When it is set by an early return, notesHanging has not
    // been added up yet.
    std::string problem;
    int notesStarted = 0;
    int notesHanging = 0;  // started and never released
};

// Each byte carries seven bits, and its high bit says that another follows: 81 48 (hex) gives 1 *
// 128 + 72 = 200. The position is moved past the bytes read. Running out of track, or a fourth
// byte that still announces another, throws, which WalkTrack turns into a problem text.
unsigned long ReadVariableLength(const Bytes& bytes, std::size_t& at, std::size_t end) {
    unsigned long value = 0;
    for (int i = 0; i < 4 && at < end; ++i) {
        const unsigned char byte = bytes[at++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return value;
    }
    throw std::runtime_error("variable-length quantity runs past its track or beyond four bytes");
}

void CountNote(TrackSummary& summary, std::map<int, int>& sounding, unsigned status, unsigned key, unsigned velocity) {
    // Gives each key of each channel its own number: status 0x91 with key 60 gives 128 + 60 = 188.
    // The same key on two channels is therefore tracked apart.
    const int id = (status & 0x0F) * 128 + static_cast<int>(key);
    // A note-on with velocity 0 is a release in MIDI, so it goes to the other branch.
    if ((status & 0xF0) == 0x90 && velocity > 0) {
        ++summary.notesStarted;
        ++sounding[id];
    } else if (sounding[id] > 0) {
        // Reached only while the key sounds, so a stray release cannot make the count negative and
        // cancel out a hanging note elsewhere.
        --sounding[id];
    }
}

// Skips a meta or system exclusive event after its status byte; true for the end-of-track event.
bool SkipMetaOrSysex(const Bytes& bytes, std::size_t& at, std::size_t end, unsigned status) {
    // Only a meta event (0xFF) has a type byte before its length; a system exclusive event starts
    // with the length straight away.
    const unsigned type = status == 0xFF && at < end ? bytes[at++] : 0;
    // The call first moves the position past the length bytes, then the length is added; C++17
    // evaluates the right side first. The result may lie beyond end, which WalkTrack detects by
    // comparing the two.
    at += ReadVariableLength(bytes, at, end);
    return status == 0xFF && type == 0x2F;
}

// Walks one track's events; a valid track ends exactly with its end-of-track event.
TrackSummary WalkTrack(const Bytes& bytes, std::size_t at, std::size_t end) {
    static const int kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};  // by status 0x8n .. 0xFn
    TrackSummary summary;
    std::map<int, int> sounding;
    unsigned status = 0;
    bool ended = false;
    try {
        while (at < end) {
            // The delay before each event has to be read to get past it, but its value does not
            // matter here.
            ReadVariableLength(bytes, at, end);
            // A byte without the high bit is already data, and the previous status applies again.
            // After 90 3C 40, a delay and 3C 00 release the same note without repeating the 90.
            if (at < end && (bytes[at] & 0x80)) status = bytes[at++];
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                ended = SkipMetaOrSysex(bytes, at, end, status);
                if (ended) break;
                status = 0;  // meta and system exclusive events cancel running status
                continue;
            }
            // The status test must come first: a status of 0 would give a negative table index.
            // For 0x90 the index is 1, so two data bytes must remain in the track.
            if (status < 0x80 || at + kDataBytes[(status >> 4) - 8] > end) {
                summary.problem = "event without status or cut short";
                return summary;
            }
            // The mask lets both 0x8n and 0x9n through, as they differ only in the bit it clears.
            // Both have two data bytes, which the check above has proved present.
            if ((status & 0xE0) == 0x80) CountNote(summary, sounding, status, bytes[at], bytes[at + 1]);
            at += kDataBytes[(status >> 4) - 8];
        }
    } catch (const std::runtime_error& error) {
        summary.problem = error.what();
        return summary;
    }
    // Catches a track that runs out without the event, bytes that follow it, and an event whose
    // length reaches past the end.
    if (!ended || at != end) summary.problem = "track does not end with its end-of-track event at its last byte";
    for (const auto& key : sounding) summary.notesHanging += key.second;
    return summary;
}

class TestMelody : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = ReadBytes(MediaPath("Zordiag.mid"));
        // The header chunk takes 14 bytes: tag, length and three two-byte fields. The tests read
        // these fields without checking bounds.
        ASSERT_GE(bytes.size(), 14u);
    }
    Bytes bytes;
};

TEST_F(TestMelody, HeaderIsStandardAndTrackChunksFillTheFile) {
    ASSERT_TRUE(TagAt(bytes, 0, "MThd"));
    ASSERT_EQ(BigEndian(bytes, 4, 4), 6u);
    const unsigned long format = BigEndian(bytes, 8, 2), tracks = BigEndian(bytes, 10, 2);
    EXPECT_TRUE(format == 0 || format == 1) << format;
    // Format 0 holds exactly one track, while format 1 may hold several.
    EXPECT_TRUE(format == 0 ? tracks == 1 : tracks >= 1) << tracks;
    EXPECT_NE(BigEndian(bytes, 12, 2), 0u) << "division";
    std::size_t at = 14;
    for (unsigned long track = 0; track < tracks; ++track) {
        ASSERT_TRUE(TagAt(bytes, at, "MTrk")) << "track " << track;
        ASSERT_LE(at + 8 + BigEndian(bytes, at + 4, 4), bytes.size()) << "track " << track;
        at += 8 + BigEndian(bytes, at + 4, 4);
    }
    // The walk has to land exactly on the file's end, so neither trailing bytes nor an uncounted
    // track go unnoticed.
    EXPECT_EQ(at, bytes.size()) << "bytes after the last track";
}

TEST_F(TestMelody, TracksAreWellFormedAndPlayAMelody) {
    int notes = 0;
    std::size_t at = 14;
    // The tag is checked again because this test can run without the header test; the loop simply
    // ends at a chunk that is not a track.
    for (unsigned long track = 0; track < BigEndian(bytes, 10, 2) && TagAt(bytes, at, "MTrk"); ++track) {
        const std::size_t end = at + 8 + BigEndian(bytes, at + 4, 4);
        // WalkTrack trusts the end it is given, so a track longer than the file must stop the test
        // first.
        ASSERT_LE(end, bytes.size());
        const TrackSummary summary = WalkTrack(bytes, at + 8, end);
        EXPECT_EQ(summary.problem, "") << "track " << track;
        EXPECT_EQ(summary.notesHanging, 0) << "track " << track;
        // Added up over the tracks, since a format 1 file may keep its melody in any of them.
        notes += summary.notesStarted;
        at = end;
    }
    EXPECT_GE(notes, 8) << "too few notes for a melody";
}

}  // namespace
