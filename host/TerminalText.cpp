/*
 * Copies text byte by byte, writing control characters out as visible escapes; other bytes, the
 * rest of UTF-8 included, pass through unchanged, and TerminalLine then flattens the result to one
 * line.
 */
#include "host/TerminalText.h"

#include <cstdio>

namespace {

bool IsC0OrDelete(unsigned char code) { return (code < 0x20 && code != '\n' && code != '\t') || code == 0x7f; }

// UTF-8 writes U+0080..U+009F as 0xC2 followed by 0x80..0x9F.
bool IsC1At(const std::string& text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xc2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9f;
}

std::string Escaped(const char* format, unsigned char code) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, code);
    return escaped;
}

}  // namespace

std::string TerminalText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        unsigned char code = static_cast<unsigned char>(text[at]);
        if (IsC0OrDelete(code)) {
            shown += Escaped("\\x%02x", code);
        } else if (IsC1At(text, at)) {
            shown += Escaped("\\u%04x", static_cast<unsigned char>(text[++at]));
        } else {
            shown += text[at];
        }
    }
    return shown;
}

std::string TerminalLine(const std::string& text) {
    std::string line = TerminalText(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}
