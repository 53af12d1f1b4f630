#include "host/report/MeasurementPlan.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

// The loopback tests' tones, as their reference files hold them.
const unsigned allFrequencies[] = {500, 1000, 2500, 5000, 10000};
// A run takes four neighbouring entries of the five above, so it can only start at index 0 or 1.
constexpr unsigned tonesPerRun = 4;
constexpr unsigned commonTone = 1000;
constexpr unsigned internalLoopbackTone = 940;

// The levels a caption writes with two decimals ("-99.00", "72.31").
std::vector<double> LevelsIn(const std::string& text) {
    // The lookahead refuses a third decimal, so "1.234" gives nothing, and whole numbers such as a
    // frequency are passed over.
    static const std::regex level(R"((-?\d+\.\d\d)(?!\d))");
    std::vector<double> levels;
    for (std::sregex_iterator it(text.begin(), text.end(), level), end; it != end; ++it)
        levels.push_back(std::strtod((*it)[1].str().c_str(), nullptr));
    return levels;
}

std::string Value(const std::map<std::string, std::string>& parameters, const std::string& name) {
    auto found = parameters.find(name);
    return found == parameters.end() ? "" : found->second;
}

}  // namespace

MeasurementPlan::MeasurementPlan(const std::string& test, const std::map<std::string, std::string>& parameters)
    : test(test), parameters(parameters) {
    stereo = Value(parameters, "TestRecordingFormat") == "SelectStereo";
    if (test == "frequencyResponseTest") {
        kind = Kind::frequencyResponse;
        unsigned first = Value(parameters, "extFreq") == "0" ? 0 : 1;
        frequencies.assign(allFrequencies + first, allFrequencies + first + tonesPerRun);
    } else if (test == "harmonicDistortionTest") {
        kind = Kind::harmonicDistortion;
    } else if (test == "volumeLoopbackToMicTest") {
        kind = Kind::volumeLoopback;
    } else if (test == "internalLoopbackToLineTest") {
        kind = Kind::internalLoopback;
    } else if (test == "micNoiseTest") {
        kind = Kind::micNoise;
    } else if (test == "headphoneMuteLineTest" || test == "lineMuteSpeakerTest") {
        kind = Kind::muteCheck;
    } else if (test == "fidelityCrosstalkTest") {
        kind = Kind::fidelityCrosstalk;
        stereo = true;  // it always records both channels
    }
}

MeasurementPlan::Caption MeasurementPlan::Read(const std::string& caption) {
    switch (kind) {
        case Kind::frequencyResponse: return ReadFrequencyResponse(caption);
        case Kind::harmonicDistortion: return ReadHarmonicDistortion(caption);
        case Kind::volumeLoopback: return ReadVolumeLoopback(caption);
        case Kind::internalLoopback: return ReadInternalLoopback(caption);
        case Kind::micNoise: return ReadMicNoise(caption);
        case Kind::muteCheck: return ReadMuteCheck(caption);
        case Kind::fidelityCrosstalk: return ReadFidelityCrosstalk(caption);
        case Kind::none: break;
    }
    return {};
}

// "dB: 80.00 ..  72.00 ..  " grows by one group per frequency and starts again with each try.
// Every new level must keep the lowest of the try at or above minPowerdB and the spread of
// the try within dynamicPower: its window follows from the levels before it.
MeasurementPlan::Caption MeasurementPlan::ReadFrequencyResponse(const std::string& caption) {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    std::size_t perGroup = stereo ? 2 : 1;
    if (levels.empty() || levels.size() % perGroup != 0) return read;
    std::size_t groups = levels.size() / perGroup;
    if (groups > frequencies.size()) return read;
    read.startsTry = groups == 1;
    unsigned frequency = frequencies[groups - 1];
    std::optional<double> minPower = Bound("minPowerdB");
    std::optional<double> spread = Bound("dynamicPower");
    for (std::size_t channel = 0; channel < perGroup; ++channel) {
        Reading reading{std::to_string(frequency) + " Hz",
                        static_cast<int>(channel),
                        levels[(groups - 1) * perGroup + channel],
                        frequency,
                        minPower,
                        std::nullopt};
        for (std::size_t group = 0; spread && group + 1 < groups; ++group) {
            double earlier = levels[group * perGroup + channel];
            reading.minimum = std::max(reading.minimum.value_or(earlier - *spread), earlier - *spread);
            reading.maximum = std::min(reading.maximum.value_or(earlier + *spread), earlier + *spread);
        }
        read.readings.push_back(reading);
    }
    return read;
}

