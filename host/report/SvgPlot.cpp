/*
 * Builds a chart as SVG text. Each drawing method maps axis values to pixels through X and Y and
 * appends finished elements to `marks`; Text then wraps them with the title and the axes. SVG
 * paints in document order, so a later mark covers an earlier one. Level and Marker also remember
 * where their labels went, so the order of calls decides which label gets its wanted place and
 * which one moves down.
 */
#include "host/report/SvgPlot.h"

#include <algorithm>
#include <cmath>

#include "host/report/HtmlText.h"

namespace {

// With the default size of 720 by 300 these margins leave a plot area of 506 by 226 pixels.
constexpr double marginLeft = 64;
constexpr double marginRight = 150;  // room for the labels of level lines
constexpr double marginTop = 30;
constexpr double marginBottom = 44;
constexpr int evenTicks = 5;

std::string Px(double value) { return Fixed(value, 1); }

// The lowest position from `wanted` up that keeps `gap` from every taken one. Each taken
// position is looked at once, in rising order, so the search ends whatever rounding does: a
// label moved to taken + gap may come out a hair closer than gap to it, and moving again for
// that hair is what once kept a report from ever finishing.
double FirstFreeFrom(double wanted, std::vector<double> taken, double gap) {
    // X and Y let a NaN through their clamp, so a NaN position can have been recorded by an
    // earlier label. It has to go before the sort, which needs a strict ordering that NaN breaks.
    taken.erase(std::remove_if(taken.begin(), taken.end(), [](double y) { return std::isnan(y); }), taken.end());
    std::sort(taken.begin(), taken.end());
    // For a wanted 100, a gap of 12 and 95, 104 and 130 taken: 95 pushes the label to 107, 104
    // pushes it on to 116, and 130 is 14 away, so 116 stands. As `y` only grows, positions already
    // passed stay behind it.
    double y = wanted;
    for (double at : taken)
        if (std::abs(at - y) < gap) y = std::max(y, at + gap);
    return y;
}

std::vector<std::pair<double, std::string>> TicksOf(const SvgPlot::Axis& axis) {
    if (!axis.ticks.empty()) return axis.ticks;
    std::vector<std::pair<double, std::string>> ticks;
    // `evenTicks` counts the intervals, so both ends are included and six ticks come out: 0 to 10
    // gives 0, 2, 4, 6, 8 and 10. A span below 10 has steps smaller than 2 and gets a decimal, or
    // neighbouring labels could read the same.
    for (int i = 0; i <= evenTicks; ++i) {
        double value = axis.from + (axis.to - axis.from) * i / evenTicks;
        ticks.emplace_back(value, Fixed(value, std::abs(axis.to - axis.from) < 10 ? 1 : 0));
    }
    return ticks;
}

}  // namespace

SvgPlot::SvgPlot(std::string title, Axis x, Axis y, int width, int height)
    : title(std::move(title)), xAxis(std::move(x)), yAxis(std::move(y)), width(width), height(height) {
    // X and Y divide by the span, so an axis with equal ends is widened by 1: 5 to 5 becomes 5 to
    // 6. An axis running downwards, such as 10 to 0, is left alone and simply draws reversed.
    if (xAxis.to == xAxis.from) xAxis.to = xAxis.from + 1;
    if (yAxis.to == yAxis.from) yAxis.to = yAxis.from + 1;
}

// At width 720 on an axis from 0 to 100, the value 25 lies at 64 + 0.25 * 506 = 190.5, and 150 is
// held at the right edge, 570.
double SvgPlot::X(double value) const {
    double share = std::clamp((value - xAxis.from) / (xAxis.to - xAxis.from), 0.0, 1.0);
    return marginLeft + share * (width - marginLeft - marginRight);
}

double SvgPlot::Y(double value) const {
    double share = std::clamp((value - yAxis.from) / (yAxis.to - yAxis.from), 0.0, 1.0);
    // SVG's y grows downwards, so the share is taken off the bottom edge: at height 300 the axis
    // start lies at 256, its middle at 143 and its end at 30.
    return height - marginBottom - share * (height - marginTop - marginBottom);
}

void SvgPlot::Polyline(const std::vector<std::pair<double, double>>& points, const std::string& cssClass,
                       const std::string& colour, const Data& data) {
    std::string list;
    // Points are clamped one by one, so a stretch outside the range runs along the edge instead of
    // leaving a gap.
    for (const auto& [x, y] : points) list += (list.empty() ? "" : " ") + Px(X(x)) + "," + Px(Y(y));
    marks += "<polyline class=\"" + HtmlText(cssClass) + "\"" + DataText(data) + " fill=\"none\" stroke=\"" + colour +
             "\" stroke-width=\"1\" points=\"" + list + "\"/>\n";
}

