#include "tests/server/PeerLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/harness/server/SoundServerStation.h"

namespace {

// The client's stream needs a moment to be linked into the loop before the recording starts.
constexpr const char* playerLead = "0.2";

// The "RMS lev dB" row of `sox ... stats`: overall, left, right.
ChannelLevels ParseRmsRow(const std::string& statistics) {
    std::istringstream lines(statistics);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("RMS lev dB", 0) != 0) continue;
        std::istringstream row(line.substr(10));
        std::string overall, left, right;
        row >> overall >> left >> right;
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
    const std::string record = "arecord -q -D default -f S16_LE -c 2 -r " + std::to_string(rate) + " -d 1 " + recording;
    std::string command = record;
    if (frequency > 0) {
        const std::string tone = directory.Path() + "/tone-" + number + ".wav";
        command = "sox -q -n -r " + std::to_string(rate) + " -c 2 -b 16 " + tone + " synth 1.5 sine " +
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
    const int status = station.RunClient("sox " + wav + " -n " + effect + " trim 0.2 0.6 stats", output);
    if (status != 0) {
        ADD_FAILURE() << "sox could not measure " << wav << ":\n" << output;
        return {};
    }
    return ParseRmsRow(output);
}
