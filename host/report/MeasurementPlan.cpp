/*
 * Reads levels per channel out of the captions a test shows, tells which caption opens a new try,
 * and answers which tone a recording was made with. The constructor settles the kind of test once,
 * and both caption reading and tone lookup branch on it. A frequency response caption is read on
 * its own, but harmonic distortion reading remembers the first word it met, so captions must be
 * passed in the order they came. A caption that does not fit gives no readings instead of an
 * error.
 */
#include "host/report/MeasurementPlan.h"

#include <cerrno>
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
        // "0" selects 500 to 5000 Hz; any other value, or none, selects 1000 to 10000 Hz.
        unsigned first = Value(parameters, "extFreq") == "0" ? 0 : 1;
        frequencies.assign(allFrequencies + first, allFrequencies + first + tonesPerRun);
    } else if (test == "harmonicDistortionTest") {
        kind = Kind::harmonicDistortion;
    }
}

MeasurementPlan::Caption MeasurementPlan::Read(const std::string& caption) {
    if (kind == Kind::frequencyResponse) return ReadFrequencyResponse(caption);
    if (kind == Kind::harmonicDistortion) return ReadHarmonicDistortion(caption);
    return {};
}

// "dB: 80.00 ..  72.00 ..  " grows by one group per frequency and starts again with each try.
MeasurementPlan::Caption MeasurementPlan::ReadFrequencyResponse(const std::string& caption) const {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    std::size_t perGroup = stereo ? 2 : 1;
    // In stereo an odd count means a group lacks a channel, so nothing is read.
    if (levels.empty() || levels.size() % perGroup != 0) return read;
    std::size_t groups = levels.size() / perGroup;
    if (groups > frequencies.size()) return read;
    read.startsTry = groups == 1;
    // Only the newest group is reported. With stereo and 500 Hz first, four levels make two
    // groups, so the reading is 1000 Hz with levels[2] and levels[3].
    unsigned frequency = frequencies[groups - 1];
    for (std::size_t channel = 0; channel < perGroup; ++channel)
        read.readings.push_back({std::to_string(frequency) + " Hz", static_cast<int>(channel),
                                 levels[(groups - 1) * perGroup + channel], frequency});
    return read;
}

// "Primary dB((L)eft): 80.00[, dB((R)ight): 79.00]", then the same for "Secondary". Every
// try opens with the primary; its word is taken from the first caption, so that a
// translated caption reads too.
MeasurementPlan::Caption MeasurementPlan::ReadHarmonicDistortion(const std::string& caption) {
    Caption read;
    std::vector<double> levels = LevelsIn(caption);
    if (levels.empty() || levels.size() > 2) return read;
    std::string word = caption.substr(0, caption.find(' '));
    // Set only after the level check above, so a caption without levels cannot become the primary
    // word.
    if (primaryWord.empty()) primaryWord = word;
    read.startsTry = word == primaryWord;
    std::string quantity = read.startsTry ? "Primary" : "Secondary";
    for (std::size_t channel = 0; channel < levels.size(); ++channel)
        read.readings.push_back({quantity, static_cast<int>(channel), levels[channel], 0});
    return read;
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