// "Primary dB((L)eft): 80.00[, dB((R)ight): 79.00]", then the same for "Secondary". Every
// try opens with the primary; its word is taken from the first caption, so that a
// translated caption reads too. The secondary must lie harmonicDistortion below its primary.
MeasurementPlan::Caption MeasurementPlan::ReadHarmonicDistortion(const std::string& caption) {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    if (levels.empty() || levels.size() > 2) return read;
    std::string word = caption.substr(0, caption.find(' '));
    if (primaryWord.empty()) primaryWord = word;
    read.startsTry = word == primaryWord;
    std::string quantity = read.startsTry ? "Primary" : "Secondary";
    std::optional<double> distortion = Bound("harmonicDistortion");
    for (std::size_t channel = 0; channel < levels.size(); ++channel) {
        Reading reading{quantity, static_cast<int>(channel), levels[channel], commonTone, std::nullopt, std::nullopt};
        if (read.startsTry) {
            reading.minimum = Bound("minPowerdB");
            primary[channel] = levels[channel];
        } else {
            reading.frequency = 2 * commonTone;
            if (distortion && primary[channel]) reading.maximum = *primary[channel] - *distortion;
        }
        read.readings.push_back(reading);
    }
    return read;
}

// "dB((L)eft): 70.90[, dB((R)ight): 70.20]" at each of three volume steps. The first must reach
// minPowerdB, each later one the whole dB of the one before; a level short of it ends the try.
MeasurementPlan::Caption MeasurementPlan::ReadVolumeLoopback(const std::string& caption) {
    static const char* const steps[] = {"volume 25%", "volume 50%", "volume 75%"};
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    if (levels.empty() || levels.size() > 2) return read;
    read.startsTry = stepsThisTry == 0 || lastBroke || stepsThisTry >= 3;
    if (read.startsTry) stepsThisTry = 0;
    lastBroke = false;
    for (std::size_t channel = 0; channel < levels.size(); ++channel) {
        std::optional<double> minimum = stepsThisTry == 0 ? Bound("minPowerdB") : std::trunc(previous[channel]);
        if (minimum && levels[channel] < *minimum) lastBroke = true;
        previous[channel] = levels[channel];
        read.readings.push_back(
            {steps[stepsThisTry], static_cast<int>(channel), levels[channel], commonTone, minimum, std::nullopt});
    }
    ++stepsThisTry;
    return read;
}

// "dB: 72.31  NoiseLevel: 2": the tone from the looped-back input within minPowerdB to
// maxPowerdB (a level at maxPowerdB fails), then with noiseTest the other input, which may
// carry no more than noiseLevel.
MeasurementPlan::Caption MeasurementPlan::ReadInternalLoopback(const std::string& caption) {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    if (levels.size() != 1) return read;
    int runs = Value(parameters, "noiseTest") == "1" ? 2 : 1;
    read.startsTry = stepsThisTry == 0 || lastBroke || stepsThisTry >= runs;
    if (read.startsTry) stepsThisTry = 0;
    Reading reading{"tone", 0, levels[0], internalLoopbackTone, std::nullopt, std::nullopt};
    if (stepsThisTry == 0) {
        reading.minimum = Bound("minPowerdB");
        reading.maximum = Bound("maxPowerdB");
        lastBroke = (reading.minimum && reading.level < *reading.minimum) ||
                    (reading.maximum && reading.level >= *reading.maximum);
    } else {
        reading.quantity = "leak";
        reading.maximum = Bound("noiseLevel");
        lastBroke = reading.maximum && reading.level > *reading.maximum;
    }
    read.readings.push_back(reading);
    ++stepsThisTry;
    return read;
}