void SvgPlot::Point(double x, double y, const std::string& cssClass, const std::string& colour, const Data& data,
                    const std::string& tooltip) {
    // Browsers show a `title` child as the tooltip of its shape.
    marks += "<circle class=\"" + HtmlText(cssClass) + "\"" + DataText(data) + " cx=\"" + Px(X(x)) + "\" cy=\"" +
             Px(Y(y)) + "\" r=\"5\" fill=\"" + colour + "\"><title>" + HtmlText(tooltip) + "</title></circle>\n";
}

void SvgPlot::Level(double level, double from, double to, const std::string& cssClass, const std::string& colour,
                    const std::string& label, const Data& data) {
    std::string y = Px(Y(level));
    marks += "<line class=\"" + HtmlText(cssClass) + "\"" + DataText(data) + " x1=\"" + Px(X(from)) + "\" y1=\"" + y +
             "\" x2=\"" + Px(X(to)) + "\" y2=\"" + y + "\" stroke=\"" + colour +
             "\" stroke-width=\"2\" stroke-dasharray=\"6 3\"/>\n";
    // A line without a label must not take a label position, or it would push later labels down
    // for nothing.
    if (label.empty()) return;
    // Only the text moves to avoid a collision; the line stays at its level. The 4 pixels bring
    // the text's baseline below the line, so the two look centred. Lines at 100 and 103 want
    // labels at 104 and 107, and the second ends up at 116.
    marks += "<text x=\"" + Px(X(to) + 6) + "\" y=\"" + Px(FreeLabelY(Y(level) + 4)) + "\" font-size=\"11\" fill=\"" +
             colour + "\">" + HtmlText(label) + "</text>\n";
}

void SvgPlot::Marker(double x, const std::string& cssClass, const std::string& colour, const std::string& label,
                     const Data& data) {
    std::string at = Px(X(x));
    marks += "<line class=\"" + HtmlText(cssClass) + "\"" + DataText(data) + " x1=\"" + at + "\" y1=\"" +
             Px(marginTop) + "\" x2=\"" + at + "\" y2=\"" + Px(height - marginBottom) + "\" stroke=\"" + colour +
             "\" stroke-width=\"1\" stroke-dasharray=\"3 3\"/>\n";
    // FreeMarkerLabelY compares pixels, so it gets X(x) and not the axis value.
    marks += "<text x=\"" + Px(X(x) + 3) + "\" y=\"" + Px(FreeMarkerLabelY(X(x))) + "\" font-size=\"11\" fill=\"" +
             colour + "\">" + HtmlText(label) + "</text>\n";
}

double SvgPlot::FreeLabelY(double wanted) {
    constexpr double lineHeight = 12;
    double y = FirstFreeFrom(wanted, levelLabelYs, lineHeight);
    // The position finally used is recorded, not the wanted one, so that the next label avoids
    // where the text really stands.
    levelLabelYs.push_back(y);
    return y;
}

double SvgPlot::FreeMarkerLabelY(double x) {
    // An assumed width, not a measured one: labels starting closer than this are taken to overlap
    // and get separate rows. At height 30 for the top margin, markers at pixels 200, 250 and 400
    // get rows 42, 55 and 42, the third being 150 away from the second.
    constexpr double labelWidth = 130;
    constexpr double lineHeight = 13;
    std::vector<double> beside;
    for (const auto& [takenX, takenY] : markerLabels)
        if (std::abs(takenX - x) < labelWidth) beside.push_back(takenY);
    double y = FirstFreeFrom(marginTop + 12, beside, lineHeight);
    markerLabels.emplace_back(x, y);
    return y;
}

void SvgPlot::Legend(const std::vector<std::pair<std::string, std::string>>& colourAndText) {
    double y = marginTop + 24;
    for (const auto& [colour, text] : colourAndText) {
        // Rows stand in the right margin, outside the plot area; each swatch begins 9 pixels above
        // its text's baseline to line up with the letters.
        double x = width - marginRight + 10;
        marks += "<rect x=\"" + Px(x) + "\" y=\"" + Px(y - 9) + "\" width=\"10\" height=\"10\" fill=\"" + colour +
                 "\"/><text x=\"" + Px(x + 14) + "\" y=\"" + Px(y) + "\" font-size=\"11\">" + HtmlText(text) +
                 "</text>\n";
        y += 16;
    }
}

std::string SvgPlot::Text() const {
    // The axes must come before `marks`, because the filled plot area would otherwise cover them.
    // Nothing is changed here, so more marks may be added and Text called again.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\" font-family=\"sans-serif\">\n<text x=\"" + Px(marginLeft) +
           "\" y=\"18\" font-size=\"13\" font-weight=\"bold\">" + HtmlText(title) + "</text>\n" + AxesText() + marks +
           "</svg>\n";
}

