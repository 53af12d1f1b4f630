#include "tests/server/PeerLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "common/PcmWave.h"
#include "tests/harness/server/SoundServerStation.h"

namespace {

// The client's stream needs a moment to be linked into the loop before the recording starts.
constexpr const char* playerLead = "0.2";
// How long the recording and the tone last. On a busy machine a player's stream may reach the
// loop a second or more after it was started: the levels are taken from where the tone is first
// heard (SoundOnset), and the recording and the tone are long enough to hold that window then.
constexpr const char* recordingSeconds = "3";
constexpr const char* toneSeconds = "4";
// Past the start of the sound: the window the levels are taken from.
constexpr double windowStart = 0.2, windowLength = 0.6;
// A sample at 1 % of full scale is sound; the loop's quietest tone is half of it.
constexpr float onsetThreshold = 0.01f;

// Seconds from the start of a PCM WAV file to its first sample of sound on any channel; 0 when
// it is silent throughout or cannot be read.
double SoundOnset(const std::string& wav) {
    const std::optional<PcmWave> sound = PcmWave::Read(wav);
    if (!sound || sound->channels <= 0 || sound->rate <= 0) return 0;
    for (std::size_t at = 0; at < sound->samples.size(); ++at)
        if (std::fabs(sound->samples[at]) >= onsetThreshold)
            return static_cast<double>(at / static_cast<std::size_t>(sound->channels)) / sound->rate;
    return 0;
}

// The "RMS lev dB" row of `sox ... stats`: overall, left, right.
ChannelLevels ParseRmsRow(const std::string& statistics) {
    std::istringstream lines(statistics);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("RMS lev dB", 0) != 0) continue;
        std::istringstream row(line.substr(10));
        std::string overall, left, right;
        row >> overall >> left >> right;
        // strtod turns sox's "-inf" for a silent channel into minus infinity, which reading the
        // stream straight into a double may reject.
        return {std::strtod(left.c_str(), nullptr), std::strtod(right.c_str(), nullptr)};
    }
    ADD_FAILURE() << "sox gave no RMS levels:\n" << statistics;
    return {};
}

}  // namespace

PeerLoop::PeerLoop(const SoundServerStation& station) : station(station) {}

std::string PeerLoop::Record(int frequency, int rate) {
    const std::string number = std::to_string(++recordings);
    const std::string recording = directory.Path() + "/recording-" + number + ".wav";
    const std::string record =
        "arecord -q -D default -f S16_LE -c 2 -r " + std::to_string(rate) + " -d " + recordingSeconds + " " + recording;
    std::string command = record;
    if (frequency > 0) {
        const std::string tone = directory.Path() + "/tone-" + number + ".wav";
        command = "sox -q -n -r " + std::to_string(rate) + " -c 2 -b 16 " + tone + " synth " + toneSeconds + " sine " +
                  std::to_string(frequency) + " vol 0.5 && { aplay -q -D default " + tone + " & sleep " + playerLead +
                  "; " + record + "; recorded=$?; wait; exit $recorded; }";
    }
    std::string output;
    const int status = station.RunClient(command, output);
    if (status != 0) {
        ADD_FAILURE() << "the peer tools failed (" << status << "): " << command << "\n" << output;
        return "";
    }
    return recording;
}

ChannelLevels PeerLoop::Levels(const std::string& wav, const std::string& effect) const {
    std::string output;
    std::ostringstream window;
    window << " trim " << SoundOnset(wav) + windowStart << " " << windowLength;
    const int status = station.RunClient("sox " + wav + " -n " + effect + window.str() + " stats", output);
    if (status != 0) {
        ADD_FAILURE() << "sox could not measure " << wav << ":\n" << output;
        return {};
    }
    return ParseRmsRow(output);
}
