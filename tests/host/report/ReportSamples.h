#pragma once
#include <string>
#include <vector>

#include "common/XmlObject.h"

// Material the report's tests feed it: WAV files made by sox, samples made by formula, and
// the events a test run sends, as the component writes them.
namespace reportsamples {

// Runs `sox -n -r RATE -c CHANNELS -b BITS -e ENCODING PATH synth SECONDS EFFECT...`;
// raises std::runtime_error when sox fails.
void Synthesize(const std::string& path, int channels, int bits, const std::string& synth);
// The whole content of `path`, as bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// The same, for a file of text (a report, a log).
inline std::string ReadText(const std::string& path) { return ReadBytes(path); }
void WriteBytes(const std::string& path, const std::string& bytes);
// `seconds` of `amplitude` * sin(2 pi f t) at `rate`, plus the same of the second harmonic.
std::vector<double> Tone(double frequency, double amplitude, double harmonicAmplitude, int rate, double seconds);
// A progress event of `test` on Audio0 at `percent` with that operation caption.
XmlObject Update(const std::string& test, int percent, const std::string& caption);
// A button prompt of `test` with its choices.
XmlObject Prompt(const std::string& test, const std::string& message, const std::vector<std::string>& choices);
std::string Answer(int choice);

}  // namespace reportsamples

namespace reportsamples {

// Every inline <svg> element of a page, parsed.
std::vector<XmlObject> SvgsOf(const std::string& page);
// The children of `svg` tagged `tag` whose class list holds `cssClass`.
std::vector<XmlObject> Marks(const XmlObject& svg, const std::string& tag, const std::string& cssClass);
double Number(const XmlObject& element, const std::string& attribute);

}  // namespace reportsamples
