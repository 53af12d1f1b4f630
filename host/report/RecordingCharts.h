#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/report/RecordedWave.h"

// The pictures of one recording: its waveform, and its magnitude spectrum from 0 to 11025 Hz
// in dB with the tone the test played and that tone's second harmonic marked.
namespace recordingcharts {

// Peak frequencies beyond this are not looked for (the spectrum is drawn up to here).
constexpr double topFrequency = 11025;

// An SVG of every channel's samples against time, drawn as its envelope per pixel column,
// each channel in a lane of its own and the amplitude axis fitted to the loudest sample shown;
// `milliseconds` above 0 draws only the recording's start, that long, sample by sample.
// `marks`: moments to mark with a vertical line, in seconds from the start, with their labels
// (the glitches the analysis found).
std::string Waveform(const RecordedWave& wave, const std::string& title, double milliseconds = 0,
                     const std::vector<std::pair<double, std::string>>& marks = {});
// An SVG of every channel's spectrum; `tone` empty: nothing is marked but the peak.
std::string SpectrumChart(const RecordedWave& wave, std::optional<unsigned> tone, const std::string& title);
// One line relating the tests' own dB scale to the spectrum's dB full scale for this recording.
std::string TestScaleNote(const RecordedWave& wave);

}  // namespace recordingcharts