std::string SvgPlot::AxesText() const {
    std::string left = Px(marginLeft), right = Px(width - marginRight);
    std::string top = Px(marginTop), bottom = Px(height - marginBottom);
    std::string text = "<rect class=\"plot-area\" x=\"" + left + "\" y=\"" + top + "\" width=\"" +
                       Px(width - marginLeft - marginRight) + "\" height=\"" + Px(height - marginTop - marginBottom) +
                       "\" fill=\"#fafafa\" stroke=\"#888\"/>\n";
    // Ticks follow the background rectangle because the y axis draws its grid lines across it.
    text += TickText(xAxis, true) + TickText(yAxis, false);
    text += "<text x=\"" + Px((marginLeft + width - marginRight) / 2) + "\" y=\"" + Px(height - 8) +
            "\" font-size=\"12\" text-anchor=\"middle\">" + HtmlText(xAxis.label) + "</text>\n";
    // The text is turned about its own anchor, so the rotation centre must repeat its x and y.
    text += "<text x=\"14\" y=\"" + Px((marginTop + height - marginBottom) / 2) +
            "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
            Px((marginTop + height - marginBottom) / 2) + ")\">" + HtmlText(yAxis.label) + "</text>\n";
    return text;
}

std::string SvgPlot::TickText(const Axis& axis, bool horizontal) const {
    std::string text;
    // Positions go through the same clamp as marks, so a supplied tick outside the axis range is
    // drawn at the edge with its own text.
    for (const auto& [value, label] : TicksOf(axis)) {
        if (horizontal) {
            std::string x = Px(X(value));
            text += "<line x1=\"" + x + "\" y1=\"" + Px(height - marginBottom) + "\" x2=\"" + x + "\" y2=\"" +
                    Px(height - marginBottom + 4) + "\" stroke=\"#888\"/><text x=\"" + x + "\" y=\"" +
                    Px(height - marginBottom + 16) + "\" font-size=\"11\" text-anchor=\"middle\">" + HtmlText(label) +
                    "</text>\n";
        } else {
            // Unlike the short ticks of the x axis, these lines run across the whole plot area as
            // a grid.
            std::string y = Px(Y(value));
            text += "<line x1=\"" + Px(marginLeft - 4) + "\" y1=\"" + y + "\" x2=\"" + Px(width - marginRight) +
                    "\" y2=\"" + y + "\" stroke=\"#ddd\"/><text x=\"" + Px(marginLeft - 6) + "\" y=\"" +
                    Px(Y(value) + 4) + "\" font-size=\"11\" text-anchor=\"end\">" + HtmlText(label) + "</text>\n";
        }
    }
    return text;
}

std::string SvgPlot::DataText(const Data& data) {
    std::string text;
    // Each attribute brings its own leading blank, so the result can follow a closing quote
    // directly and empty data adds nothing.
    for (const auto& [name, value] : data) text += " data-" + name + "=\"" + HtmlText(value) + "\"";
    return text;
}

void SvgPlot::FailingPoint(double x, double y, const std::string& cssClass, const std::string& colour,
                           const std::string& alarmColour, const Data& data, const std::string& tooltip) {
    // Longer than the circle's radius of 6, so that the ends of the cross stick out beyond the
    // ring.
    constexpr double arm = 8;
    double cx = X(x), cy = Y(y);
    marks += "<circle class=\"" + HtmlText(cssClass) + "\"" + DataText(data) + " cx=\"" + Px(cx) + "\" cy=\"" + Px(cy) +
             "\" r=\"6\" fill=\"" + colour + "\" stroke=\"" + alarmColour + "\" stroke-width=\"2.5\"><title>" +
             HtmlText(tooltip) + "</title></circle>\n";
    // The cross has a class of its own and no data, so a search by data finds the failing point
    // only once.
    marks += "<path class=\"beyond-limit-mark\" d=\"M" + Px(cx - arm) + "," + Px(cy - arm) + " L" + Px(cx + arm) + "," +
             Px(cy + arm) + " M" + Px(cx - arm) + "," + Px(cy + arm) + " L" + Px(cx + arm) + "," + Px(cy - arm) +
             "\" stroke=\"" + alarmColour + "\" stroke-width=\"2\" fill=\"none\"/>\n";
}

void SvgPlot::ColumnNote(double x, const std::string& cssClass, const std::string& text, const Data& data) {
    marks += "<text class=\"" + HtmlText(cssClass) + "\"" + DataText(data) + " x=\"" + Px(X(x)) + "\" y=\"" +
             Px(height - marginBottom - 8) + "\" font-size=\"11\" fill=\"#777\" text-anchor=\"middle\">" +
             HtmlText(text) + "</text>\n";
}
