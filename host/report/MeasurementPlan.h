#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the host knows about the measurements a test announces in its operation captions:
// which levels a caption carries, which caption opens a new try, the limits the levels are
// judged against (the parameters sent, else the catalog's defaults), and the tone each
// recording of a try was made with. Tests it has no table for announce nothing it reads.
class MeasurementPlan {
public:
    enum class Kind {
        none,
        frequencyResponse,
        harmonicDistortion,
        volumeLoopback,
        internalLoopback,
        micNoise,
        muteCheck,
        fidelityCrosstalk
    };

    struct Reading {
        // What was measured: "1000 Hz" for a frequency, "Primary" or "Secondary", "volume 25%",
        // "tone" or "leak", "noise", "muted" or "live", "left output" or "right output".
        std::string quantity;
        // 0 left (or mono), 1 right.
        int channel = 0;
        double level = 0;
        // The tone the level was measured at, in Hz; 0 for broadband noise.
        unsigned frequency = 0;
        // The bounds the test held this level against at the moment it measured it: the
        // parameters' values, and what the levels before it in the try made of them. A bound
        // the level was not held against, or one from a value the host cannot evaluate (an
        // expression), is absent.
        std::optional<double> minimum;
        std::optional<double> maximum;
        // The component's own measure: ten times the decimal logarithm of the tone's power in
        // its recording's sample units.
        static constexpr const char* unit = "dB";
    };
    struct Caption {
        bool startsTry = false;
        std::vector<Reading> readings;
    };

    // `parameters`: the run's effective parameter values by name.
    MeasurementPlan(const std::string& test, const std::map<std::string, std::string>& parameters);

    Kind GetKind() const { return kind; }
    bool Stereo() const { return stereo; }
    // Whether the test sets its progress after each measurement caption.
    bool StepsProgressAfterCaption() const {
        return kind == Kind::harmonicDistortion || kind == Kind::volumeLoopback || kind == Kind::internalLoopback;
    }
    // A caption that is not one of the test's measurement captions reads as no readings.
    Caption Read(const std::string& caption);
    // The tone the `number`th recording (from 1) of a try was made with; nothing when the
    // test plays no tone of its own for it.
    std::optional<unsigned> ToneOfRecording(int number) const;
    // The frequencies the frequency response test plays, in order.
    const std::vector<unsigned>& Frequencies() const { return frequencies; }
    // A limit by its parameter name; `fallback` when the value is no plain number.
    int Limit(const std::string& name, int fallback) const;

private:
    Caption ReadFrequencyResponse(const std::string& caption);
    Caption ReadHarmonicDistortion(const std::string& caption);
    Caption ReadVolumeLoopback(const std::string& caption);
    Caption ReadInternalLoopback(const std::string& caption);
    Caption ReadMicNoise(const std::string& caption) const;
    Caption ReadMuteCheck(const std::string& caption) const;
    Caption ReadFidelityCrosstalk(const std::string& caption);
    // The value of a limit parameter; nothing when it is no plain number.
    std::optional<double> Bound(const std::string& name) const;

    std::string test;
    std::map<std::string, std::string> parameters;
    Kind kind = Kind::none;
    bool stereo = false;
    std::vector<unsigned> frequencies;
    std::string primaryWord;
    // What the earlier captions of the current try showed: the number of measuring steps and
    // whether the last one broke its bounds (which ends the try), and the levels a later
    // step's bounds follow from (per channel).
    int stepsThisTry = 0;
    bool lastBroke = false;
    double previous[2] = {0, 0};
    std::optional<double> primary[2];
};
