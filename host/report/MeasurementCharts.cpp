/*
 * Turns the levels of a run's journal into SVG charts, one for each try that has readings. The
 * entry point at the end checks the plan's kind, gathers the readings of a try and hands them to
 * one of two drawing functions. Each of these first finds a reference level per channel (the
 * highest, or the primary), derives the limits from it, sizes the axis to hold both, and only then
 * draws limit lines, points and legend. Nothing is kept between calls.
 */
#include "host/report/MeasurementCharts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/report/HtmlText.h"
#include "host/report/SvgPlot.h"

namespace measurementcharts {
namespace {

using Reading = MeasurementPlan::Reading;
// Indexed by channel, 0 first; the legend takes its colours from the same entries, so the two must
// stay in step.
const char* const colours[] = {"#1f77b4", "#ff7f0e"};
constexpr const char* minimumColour = "#d62728";
constexpr const char* spreadColour = "#9467bd";
constexpr const char* failingColour = "#b00020";
const char failingLegend[] = "\u2715 beyond its limit";
constexpr double headroom = 8;  // dB above and below the drawn values

// In mono the channel number is ignored; in stereo everything but 0 reads as "R".
const char* ChannelName(int channel, bool stereo) { return !stereo ? "mono" : channel == 0 ? "L" : "R"; }

// The channels' entries (L and R named in stereo), and the failing points' when there is one.
std::vector<std::pair<std::string, std::string>> LegendOf(bool stereo, bool anyFailing) {
    std::vector<std::pair<std::string, std::string>> legend;
    if (stereo)
        legend = {{colours[0], "L (left)"}, {colours[1], "R (right)"}};
    else
        legend = {{colours[0], "mono"}};
    if (anyFailing) legend.emplace_back(failingColour, failingLegend);
    return legend;
}

void DrawReading(SvgPlot& plot, double x, const Reading& reading, bool failing, const std::string& cssClass,
                 const SvgPlot::Data& data, bool stereo) {
    std::string tip = reading.quantity + " " + ChannelName(reading.channel, stereo) + ": " + Fixed(reading.level, 2) +
                      " dB" + (failing ? " (beyond its limit)" : "");
    // The modulo keeps the index inside the two colours.
    const char* colour = colours[reading.channel % 2];
    if (failing)
        plot.FailingPoint(x, reading.level, cssClass, colour, failingColour, data, tip);
    else
        plot.Point(x, reading.level, cssClass, colour, data, tip);
}

// Joins the readings of the try's announcements in journal order, which the drawing functions rely
// on where a later reading replaces an earlier one.
std::vector<Reading> ReadingsOfTry(const RunJournal& journal, int tryNumber) {
    std::vector<Reading> readings;
    for (const RunJournal::Announcement& announcement : journal.Announcements())
        if (announcement.tryNumber == tryNumber)
            readings.insert(readings.end(), announcement.readings.begin(), announcement.readings.end());
    return readings;
}

// Whole tens of dB, with room around the values and the limits. A level far out (no signal
// reads -9999 dB; a caption may carry a number of hundreds of digits) widens the step instead
// of adding ticks, and one no axis can hold (infinite) is drawn at the edge.
SvgPlot::Axis LevelAxis(const std::vector<Reading>& readings, std::vector<double> limits) {
    constexpr int maxTicks = 15;
    for (const Reading& reading : readings) limits.push_back(reading.level);
    // An infinite level would give the axis an infinite end. Both callers pass the finite minimum
    // among the limits, so at least one value survives and the iterators below can be
    // dereferenced.
    limits.erase(std::remove_if(limits.begin(), limits.end(), [](double level) { return !std::isfinite(level); }),
                 limits.end());
    auto [low, high] = std::minmax_element(limits.begin(), limits.end());
    // Values from 60 to 80 give 52 and 88 with the headroom, so the axis runs from 50 to 90.
    double from = std::floor((*low - headroom) / 10) * 10;
    double to = std::ceil((*high + headroom) / 10) * 10;
    double step = to - from > 100 ? 20 : 10;
    // With levels of -9999 and 80 the axis runs from -10010 to 90. A step of 20 would mean 505
    // intervals, so it becomes 10100 / 15 / 10 = 67.3, rounded up to 68 tens: 680 dB.
    if ((to - from) / step > maxTicks) step = std::ceil((to - from) / maxTicks / 10) * 10;
    SvgPlot::Axis axis{from, to, "level (dB)", {}};
    // Ticks count up from the lower end, so with a widened step the last one can lie short of the
    // upper end.
    for (int tick = 0; from + tick * step <= to; ++tick) {
        double level = from + tick * step;
        axis.ticks.emplace_back(level, Fixed(level, 0));
    }
    return axis;
}

// The flag is the caller's verdict and covers falling short only: a secondary that is too loud is
// drawn as failing but passes false here.
SvgPlot::Data PointData(const Reading& reading, bool stereo, int tryNumber, bool belowLimit) {
    SvgPlot::Data data = {{"quantity", reading.quantity},
                          {"channel", ChannelName(reading.channel, stereo)},
                          {"level", Fixed(reading.level, 2)},
                          {"try", std::to_string(tryNumber)},
                          {"below-limit", belowLimit ? "1" : "0"}};
    // A frequency of 0 means broadband noise, so the attribute is left out.
    if (reading.frequency) data.insert(data.begin(), {"frequency", std::to_string(reading.frequency)});
    return data;
}

std::string FrequencyResponse(const RunJournal& journal, int tryNumber, const std::vector<Reading>& readings) {
    const MeasurementPlan& plan = journal.Plan();
    const std::vector<unsigned>& frequencies = plan.Frequencies();
    // The chart judges by these whole-number limits, with the fallback for a value that is no
    // plain number, and not by the bounds stored in each reading.
    int minimum = plan.Limit("minPowerdB", 60);
    int spread = plan.Limit("dynamicPower", 10);
    std::map<int, double> highest;
    // A channel's first level is compared with -1e9, because a fresh map entry would hold 0 and
    // beat a negative level. The right side is evaluated before the left one inserts the entry, so
    // count still sees the channel as new.
    for (const Reading& reading : readings)
        highest[reading.channel] =
            std::max(highest.count(reading.channel) ? highest[reading.channel] : -1e9, reading.level);
    // The limits go into the axis range too, so that their lines stay in view even when the levels
    // lie far from them.
    std::vector<double> limits = {static_cast<double>(minimum)};
    for (const auto& [channel, level] : highest) limits.push_back(level - spread);
    // Column i is centred on x = i, with half a column of room at both ends: four frequencies span
    // -0.5 to 3.5.
    SvgPlot::Axis x{-0.5, frequencies.size() - 0.5, "frequency", {}};
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        x.ticks.emplace_back(i, std::to_string(frequencies[i]) + " Hz");
    SvgPlot plot("Levels of try " + std::to_string(tryNumber) + " against the limits", x, LevelAxis(readings, limits));
    plot.Level(minimum, x.from, x.to, "limit minimum", minimumColour, "minimum " + std::to_string(minimum) + " dB",
               {{"limit", "minPowerdB"}, {"level", std::to_string(minimum)}});
    for (const auto& [channel, level] : highest)
        plot.Level(level - spread, x.from, x.to, "limit spread", spreadColour,
                   std::string(ChannelName(channel, plan.Stereo())) + ": highest - " + std::to_string(spread) + " dB",
                   {{"limit", "dynamicPower"},
                    {"channel", ChannelName(channel, plan.Stereo())},
                    {"level", Fixed(level - spread, 2)}});
    bool anyFailing = false;
    std::vector<bool> measured(frequencies.size(), false);
    for (const Reading& reading : readings) {
        // For a frequency outside the plan, the index equals the list's size, and the check below
        // keeps it out of the vector.
        auto at = std::find(frequencies.begin(), frequencies.end(), reading.frequency) - frequencies.begin();
        if (at < static_cast<long>(measured.size())) measured[static_cast<std::size_t>(at)] = true;
        // Each level is held against the highest of the whole try, including later ones. With a
        // spread of 10, levels of 70 and then 85 mark the 70, since it lies below 75. A level
        // exactly on a limit passes.
        bool below = reading.level < minimum || reading.level < highest[reading.channel] - spread;
        anyFailing = anyFailing || below;
        // Left and right stand slightly apart, so that equal levels do not cover each other.
        double offset = plan.Stereo() ? (reading.channel == 0 ? -0.08 : 0.08) : 0;
        DrawReading(plot, at + offset, reading, below, below ? "level below-limit" : "level",
                    PointData(reading, plan.Stereo(), tryNumber, below), plan.Stereo());
    }
    // The test stops at the first level out of its limits; the tones after it were never played.
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        if (!measured[i])
            plot.ColumnNote(static_cast<double>(i), "not-measured", "not measured",
                            {{"frequency", std::to_string(frequencies[i])}});
    plot.Legend(LegendOf(plan.Stereo(), anyFailing));
    return plot.Text();
}

std::string HarmonicDistortion(const RunJournal& journal, int tryNumber, const std::vector<Reading>& readings) {
    const MeasurementPlan& plan = journal.Plan();
    int minimum = plan.Limit("minPowerdB", 60);
    int distance = plan.Limit("harmonicDistortion", 20);
    // Collected before drawing, since the axis and the secondary's limit both depend on it.
    std::map<int, double> primary;
    for (const Reading& reading : readings)
        if (reading.quantity == "Primary") primary[reading.channel] = reading.level;
    std::vector<double> limits = {static_cast<double>(minimum)};
    for (const auto& [channel, level] : primary) limits.push_back(level - distance);
    SvgPlot::Axis x{-0.5, 1.5, "", {{0, "primary 1000 Hz"}, {1, "secondary 2000 Hz"}}};
    SvgPlot plot("Levels of try " + std::to_string(tryNumber) + " against the limits", x, LevelAxis(readings, limits));
    // The minimum binds the primary alone, so its line spans only that column; its label is empty
    // because the legend names it.
    plot.Level(minimum, -0.4, 0.4, "limit minimum", minimumColour, "",
               {{"limit", "minPowerdB"}, {"level", std::to_string(minimum)}});
    // The secondary's ceiling for each channel: a primary of 80 with a distance of 20 puts the
    // line at 60, across the second column only.
    for (const auto& [channel, level] : primary)
        plot.Level(level - distance, 0.6, 1.4, "limit harmonic", spreadColour,
                   std::string(ChannelName(channel, plan.Stereo())) + ": primary - " + std::to_string(distance) + " dB",
                   {{"limit", "harmonicDistortion"},
                    {"channel", ChannelName(channel, plan.Stereo())},
                    {"level", Fixed(level - distance, 2)}});
    bool anyFailing = false;
    bool secondaryMeasured = false;
    for (const Reading& reading : readings) {
        bool isPrimary = reading.quantity == "Primary";
        secondaryMeasured = secondaryMeasured || !isPrimary;
        // The two columns fail in opposite directions: a primary by being too low, a secondary by
        // being too high.
        bool over = isPrimary ? reading.level < minimum : reading.level > primary[reading.channel] - distance;
        anyFailing = anyFailing || over;
        double offset = plan.Stereo() ? (reading.channel == 0 ? -0.08 : 0.08) : 0;
        DrawReading(plot, (isPrimary ? 0 : 1) + offset, reading, over, over ? "level beyond-limit" : "level",
                    PointData(reading, plan.Stereo(), tryNumber, isPrimary && over), plan.Stereo());
    }
    // The note appears only when no channel has a secondary in this try.
    if (!secondaryMeasured) plot.ColumnNote(1, "not-measured", "not measured", {{"frequency", "2000"}});
    std::vector<std::pair<std::string, std::string>> legend = {
        {minimumColour, "minimum " + std::to_string(minimum) + " dB"}};
    for (const auto& entry : LegendOf(plan.Stereo(), anyFailing)) legend.push_back(entry);
    plot.Legend(legend);
    return plot.Text();
}

}  // namespace

// Tries without readings are skipped, so a chart's position in the result need not match its try
// number; the chart's title carries that number.
std::vector<std::string> Charts(const RunJournal& journal) {
    std::vector<std::string> charts;
    MeasurementPlan::Kind kind = journal.Plan().GetKind();
    if (kind != MeasurementPlan::Kind::frequencyResponse && kind != MeasurementPlan::Kind::harmonicDistortion)
        return charts;
    for (int tryNumber = 1; tryNumber <= journal.CurrentTry(); ++tryNumber) {
        std::vector<Reading> readings = ReadingsOfTry(journal, tryNumber);
        if (readings.empty()) continue;
        charts.push_back(kind == MeasurementPlan::Kind::frequencyResponse
                             ? FrequencyResponse(journal, tryNumber, readings)
                             : HarmonicDistortion(journal, tryNumber, readings));
    }
    return charts;
}

}  // namespace measurementcharts
