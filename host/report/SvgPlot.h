#pragma once
#include <string>
#include <utility>
#include <vector>

// One chart as inline SVG: a plot area with two linear axes, their ticks and labels, and the
// marks drawn on it in the order they are added. Values outside an axis are drawn at its edge.
// Every mark carries a class and data-* attributes, so that a reader of the page (or a test)
// can find a point and its value without guessing from pixels.
class SvgPlot {
public:
    struct Axis {
        double from = 0;
        double to = 1;
        std::string label;
        // Positions and their texts; an empty list gets five even ticks.
        std::vector<std::pair<double, std::string>> ticks;
    };
    using Data = std::vector<std::pair<std::string, std::string>>;

    SvgPlot(std::string title, Axis x, Axis y, int width = 720, int height = 300);

    // Pixel positions of axis values inside the SVG.
    double X(double value) const;
    double Y(double value) const;

    void Polyline(const std::vector<std::pair<double, double>>& points, const std::string& cssClass,
                  const std::string& colour, const Data& data = {});
    void Point(double x, double y, const std::string& cssClass, const std::string& colour, const Data& data,
               const std::string& tooltip);
    // A point judged beyond its limit: the point in its colour, ringed and crossed in
    // `alarmColour`, so that it stands out in shape as well as in colour.
    void FailingPoint(double x, double y, const std::string& cssClass, const std::string& colour,
                      const std::string& alarmColour, const Data& data, const std::string& tooltip);
    // A short grey text standing in a column of the plot at `x`, just above the x axis.
    void ColumnNote(double x, const std::string& cssClass, const std::string& text, const Data& data = {});
    // A horizontal line at `level` from x `from` to `to`, with its label at the right end.
    void Level(double level, double from, double to, const std::string& cssClass, const std::string& colour,
               const std::string& label, const Data& data = {});
    // A vertical line at `x` across the plot, with its label at the top.
    void Marker(double x, const std::string& cssClass, const std::string& colour, const std::string& label,
                const Data& data = {});
    void Legend(const std::vector<std::pair<std::string, std::string>>& colourAndText);
    // The whole <svg> element.
    std::string Text() const;

private:
    std::string AxesText() const;
    std::string TickText(const Axis& axis, bool horizontal) const;
    static std::string DataText(const Data& data);
    double FreeLabelY(double wanted);
    double FreeMarkerLabelY(double x);

    std::string title;
    Axis xAxis;
    Axis yAxis;
    int width;
    int height;
    std::string marks;
    // Where labels went already, so that close lines do not write over each other's.
    std::vector<double> levelLabelYs;
    std::vector<std::pair<double, double>> markerLabels;
};
