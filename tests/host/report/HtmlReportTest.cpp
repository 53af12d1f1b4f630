// The report's page: what each run shows, the charts checked from their SVG, and that the
// page needs nothing from anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/xmldef.h"
#include "host/report/HtmlReport.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::Marks;
using reportsamples::Number;
using reportsamples::Update;

const RunSubject subject{"vudozeraze.so", "Audio0", "Audio device 1", "frequencyResponseTest",
                         "Frequency response test"};

// Builds the reply of a failed test: the description goes into an attribute of the error and the
// detail into its content. The test time is fixed at two seconds, and tests below look for that
// 00:00:02 on the page.
std::string FailedReply(const std::string& description, const std::string& detail) {
    XmlObject result;
    result.SetTag(xmldef::testResult);
    result.SetAttribute(xmldef::currentState, xmldef::failed);
    result.SetAttribute(xmldef::testTime, "00:00:02");
    XmlObject error;
    error.SetTag(xmldef::error);
    error.SetAttribute(xmldef::description, description);
    error.SetContent(detail);
    result.AddObject(error);
    return result.GetXmlString();
}

// A frequency response run whose levels come as the test announces them, try after try.
RunJournal FrequencyJournal(bool stereo, const std::vector<std::vector<std::vector<double>>>& tries) {
    // Limits that the charts are checked against: a minimum of 60 dB and a spread of 10 dB below a
    // channel's highest level. With extFreq set, the plan has four tones, so a try with fewer
    // levels leaves some unmeasured.
    RunJournal journal(
        1, MeasurementPlan("frequencyResponseTest", {{"extFreq", "1"},
                                                     {"minPowerdB", "60"},
                                                     {"dynamicPower", "10"},
                                                     {"TestRecordingFormat", stereo ? "SelectStereo" : "SelectMono"}}));
    journal.Update(Update(subject.test, 0, ""));
    // Feeds the journal one event per frequency, with a caption that grows within a try: 80 and 79
    // give "dB: 80.00 ..  " and then "dB: 80.00 ..  79.00 ..  ". Each try starts again from the
    // bare prefix, and that shorter caption is what marks a new try.
    for (const auto& groups : tries) {
        std::string caption = "dB: ";
        for (const std::vector<double>& group : groups) {
            // Large enough for one level of -1e40, which prints as 45 characters before the dots.
            // A stereo pair of such levels would not fit and snprintf would cut it short.
            char text[64];
            if (stereo)
                std::snprintf(text, sizeof text, "%3.2f,%3.2f ..  ", group[0], group[1]);
            else
                std::snprintf(text, sizeof text, "%3.2f ..  ", group[0]);
            caption += text;
            journal.Update(Update(subject.test, 0, caption));
        }
    }
    return journal;
}

std::string Page(const std::vector<RunOutcome>& outcomes, const std::vector<RunJournal>& journals,
                 std::vector<std::pair<std::string, std::string>> sent = {}) {
    // The two empty members are the parameters used and the names of those not sent. A page made
    // here therefore lists the parameters as sent; the test of the values used fills in RunFacts
    // itself.
    return HtmlReport(RunFacts{subject, outcomes, std::move(sent), {}, {}, journals}).Text();
}

double MinimumLineY(const XmlObject& svg) {
    std::vector<XmlObject> lines = Marks(svg, "line", "minimum");
    // Throws because the ASSERT macros work only in functions that return void; the exception
    // still fails the calling test.
    if (lines.size() != 1) throw std::runtime_error("expected one minimum line");
    return Number(lines[0], "y1");
}

struct ChartCase {
    const char* name;
    bool stereo;
    // Nested as tries, then frequencies, then the levels of the channels, left before right. A
    // mono row has one level in each innermost list.
    std::vector<std::vector<std::vector<double>>> tries;
};

// Rows print by their name, not their bytes (the padding after `stereo` is uninitialised).
void PrintTo(const ChartCase& row, std::ostream* out) { *out << row.name; }

