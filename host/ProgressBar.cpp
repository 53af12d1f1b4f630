#include "host/ProgressBar.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t barCells = 24;
// "[", the cells, "] ", "100%" and two blanks.
constexpr std::size_t barLineWidth = barCells + 9;

// Cuts at a character boundary of UTF-8 text.
std::string Cut(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// Pads to three digits, so that 0 to 100 take four characters, as barLineWidth assumes.
std::string PercentText(int percent) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d%%", percent);
    return text;
}

}  // namespace

void ProgressBar::Set(int newPercent, const std::string& newCaption) {
    percent = std::clamp(newPercent, 0, 100);
    caption = newCaption;
}

std::string ProgressBar::Line(std::size_t width) const {
    std::size_t filled = barCells * static_cast<std::size_t>(percent) / 100;
    std::string line =
        "[" + std::string(filled, '#') + std::string(barCells - filled, '.') + "] " + PercentText(percent);
    if (!caption.empty() && width > barLineWidth) line += "  " + Cut(caption, width - barLineWidth - 1);
    return Cut(line, width > 1 ? width - 1 : 0);
}

std::string ProgressBar::PlainLine() const {
    std::string line = "progress " + PercentText(percent);
    if (!caption.empty()) line += "  " + caption;
    return line;
}
