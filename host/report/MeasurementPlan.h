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
    enum class Kind { none, frequencyResponse, harmonicDistortion };

    struct Reading {
        // What was measured: "1000 Hz" for a frequency, "Primary" or "Secondary".
        std::string quantity;
        // 0 left (or mono), 1 right.
        int channel = 0;
        double level = 0;
        // For a frequency response reading, its frequency in Hz; else 0.
        unsigned frequency = 0;
    };
    struct Caption {
        bool startsTry = false;
        std::vector<Reading> readings;
    };

    // `parameters`: the run's effective parameter values by name.
    MeasurementPlan(const std::string& test, const std::map<std::string, std::string>& parameters);

    Kind GetKind() const { return kind; }
    bool Stereo() const { return stereo; }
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
    Caption ReadFrequencyResponse(const std::string& caption) const;
    Caption ReadHarmonicDistortion(const std::string& caption);

    std::string test;
    std::map<std::string, std::string> parameters;
    Kind kind = Kind::none;
    bool stereo = false;
    std::vector<unsigned> frequencies;
    std::string primaryWord;
};
