// Where a chart puts the labels of its lines: never over each other, and always somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/report/SvgPlot.h"
#include "tests/host/report/ReportSamples.h"

namespace {

constexpr const char* labelColour = "#123456";
constexpr double lineHeight = 12;
// Positions are written with one decimal.
constexpr double written = 0.051;

// The heights of the labels of level lines drawn at `levels` on a 40 .. 110 dB axis, top down.
std::vector<double> LabelHeights(const std::vector<double>& levels) {
    SvgPlot plot("levels", {0, 1, "", {}}, {40, 110, "level (dB)", {}});
    for (double level : levels) plot.Level(level, 0, 1, "limit", labelColour, "limit " + std::to_string(level));
    std::vector<double> heights;
    for (const XmlObject& text : XmlObject(plot.Text()).FindObjects("text"))
        if (text.GetAttributeValue("fill", "") == labelColour) heights.push_back(reportsamples::Number(text, "y"));
    std::sort(heights.begin(), heights.end());
    return heights;
}

void ExpectApart(const std::vector<double>& levels, const std::vector<double>& heights) {
    ASSERT_EQ(heights.size(), levels.size());
    for (std::size_t i = 1; i < heights.size(); ++i)
        EXPECT_GE(heights[i] - heights[i - 1], lineHeight - written)
            << "labels " << i - 1 << " and " << i << " of " << ::testing::PrintToString(levels);
}

// Levels whose labels, moved one line down from another, came out a rounding error closer than
// a line to a third: the search moved them back and forth for ever.
TEST(SvgPlotLabels, RoundingNearALineDoesNotKeepTheLabelMoving) {
    const std::vector<std::vector<double>> cases = {
        {75.86, 42.18, 40.58}, {89.83, 41.95, 43.35}, {44.26, 79.87, 45.68}, {60, 82.5, 82.5}, {60, 60, 60, 60}};
    for (const std::vector<double>& levels : cases) ExpectApart(levels, LabelHeights(levels));
}

TEST(SvgPlotLabels, AnyLevelsGetLabelsALineApart) {
    std::mt19937 random(26);
    std::uniform_real_distribution<double> level(30, 120);
    std::uniform_int_distribution<int> count(2, 6);
    for (int chart = 0; chart < 2000; ++chart) {
        std::vector<double> levels(count(random));
        for (double& value : levels) value = std::round(level(random) * 100) / 100;
        ExpectApart(levels, LabelHeights(levels));
    }
}

TEST(SvgPlotLabels, ALabelWithRoomStaysBesideItsLine) {
    SvgPlot plot("levels", {0, 1, "", {}}, {40, 110, "level (dB)", {}});
    double line = plot.Y(60);
    std::vector<double> heights = LabelHeights({60, 100});
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[1], line + 4, written);
}

}  // namespace
