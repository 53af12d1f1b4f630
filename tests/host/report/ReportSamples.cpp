/*
 * Makes the inputs that report tests feed in and takes apart the pages that come out. On the input
 * side it has sox write recordings, computes tones in memory and builds the update, prompt and
 * reply messages of a run on the device "Audio0". On the output side SvgsOf cuts the charts out of
 * a page as XML, Marks picks elements of a chart by tag and class, and Number reads a coordinate
 * from one of them. The functions share no state.
 */
#include "tests/host/report/ReportSamples.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/xmldef.h"

namespace reportsamples {

// WAV files hold 8-bit samples unsigned and wider ones signed, so the encoding follows from bits.
// This needs sox on the path. Its own messages are discarded, so the exception carries the whole
// command to allow a rerun by hand.
void Synthesize(const std::string& path, int channels, int bits, const std::string& synth) {
    std::string encoding = bits == 8 ? "unsigned" : "signed";
    std::string command = "sox -n -r 22050 -c " + std::to_string(channels) + " -b " + std::to_string(bits) + " -e " +
                          encoding + " '" + path + "' synth " + synth + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("sox failed: " + command);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Adds a second sine at twice the frequency, the second harmonic. The sample count is cut to a
// whole number, so a rate of 22050 over 0.5 seconds gives 11025. Nothing is clipped, so the two
// amplitudes should sum to at most 1 where full scale matters.
std::vector<double> Tone(double frequency, double amplitude, double harmonicAmplitude, int rate, double seconds) {
    std::vector<double> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        double t = static_cast<double>(n) / rate;
        samples[n] =
            amplitude * std::sin(2 * M_PI * frequency * t) + harmonicAmplitude * std::sin(2 * M_PI * 2 * frequency * t);
    }
    return samples;
}

XmlObject Update(const std::string& test, int percent, const std::string& caption) {
    XmlObject update;
    update.SetTag(xmldef::diagUpdate);
    update.SetAttribute(xmldef::device, "Audio0");
    update.SetAttribute(xmldef::test, test);
    update.SetAttribute(xmldef::percentComplete, percent);
    update.SetAttribute(xmldef::currentState, xmldef::running);
    update.SetAttribute(xmldef::loop, 1);
    update.SetAttribute(xmldef::OperationCaption, caption);
    return update;
}

XmlObject Prompt(const std::string& test, const std::string& message, const std::vector<std::string>& choices) {
    XmlObject prompt;
    prompt.SetTag(xmldef::diagPrompt);
    prompt.SetAttribute(xmldef::test, test);
    prompt.SetAttribute(xmldef::device, "Audio0");
    prompt.SetContent(message);
    for (const std::string& choice : choices) {
        XmlObject option;
        option.SetTag(xmldef::option);
        option.SetAttribute(xmldef::caption, choice);
        prompt.AddObject(option);
    }
    return prompt;
}

std::string Answer(int choice) {
    XmlObject reply;
    reply.SetTag("reply");
    reply.SetAttribute(xmldef::value, choice);
    return reply.GetXmlString();
}

}  // namespace reportsamples

namespace reportsamples {

// Each chart runs from "<svg" to the next "</svg>", whose 6 characters are included. Charts must
// not be nested, since an outer one would end at the inner one's closing tag.
std::vector<XmlObject> SvgsOf(const std::string& page) {
    std::vector<XmlObject> svgs;
    for (std::string::size_type at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
        std::string::size_type end = page.find("</svg>", at);
        if (end == std::string::npos) break;
        svgs.emplace_back(page.substr(at, end + 6 - at));
    }
    return svgs;
}

std::vector<XmlObject> Marks(const XmlObject& svg, const std::string& tag, const std::string& cssClass) {
    std::vector<XmlObject> marks;
    for (const XmlObject& child : svg.FindObjects(tag)) {
        // Spaces around both the list and the name make only whole class names match, so "bar" is
        // not found in "bar-label".
        std::string classes = " " + child.GetAttributeValue("class", "") + " ";
        if (classes.find(" " + cssClass + " ") != std::string::npos) marks.push_back(child);
    }
    return marks;
}

// An absent or empty attribute throws, so it cannot pass for a 0. Text after the number is
// ignored, so "12px" reads as 12.
double Number(const XmlObject& element, const std::string& attribute) {
    std::string text = element.GetAttributeValue(attribute, "");
    if (text.empty()) throw std::runtime_error("no attribute " + attribute + " in " + element.GetXmlString());
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace reportsamples
