#pragma once
#include <cstddef>
#include <string>

// The look of a test's progress on one terminal line: a bar, the percentage and the caption of
// the operation under way, cut to fit the terminal so that redrawing with "\r" never wraps.
class ProgressBar {
public:
    // Percentages outside 0..100 are drawn at the nearer end.
    void Set(int percent, const std::string& caption);
    int Percent() const { return percent; }
    const std::string& Caption() const { return caption; }
    // The whole line, at most `width` characters wide.
    std::string Line(std::size_t width) const;
    // The same facts as a plain line, for output that is not a terminal.
    std::string PlainLine() const;

private:
    int percent = 0;
    std::string caption;
};
