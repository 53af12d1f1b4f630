#include "host/ReadableDetail.h"

#include <regex>

namespace {

const char lineBreak[] = "<br>";
// What the component's level routines answer for a recording with no signal in it.
const char* const silentLevels[] = {"-99.00", "-9999.00"};

std::string Trimmed(std::string text) {
    const char* edges = " ,";
    text.erase(0, text.find_first_not_of(edges));
    std::string::size_type last = text.find_last_not_of(edges);
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::vector<std::string> SplitAtBreaks(const std::string& detail) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type at = detail.find(lineBreak, start);
        std::string line = Trimmed(detail.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (!line.empty()) lines.push_back(line);
        if (at == std::string::npos) return lines;
        start = at + sizeof lineBreak - 1;
    }
}

bool IsSilence(const std::string& level) {
    for (const char* silent : silentLevels)
        if (level == silent) return true;
    return false;
}

// The frequency response test lists its levels as it announced them, "dB: 92.39 ..  81.63 ..",
// one group (left, right in stereo) per tone in the order it plays them.
bool IsLevelList(const std::string& line, const MeasurementPlan& plan) {
    return plan.GetKind() == MeasurementPlan::Kind::frequencyResponse && line.find("dB:") != std::string::npos &&
           line.find("..") != std::string::npos;
}

std::string NameOfLevel(std::size_t index, const MeasurementPlan& plan) {
    std::size_t perGroup = plan.Stereo() ? 2 : 1;
    const std::vector<unsigned>& frequencies = plan.Frequencies();
    if (index / perGroup >= frequencies.size()) return "";
    std::string name = std::to_string(frequencies[index / perGroup]) + " Hz";
    if (plan.Stereo()) name += index % perGroup == 0 ? " L" : " R";
    return name;
}

// Each level of the line with what the host knows of it after it: its frequency and whether
// it is silence.
std::string Annotated(const std::string& line, const MeasurementPlan& plan) {
    static const std::regex level(R"((^|[^\d.])(-?\d+\.\d\d)(?!\d))");
    bool named = IsLevelList(line, plan);
    std::string result;
    std::size_t index = 0;
    std::string::const_iterator copied = line.begin();
    for (std::sregex_iterator it(line.begin(), line.end(), level), end; it != end; ++it, ++index) {
        const std::smatch& match = *it;
        result.append(copied, match[2].second);
        copied = match[2].second;
        std::string note = named ? NameOfLevel(index, plan) : "";
        if (IsSilence(match[2].str())) note += note.empty() ? "no signal" : ", no signal";
        if (!note.empty()) result += " (" + note + ")";
    }
    result.append(copied, line.end());
    return result;
}

}  // namespace

std::vector<std::string> ReadableDetail(const std::string& detail, const MeasurementPlan& plan) {
    std::vector<std::string> lines =
        detail.find(lineBreak) == std::string::npos ? std::vector<std::string>{detail} : SplitAtBreaks(detail);
    for (std::string& line : lines) line = Annotated(line, plan);
    return lines;
}

std::string ReadableLevels(const std::string& line, const MeasurementPlan& plan) { return Annotated(line, plan); }