// "dB: measured 52.10, expected 55.00, LineNoise: 0 dB": broadband noise, the bound as the
// component evaluated it.
MeasurementPlan::Caption MeasurementPlan::ReadMicNoise(const std::string& caption) const {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    if (levels.empty() || caption.find("measured") == std::string::npos) return read;
    read.startsTry = true;
    std::optional<double> minimum = levels.size() > 1 ? std::optional<double>(levels[1]) : Bound("minPowerdB");
    read.readings.push_back({"noise", 0, levels[0], 0, minimum, std::nullopt});
    return read;
}

// "dB: measured 59.99, expected < 60" while the jack (or line-out) is occupied, then "... > 60"
// once it is freed; in stereo "measured (L)59.99 (R)58.00". The muted level must stay below
// the bound, the live one reach it. Each try opens with the muted check.
MeasurementPlan::Caption MeasurementPlan::ReadMuteCheck(const std::string& caption) const {
    static const std::regex expected(R"(, expected ([<>]) (-?\d+)\s*$)");
    Caption read;
    std::smatch match;
    if (!std::regex_search(caption, match, expected)) return read;
    std::vector<double> levels = LevelsIn(caption.substr(0, static_cast<std::size_t>(match.position(0))));
    if (levels.empty() || levels.size() > 2) return read;
    bool muted = match[1] == "<";
    double bound = std::strtod(match[2].str().c_str(), nullptr);
    read.startsTry = muted;
    for (std::size_t channel = 0; channel < levels.size(); ++channel) {
        Reading reading{muted ? "muted" : "live",
                        static_cast<int>(channel),
                        levels[channel],
                        commonTone,
                        std::nullopt,
                        std::nullopt};
        (muted ? reading.maximum : reading.minimum) = bound;
        read.readings.push_back(reading);
    }
    return read;
}

// "left signal dB: (L)70.00 (R)75.00" with the left output open, then "right signal ..." with
// the right one: the channel opposite the open side must reach minPowerdB. The balance of
// those two and each recording's channel difference are judged after both, from these levels.
MeasurementPlan::Caption MeasurementPlan::ReadFidelityCrosstalk(const std::string& caption) {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    if (levels.size() != 2) return read;
    bool leftOpen = caption.rfind("left", 0) == 0;
    if (!leftOpen && caption.rfind("right", 0) != 0) return read;
    read.startsTry = leftOpen;
    for (int channel = 0; channel < 2; ++channel) {
        Reading reading{leftOpen ? "left output" : "right output",
                        channel,
                        levels[static_cast<std::size_t>(channel)],
                        commonTone,
                        std::nullopt,
                        std::nullopt};
        if (channel == (leftOpen ? 1 : 0)) reading.minimum = Bound("minPowerdB");
        read.readings.push_back(reading);
    }
    return read;
}

std::optional<double> MeasurementPlan::Bound(const std::string& name) const {
    std::string text = Value(parameters, name);
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || text.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return value;
}

std::optional<unsigned> MeasurementPlan::ToneOfRecording(int number) const {
    if (kind == Kind::frequencyResponse) {
        // Recordings count from 1, so number 1 maps to index 0.
        if (number < 1 || number > static_cast<int>(frequencies.size())) return std::nullopt;
        return frequencies[static_cast<std::size_t>(number - 1)];
    }
    if (test == "internalLoopbackToLineTest") return internalLoopbackTone;
    // The microphone's own noise and the operator's voice have no tone to mark.
    if (test == "micNoiseTest" || test == "waveRecordTest") return std::nullopt;
    return commonTone;
}

int MeasurementPlan::Limit(const std::string& name, int fallback) const {
    std::string text = Value(parameters, name);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // Empty text has to be tested apart, because there `end` already points at the terminator. "12
    // dB" stops at the blank and gives the fallback.
    if (text.empty() || *end != '\0' || errno != 0) return fallback;
    return static_cast<int>(value);
}
