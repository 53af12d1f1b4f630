/*
 * Formats values for the reports and writes the finished text to disk. The text functions return
 * new strings and leave their argument as it was; XmlSafe replaces characters but does not escape
 * markup, which stays with its caller.
 */
#include "host/ReportText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

std::string SecondsText(double seconds) {
    char text[32];
    // A negative duration is written as 0.000.
    std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
    return text;
}

std::string XmlSafe(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        // Where char is signed, the bytes of UTF-8 text beyond ASCII are negative and would pass
        // for control characters without this conversion.
        unsigned char code = static_cast<unsigned char>(c);
        if (code < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
    }
    return safe;
}

std::string JsonString(const std::string& text) {
    std::string literal = "\"";
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        if (c == '"') literal += "\\\"";
        else if (c == '\\') literal += "\\\\";
        else if (c == '\n') literal += "\\n";
        else if (c == '\r') literal += "\\r";
        else if (c == '\t') literal += "\\t";
        else if (code < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            literal += escaped;
        } else literal += c;
    }
    return literal + "\"";
}

void WriteReportFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file << text;
    // Closing flushes what is still buffered, so a full disk may show only here; the check has to
    // follow it.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}
