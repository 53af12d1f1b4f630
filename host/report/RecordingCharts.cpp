#include "host/report/RecordingCharts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/report/HtmlText.h"
#include "host/report/Spectrum.h"
#include "host/report/SvgPlot.h"

namespace recordingcharts {
namespace {

constexpr std::size_t columns = 520;  // about one per pixel of the plot area
constexpr double spectrumBottom = -120;
const char* const channelColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"};

constexpr const char* glitchColour = "#d62728";

const char* Colour(std::size_t channel) { return channelColours[channel % 4]; }

std::string ChannelName(std::size_t channel, std::size_t count) {
    if (count == 1) return "mono";
    if (count == 2) return channel == 0 ? "L" : "R";
    return "channel " + std::to_string(channel + 1);
}

// The lowest and highest sample of each column, joined into one zigzag line.
std::vector<std::pair<double, double>> Envelope(const std::vector<double>& samples, double rate) {
    std::vector<std::pair<double, double>> points;
    std::size_t perColumn = std::max<std::size_t>(1, samples.size() / columns);
    for (std::size_t start = 0; start < samples.size(); start += perColumn) {
        auto first = samples.begin() + static_cast<long>(start);
        auto last = samples.begin() + static_cast<long>(std::min(samples.size(), start + perColumn));
        auto [low, high] = std::minmax_element(first, last);
        double milliseconds = 1000.0 * static_cast<double>(start) / rate;
        points.emplace_back(milliseconds, *low);
        if (perColumn > 1) points.emplace_back(milliseconds, *high);
    }
    return points;
}

// The highest level of each column, so that a narrow tone stays visible.
std::vector<std::pair<double, double>> Peaks(const Spectrum& spectrum) {
    std::vector<std::pair<double, double>> points;
    const std::vector<double>& levels = spectrum.Levels();
    std::size_t perColumn = std::max<std::size_t>(1, levels.size() / columns);
    for (std::size_t start = 0; start < levels.size(); start += perColumn) {
        std::size_t end = std::min(levels.size(), start + perColumn);
        std::size_t best = start;
        for (std::size_t k = start; k < end; ++k)
            if (levels[k] > levels[best]) best = k;
        points.emplace_back(static_cast<double>(best) * spectrum.BinWidth(), levels[best]);
    }
    return points;
}

SvgPlot::Axis FrequencyAxis() {
    SvgPlot::Axis axis{0, topFrequency, "frequency (Hz)", {}};
    for (double hz : {0.0, 2000.0, 4000.0, 6000.0, 8000.0, 10000.0, topFrequency})
        axis.ticks.emplace_back(hz, Fixed(hz, 0));
    return axis;
}

void MarkTone(SvgPlot& plot, unsigned tone) {
    plot.Marker(tone, "tone", "#2ca02c", "tone " + std::to_string(tone) + " Hz", {{"frequency", std::to_string(tone)}});
    unsigned harmonic = 2 * tone;
    if (harmonic <= topFrequency)
        plot.Marker(harmonic, "harmonic", "#9467bd", "2nd harmonic " + std::to_string(harmonic) + " Hz",
                    {{"frequency", std::to_string(harmonic)}});
}

// The smallest of a few round full-scale fractions that holds every sample shown, so that a
// quiet recording fills its lane instead of a hair's width of it.
double AmplitudeScale(const std::vector<std::vector<double>>& channels) {
    double peak = 0;
    for (const std::vector<double>& channel : channels)
        for (double sample : channel) peak = std::max(peak, std::abs(sample));
    for (double scale : {0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5})
        if (peak <= scale) return scale;
    return 1.0;
}

// Each channel gets a lane of its own (the first on top), two scales high, so that neither
// hides the other; one channel has the whole plot.
double LaneCentre(std::size_t channel, std::size_t lanes, double scale) {
    return scale * static_cast<double>(lanes - 1) - 2 * scale * static_cast<double>(channel);
}

SvgPlot::Axis LaneAxis(double scale, std::size_t lanes) {
    double top = LaneCentre(0, lanes, scale) + scale;
    double bottom = LaneCentre(lanes - 1, lanes, scale) - scale;
    SvgPlot::Axis axis{bottom, top, lanes > 1 ? "sample (full scale), per lane" : "sample (full scale)", {}};
    int digits = scale < 1 ? 2 : 1;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        double centre = LaneCentre(lane, lanes, scale);
        // Where two lanes meet, the upper one's bottom names the line.
        if (lane == 0) axis.ticks.emplace_back(centre + scale, "+" + Fixed(scale, digits));
        axis.ticks.emplace_back(centre, lanes > 1 ? ChannelName(lane, lanes) + " 0" : "0");
        axis.ticks.emplace_back(centre - scale, (lane + 1 < lanes ? "\u00b1" : "-") + Fixed(scale, digits));
    }
    return axis;
}

}  // namespace