class FrequencyChart : public ::testing::TestWithParam<ChartCase> {};

// SVG grows downwards: a level under the limit has the larger y.
TEST_P(FrequencyChart, HasAPointPerFrequencyAndChannelOnTheRightSideOfTheMinimum) {
    const ChartCase& c = GetParam();
    std::vector<RunJournal> journals = {FrequencyJournal(c.stereo, c.tries)};
    std::vector<RunOutcome> outcomes = {RunOutcome(FailedReply("Insufficient signal power", ""), 1, 2.0)};
    std::vector<XmlObject> charts;
    // Other drawings on the page have no level marks, so this keeps just the level charts, one for
    // each try.
    for (const XmlObject& svg : reportsamples::SvgsOf(Page(outcomes, journals)))
        if (!Marks(svg, "circle", "level").empty()) charts.push_back(svg);
    ASSERT_EQ(charts.size(), c.tries.size());
    for (std::size_t t = 0; t < c.tries.size(); ++t) {
        std::vector<XmlObject> points = Marks(charts[t], "circle", "level");
        std::size_t channels = c.stereo ? 2 : 1;
        ASSERT_EQ(points.size(), c.tries[t].size() * channels);
        // Pairs of frequency and channel already met. A pair drawn twice would leave this set
        // smaller than the list of points.
        std::set<std::pair<std::string, std::string>> seen;
        double minimumY = MinimumLineY(charts[t]);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const XmlObject& point = points[i];
            seen.insert({point.GetAttributeValue("data-frequency"), point.GetAttributeValue("data-channel")});
            // Points come frequency by frequency, with the channels side by side. In stereo, point
            // 3 is group 3 / 2 = 1 and channel 3 % 2 = 1, which is the 55 in WeakRightChannel.
            double level = c.tries[t][i / channels][i % channels];
            // Captions carry two decimals, so a level read back from one may be off by half of the
            // last digit.
            EXPECT_NEAR(Number(point, "data-level"), level, 0.005);
            EXPECT_EQ(Number(point, "data-try"), static_cast<double>(t + 1));
            // The 60 repeats minPowerdB from FrequencyJournal and has to change with it. No row
            // holds a level of exactly 60, which would lie on the line and fail both comparisons.
            if (level < 60) {
                EXPECT_GT(Number(point, "cy"), minimumY) << level;
            } else {
                EXPECT_LT(Number(point, "cy"), minimumY) << level;
            }
        }
        EXPECT_EQ(seen.size(), points.size()) << "a frequency and channel drawn twice";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FrequencyChart,
    ::testing::Values(ChartCase{"HealthyMono", false, {{{80}, {79.5}, {79}, {78.2}}}},
                      ChartCase{"TrebleLossTwoTries", false, {{{80}, {79}, {40.5}}, {{80}, {79}, {40.5}}}},
                      ChartCase{"WeakRightChannel", true, {{{80, 79}, {80, 55}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlReport, DrawsTheAllowedSpreadBelowEachChannelsHighestLevel) {
    std::vector<RunJournal> journals = {FrequencyJournal(true, {{{80, 75}, {78, 74}}})};
    std::vector<RunOutcome> outcomes = {RunOutcome(FailedReply("Out of dynamic range", ""), 1, 1.0)};
    std::vector<XmlObject> svgs = reportsamples::SvgsOf(Page(outcomes, journals));
    ASSERT_FALSE(svgs.empty());
    std::vector<XmlObject> spreads = Marks(svgs[0], "line", "spread");
    // One line for each channel, measured from that channel's own highest level: 80 - 10 = 70 on
    // the left and 75 - 10 = 65 on the right. A line shared by both channels would fail here.
    ASSERT_EQ(spreads.size(), 2u);
    EXPECT_EQ(spreads[0].GetAttributeValue("data-channel"), "L");
    EXPECT_NEAR(Number(spreads[0], "data-level"), 80 - 10, 0.005);
    EXPECT_NEAR(Number(spreads[1], "data-level"), 75 - 10, 0.005);
}

// A level far from the others once made a tick every 20 dB across the whole distance (and
// at 1e40 dB the ticks never ended, as adding 20 no longer changes the number).
TEST(HtmlReport, ALevelFarOutWidensTheStepInsteadOfAddingTicks) {
    // Far below, absurdly far below and absurdly far above the ordinary 80 dB that shares the
    // chart, so the axis has to stretch in either direction.
    const std::vector<double> farOut[] = {{-9999}, {-1e40}, {1e40}};
    for (const std::vector<double>& level : farOut) {
        std::vector<RunJournal> journals = {FrequencyJournal(false, {{{80}, level}})};
        std::vector<RunOutcome> outcomes = {RunOutcome(FailedReply("Insufficient signal power", ""), 1, 1.0)};
        std::vector<XmlObject> svgs = reportsamples::SvgsOf(Page(outcomes, journals));
        ASSERT_FALSE(svgs.empty());
        std::size_t ticks = 0;
        // Tick lines carry no class and are told by their stroke colour, so a new colour for the
        // grid has to be repeated here.
        for (const XmlObject& line : svgs[0].FindObjects("line"))
            ticks += line.GetAttributeValue("stroke", "") == "#ddd";
        EXPECT_GE(ticks, 2u) << level[0];
        EXPECT_LE(ticks, 16u) << level[0];
        // The far level must still be drawn beside the ordinary one, not dropped to keep the axis
        // short.
        EXPECT_EQ(Marks(svgs[0], "circle", "level").size(), 2u) << level[0];
    }
}

TEST(HtmlReport, ShowsEachRunsFactsWithTheComponentsBreaksAndNothingElseOfItsMarkup) {
    // The description holds something that looks like a tag and has to come out escaped, while the
    // line breaks in the detail have to survive as markup. There is no journal, so the facts must
    // show without one.
    std::vector<RunOutcome> outcomes = {
        RunOutcome(FailedReply("Function <not> implemented", "<br>measured: -99.00dB<br>minimum: 60dB<br>"), 1, 0.1)};
    std::string page = Page(outcomes, {}, {{"minPowerdB", "55"}, {"TestRecordingFormat", "SelectStereo"}});
    for (const char* shown :
         {"Audio0", "Audio device 1", "frequencyResponseTest", "Frequency response test", "<code>minPowerdB=55</code>",
          "<code>TestRecordingFormat=SelectStereo</code>", "00:00:02", "Function &lt;not&gt; implemented",
          "<br>measured: -99.00dB<br>minimum: 60dB<br>", "data-state=\"failed\""})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
}

TEST(HtmlReport, SaysWhichValuesTheTestUsedAndWhichWereNotSent) {
    std::vector<RunOutcome> outcomes = {RunOutcome(FailedReply("Out of dynamic range", ""), 1, 0.1)};
    // The members after the outcomes are the parameters sent, those the test used, the names among
    // them that were not sent, and the journals. Here extFreq was used without being sent.
    RunFacts facts{subject,     outcomes, {{"minPowerdB", "55"}}, {{"minPowerdB", "55"}, {"extFreq", "1"}},
                   {"extFreq"}, {}};
    std::string page = HtmlReport(facts).Text();
    // The row expected puts extFreq first although it was given second, and marks it alone as not
    // sent.
    EXPECT_NE(
        page.find("<th>parameters used</th><td><code>extFreq=1</code> (not sent) <code>minPowerdB=55</code> </td>"),
        std::string::npos)
        << page;
    // With nothing sent and no used values known, the row changes its heading and says none
    // instead of disappearing.
    EXPECT_NE(Page(outcomes, {}).find("<th>parameters sent</th><td>none</td>"), std::string::npos);
}

TEST(HtmlReport, ARunWithoutRecordingStillShowsItsError) {
    RunJournal journal(1, MeasurementPlan(subject.test, {}));
    // The run gets as far as its first event and then fails, so the journal exists but holds no
    // recording.
    journal.Update(Update(subject.test, 0, ""));
    std::vector<RunOutcome> outcomes = {
        RunOutcome(FailedReply("Function not implemented", "Soundcard::WaveRecord"), 1, 0)};
    std::string page = Page(outcomes, {journal});
    EXPECT_NE(page.find("Function not implemented"), std::string::npos);
    EXPECT_NE(page.find("Soundcard::WaveRecord"), std::string::npos);
    EXPECT_NE(page.find("class=\"no-recording\""), std::string::npos);
    // The opening quote belongs to the search text; without it, the no-recording class expected
    // above would match too.
    EXPECT_EQ(page.find("class=\"recording\""), std::string::npos);
}

TEST(HtmlReport, NeedsNothingFromElsewhere) {
    TempDirectory directory;
    std::string wave = directory.Path() + "/tone.wav";
    reportsamples::Synthesize(wave, 2, 8, "0.5 sine 1000");
    RunJournal journal = FrequencyJournal(false, {{{80}}});
    // Chart, recording and prompt go onto one page, so the search below covers the markup of all
    // three. A new kind of content should be added here, or it goes unchecked.
    journal.AddRecording({1, 1, "Audio0-frequencyResponseTest-1-1-1.wav", wave, reportsamples::ReadBytes(wave), 1000u});
    journal.Prompt(reportsamples::Prompt(subject.test, "Connect the equipment", {"OK"}), reportsamples::Answer(0));
    std::string page = Page({RunOutcome(FailedReply("x", "y"), 1, 0)}, {journal});
    for (const char* fetching : {"<script", "src=", "href=", "url(", "@import", "<link", "<img", "<iframe"})
        EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;
    std::string::size_type at = 0;
    const std::string svgNamespace = "http://www.w3.org/2000/svg";
    // The SVG namespace is a name that a browser does not fetch, so it is the one address allowed.
    // Moving on by one character after each match lets the search find the next instead of the
    // same one again.
    while ((at = page.find("http", at)) != std::string::npos) {
        EXPECT_EQ(page.compare(at, svgNamespace.size(), svgNamespace), 0) << page.substr(at, 40);
        ++at;
    }
}

struct RecordingCase {
    const char* name;
    unsigned tone;
    int channels;
    // True when twice the tone still lies within the spectrum: 2 x 2500 = 5000 Hz does, 2 x 10000
    // = 20000 Hz does not.
    bool harmonicDrawn;
};

void PrintTo(const RecordingCase& row, std::ostream* out) { *out << row.name; }

class RecordingFigure : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(RecordingFigure, ShowsWaveformAndSpectrumWithTheToneAndItsHarmonicMarked) {
    const RecordingCase& c = GetParam();
    TempDirectory directory;
    std::string wave = directory.Path() + "/tone.wav";
    reportsamples::Synthesize(wave, c.channels, 8, "0.5 sine " + std::to_string(c.tone));
    RunJournal journal(1, MeasurementPlan("harmonicDistortionTest", {}));
    // The path is empty, as it is when nothing is kept, so the figures must be drawn from the
    // bytes alone.
    journal.AddRecording({1, 1, "r.wav", "", reportsamples::ReadBytes(wave), c.tone});
    std::string page = Page({RunOutcome(FailedReply("x", ""), 1, 0)}, {journal});
    std::vector<XmlObject> svgs = reportsamples::SvgsOf(page);
    // Whole waveform, its beginning and the spectrum, in that order. The journal has no events, so
    // no level chart comes before them and shifts the indices used below.
    ASSERT_EQ(svgs.size(), 3u);
    EXPECT_EQ(Marks(svgs[0], "polyline", "waveform").size(), static_cast<std::size_t>(c.channels));
    EXPECT_EQ(Marks(svgs[1], "polyline", "waveform-start").size(), static_cast<std::size_t>(c.channels));
    std::vector<XmlObject> spectra = Marks(svgs[2], "polyline", "spectrum");
    ASSERT_EQ(spectra.size(), static_cast<std::size_t>(c.channels));
    // The peak is searched in the recorded signal, so this ties the drawn spectrum to the tone
    // actually synthesized and not just to the number passed in. The harmonic and tone lines below
    // are drawn once, whatever the channel count.
    for (const XmlObject& spectrum : spectra) EXPECT_NEAR(Number(spectrum, "data-peak-frequency"), c.tone, 2.0);
    std::vector<XmlObject> tones = Marks(svgs[2], "line", "tone");
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(Number(tones[0], "data-frequency"), c.tone);
    std::vector<XmlObject> harmonics = Marks(svgs[2], "line", "harmonic");
    ASSERT_EQ(harmonics.size(), c.harmonicDrawn ? 1u : 0u);
    if (c.harmonicDrawn) {
        EXPECT_EQ(Number(harmonics[0], "data-frequency"), 2.0 * c.tone);
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, RecordingFigure,
                         ::testing::Values(RecordingCase{"Mono1000", 1000, 1, true},
                                           RecordingCase{"Stereo2500", 2500, 2, true},
                                           // 20 kHz lies beyond the spectrum's 11025 Hz
                                           RecordingCase{"Mono10000", 10000, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlReport, ShowsPromptsWithTheAnswersGiven) {
    RunJournal journal(1, MeasurementPlan("waveRecordTest", {}));
    // Answers count from 0, so 1 picks No out of Yes, No and Cancel. An answer of -1 picks none,
    // and the page has to say that the test was canceled.
    journal.Prompt(reportsamples::Prompt("waveRecordTest", "Did you hear the recording?", {"Yes", "No", "Cancel"}),
                   reportsamples::Answer(1));
    journal.Prompt(reportsamples::Prompt("waveRecordTest", "Connect the microphone", {"OK"}),
                   reportsamples::Answer(-1));
    std::string page = Page({RunOutcome(FailedReply("User could not hear test tone", ""), 1, 0)}, {journal});
    for (const char* shown : {"Did you hear the recording?", "Yes, No, Cancel", "class=\"answer\">No<",
                              "Connect the microphone", "(no answer: the test was canceled)"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
}

}  // namespace

namespace {

// The secondary must stay `harmonicDistortion` dB under the primary: its limit line sits there.
TEST(HtmlReport, HarmonicDistortionChartDrawsTheSecondarysLimitUnderThePrimary) {
    // The limit is 80 - 20 = 60 dB. A secondary of 70 breaks it, 55 keeps it, and 60 lies exactly
    // on it and still passes.
    const struct {
        double primary;
        double secondary;
        bool tooClose;
    } cases[] = {{80, 70, true}, {80, 55, false}, {80, 60, false}};
    for (const auto& each : cases) {
        RunJournal journal(1, MeasurementPlan("harmonicDistortionTest", {{"harmonicDistortion", "20"}}));
        char primary[64], secondary[64];
        std::snprintf(primary, sizeof primary, "Primary dB((L)eft): %3.2f", each.primary);
        std::snprintf(secondary, sizeof secondary, "Secondary dB((L)eft): %3.2f", each.secondary);
        // The primary's caption comes twice, at 0 and at 33 percent, and must give one point, as
        // two are expected in all. The secondary's caption does not repeat the primary, so the
        // journal has to remember that level from the earlier events.
        journal.Update(Update("harmonicDistortionTest", 0, primary));
        journal.Update(Update("harmonicDistortionTest", 33, primary));
        journal.Update(Update("harmonicDistortionTest", 33, secondary));
        std::string page = Page({RunOutcome(FailedReply("Insufficient signal power", ""), 1, 0)}, {journal});
        std::vector<XmlObject> svgs = reportsamples::SvgsOf(page);
        // No recording was added, so the level chart is the only drawing on the page.
        ASSERT_EQ(svgs.size(), 1u);
        std::vector<XmlObject> limit = Marks(svgs[0], "line", "harmonic");
        ASSERT_EQ(limit.size(), 1u);
        EXPECT_NEAR(Number(limit[0], "data-level"), each.primary - 20, 0.005);
        std::vector<XmlObject> points = Marks(svgs[0], "circle", "level");
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[1].GetAttributeValue("data-quantity"), "Secondary");
        EXPECT_EQ(Marks(svgs[0], "circle", "beyond-limit").size(), each.tooClose ? 1u : 0u) << each.secondary;
        // A smaller y lies higher, so a secondary above its limit has the smaller value. At
        // exactly 60 the two heights are equal and both sides of the comparison are false.
        EXPECT_EQ(Number(points[1], "cy") < Number(limit[0], "y1"), each.secondary > each.primary - 20)
            << each.secondary;
    }
}

}  // namespace

namespace {

// The texts of the chart's legend, in order.
std::vector<std::string> LegendTexts(const XmlObject& svg) {
    std::vector<std::string> texts;
    // Texts with a class, such as the not-measured labels, are passed over, so a legend entry that
    // gains a class would no longer be found. Other unclassed texts are returned as well.
    for (const XmlObject& text : svg.FindObjects("text"))
        if (text.GetAttributeValue("class", "").empty() && !text.GetContent().empty())
            texts.push_back(text.GetContent());
    return texts;
}

// Compares whole texts: part of a legend entry does not count as a match.
bool Holds(const std::vector<std::string>& texts, const std::string& wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

}  // namespace

// Treble loss in stereo: the right channel's 2500 Hz is out of the spread and the test stopped.
TEST(HtmlReport, MarksFailingPointsAndTheTonesNeverPlayed) {
    // The right channel falls from 80 to 62 dB. That is above the minimum of 60 but below 80 - 10
    // = 70, so the spread alone makes it fail; the left channel's 79 passes.
    std::vector<RunJournal> journals = {FrequencyJournal(true, {{{80, 80}, {79, 62}}})};
    std::vector<RunOutcome> outcomes = {RunOutcome(FailedReply("Out of dynamic range", ""), 1, 1.0)};
    std::vector<XmlObject> svgs = reportsamples::SvgsOf(Page(outcomes, journals));
    ASSERT_FALSE(svgs.empty());
    const XmlObject& chart = svgs[0];
    std::vector<XmlObject> failing = Marks(chart, "circle", "below-limit");
    ASSERT_EQ(failing.size(), 1u);
    EXPECT_EQ(failing[0].GetAttributeValue("data-frequency"), "2500");
    EXPECT_EQ(failing[0].GetAttributeValue("data-channel"), "R");
    EXPECT_FALSE(failing[0].GetAttributeValue("stroke", "").empty()) << "ringed, not only coloured";
    EXPECT_EQ(Marks(chart, "path", "beyond-limit-mark").size(), 1u) << "and crossed";
    std::vector<XmlObject> unmeasured = Marks(chart, "text", "not-measured");
    // The plan has four tones and the journal holds levels for the first two, so the remaining two
    // must be labelled instead of silently missing from the chart.
    ASSERT_EQ(unmeasured.size(), 2u);
    EXPECT_EQ(unmeasured[0].GetAttributeValue("data-frequency"), "5000");
    EXPECT_EQ(unmeasured[1].GetAttributeValue("data-frequency"), "10000");
    std::vector<std::string> legend = LegendTexts(chart);
    EXPECT_TRUE(Holds(legend, "L (left)")) << chart.GetXmlString();
    EXPECT_TRUE(Holds(legend, "R (right)"));
    EXPECT_TRUE(Holds(legend, "\u2715 beyond its limit"));
}

TEST(HtmlReport, AHealthyChartHasNoFailingMarkNorLegendForIt) {
    // All four planned tones have levels, and the lowest, 78.2 dB, is 1.8 dB under the highest and
    // well above 60. Neither limit is broken and nothing is left unmeasured.
    std::vector<RunJournal> journals = {FrequencyJournal(false, {{{80}, {79.5}, {79}, {78.2}}})};
    std::vector<XmlObject> svgs = reportsamples::SvgsOf(Page({RunOutcome(FailedReply("x", ""), 1, 1.0)}, journals));
    ASSERT_FALSE(svgs.empty());
    EXPECT_TRUE(Marks(svgs[0], "path", "beyond-limit-mark").empty());
    EXPECT_TRUE(Marks(svgs[0], "text", "not-measured").empty());
    EXPECT_FALSE(Holds(LegendTexts(svgs[0]), "\u2715 beyond its limit"));
}

// A quiet stereo recording: each channel in its own lane, the axis fitted to its loudness, and
// the line that turns the spectrum's dB full scale into the tests' dB.
TEST(HtmlReport, DrawsEachChannelInItsOwnLaneOnAnAxisThatFitsTheSignal) {
    TempDirectory directory;
    std::string wave = directory.Path() + "/quiet.wav";
    reportsamples::Synthesize(wave, 2, 8, "0.5 sine 1000 vol 0.15");
    RunJournal journal(1, MeasurementPlan("harmonicDistortionTest", {}));
    journal.AddRecording({1, 1, "r.wav", "", reportsamples::ReadBytes(wave), 1000u});
    std::string page = Page({RunOutcome(FailedReply("x", ""), 1, 0.25)}, {journal});
    std::vector<XmlObject> svgs = reportsamples::SvgsOf(page);
    ASSERT_EQ(svgs.size(), 3u);
    std::vector<XmlObject> lanes = Marks(svgs[0], "polyline", "waveform");
    ASSERT_EQ(lanes.size(), 2u);
    // The scale is the amplitude at the edge of the lane, fitted to the signal; an axis fixed at
    // full scale would read 1 here.
    EXPECT_NEAR(Number(lanes[0], "data-scale"), 0.2, 1e-9) << "0.15 of full scale fits under 0.2";
    // SVG grows downwards: every point of the left lane lies above every point of the right one.
    auto ys = [](const XmlObject& line) {
        std::vector<double> values;
        std::string points = line.GetAttributeValue("points", "");
        // The points are written as x,y pairs, so the number after each comma is a y, and strtod
        // stops at the space behind it: "10,20 30,40" gives 20 and 40.
        for (std::string::size_type at = points.find(','); at != std::string::npos; at = points.find(',', at + 1))
            values.push_back(std::strtod(points.c_str() + at + 1, nullptr));
        return values;
    };
    std::vector<double> left = ys(lanes[0]), right = ys(lanes[1]);
    // The comparison below takes the largest and smallest values, and dereferencing the result for
    // an empty list would be undefined.
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // The lowest point of the left lane against the highest of the right one, which rules out any
    // overlap between the lanes.
    EXPECT_LT(*std::max_element(left.begin(), left.end()), *std::min_element(right.begin(), right.end()));
    // 64 x 11025 = 705600, and 20 log10 of that is 116.97, shown as 117.0. The offset follows from
    // the frame count, so a change to either factor changes this text.
    EXPECT_NE(page.find("peak here in dB full scale + 117.0 dB (20 log10(64 x 11025 frames)"), std::string::npos);
    // The first time comes from the reply and the second from the outcome's own measure of 0.25 s,
    // so the page shows both even when they differ.
    EXPECT_NE(page.find("<td>00:00:02 (0.250 s)</td>"), std::string::npos) << "test time with milliseconds";
}