std::string Waveform(const RecordedWave& wave, const std::string& title, double milliseconds,
                     const std::vector<std::pair<double, std::string>>& marks) {
    double rate = wave.SampleRate();
    double whole = 1000.0 * static_cast<double>(wave.FrameCount()) / rate;
    double shown = milliseconds > 0 ? std::min(milliseconds, whole) : whole;
    std::size_t frames = static_cast<std::size_t>(shown * rate / 1000.0);
    std::vector<std::vector<double>> starts;
    for (std::size_t c = 0; c < wave.ChannelCount(); ++c) {
        const std::vector<double>& channel = wave.Channel(c);
        starts.emplace_back(channel.begin(), channel.begin() + static_cast<long>(std::min(frames, channel.size())));
    }
    double scale = AmplitudeScale(starts);
    std::size_t lanes = std::max<std::size_t>(1, starts.size());
    SvgPlot plot(title, {0, std::max(shown, 1.0), "time (ms)", {}}, LaneAxis(scale, lanes), 720, 220);
    std::vector<std::pair<std::string, std::string>> legend;
    for (std::size_t c = 0; c < starts.size(); ++c) {
        std::string name = ChannelName(c, starts.size());
        std::vector<std::pair<double, double>> points = Envelope(starts[c], rate);
        double centre = LaneCentre(c, lanes, scale);
        for (auto& point : points) point.second += centre;
        plot.Polyline(points, milliseconds > 0 ? "waveform-start" : "waveform", Colour(c),
                      {{"channel", name}, {"scale", Fixed(scale, 3)}, {"lane-centre", Fixed(centre, 3)}});
        legend.emplace_back(Colour(c), starts.size() == 2 ? name + (c == 0 ? " (upper lane)" : " (lower lane)") : name);
    }
    for (const auto& [seconds, label] : marks)
        if (seconds * 1000.0 <= shown)
            plot.Marker(seconds * 1000.0, "glitch", glitchColour, label, {{"seconds", Fixed(seconds, 4)}});
    if (!marks.empty()) legend.emplace_back(glitchColour, "glitch (analysis)");
    plot.Legend(legend);
    return plot.Text();
}

std::string SpectrumChart(const RecordedWave& wave, std::optional<unsigned> tone, const std::string& title) {
    SvgPlot::Axis levels{spectrumBottom, 0, "level (dB full scale)", {}};
    for (double level = spectrumBottom; level <= 0; level += 20) levels.ticks.emplace_back(level, Fixed(level, 0));
    SvgPlot plot(title, FrequencyAxis(), levels, 720, 260);
    std::vector<std::pair<std::string, std::string>> legend;
    for (std::size_t c = 0; c < wave.ChannelCount(); ++c) {
        Spectrum spectrum(wave.Channel(c), wave.SampleRate());
        std::string name = ChannelName(c, wave.ChannelCount());
        double peak = spectrum.PeakFrequency(1, topFrequency);
        plot.Polyline(Peaks(spectrum), "spectrum", Colour(c), {{"channel", name}, {"peak-frequency", Fixed(peak, 1)}});
        legend.emplace_back(Colour(c), name + ": peak " + Fixed(peak, 0) + " Hz");
    }
    if (tone) MarkTone(plot, *tone);
    plot.Legend(legend);
    return plot.Text();
}

// The tests take a tone's level as the magnitude of a plain transform of the 8-bit samples,
// so one 8-bit step over N frames is their 0 dB: a sine of amplitude a (of full scale) reads
// 20 log10(a x 128 x N / 2) dB there and 20 log10(a) dB full scale here.
std::string TestScaleNote(const RecordedWave& wave) {
    double frames = static_cast<double>(wave.FrameCount());
    if (frames <= 0) return "";
    double offset = 20 * std::log10(64.0 * frames);
    return "The tests' level in dB is a tone's peak here in dB full scale + " + Fixed(offset, 1) +
           " dB (20 log10(64 x " + Fixed(frames, 0) +
           " frames): their 0 dB is one 8-bit step over the whole recording).";
}

}  // namespace recordingcharts
