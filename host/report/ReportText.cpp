/*
 * Turns durations and arbitrary bytes into text a report can hold, and writes the finished text to
 * disk. XmlSafe and JsonString pass their input through ValidUtf8 first, so their own loops meet
 * only well-formed sequences and can work byte by byte.
 */
#include "host/report/ReportText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
    return text;
}

namespace {

const char replacement[] = "\xef\xbf\xbd";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629's table), 0 when there is none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    // Past the end this gives 0, which no tail range accepts, so a sequence cut short at the end
    // of the text fails without reading beyond it.
    auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    auto tail = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    if (lead >= 0xc2 && lead <= 0xdf) return tail(1) ? 2 : 0;
    // After E0 a second byte below A0 would be an overlong form: E0 80 80 would spell U+0000 in
    // three bytes.
    if (lead == 0xe0) return tail(1, 0xa0) && tail(2) ? 3 : 0;
    if (lead == 0xed) return tail(1, 0x80, 0x9f) && tail(2) ? 3 : 0;  // no surrogates
    if (lead >= 0xe1 && lead <= 0xef) return tail(1) && tail(2) ? 3 : 0;
    if (lead == 0xf0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (lead >= 0xf1 && lead <= 0xf3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    if (lead == 0xf4) return tail(1, 0x80, 0x8f) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            valid += replacement;
            // Only one byte is skipped, so a valid character after a broken lead survives: E2 41
            // becomes U+FFFD and then A.
            ++at;
            continue;
        }
        valid.append(text, at, length);
        at += length;
    }
    return valid;
}

char XmlCharacter(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // controls, breaking multi-byte characters.
    unsigned char code = static_cast<unsigned char>(c);
    return code < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : c;
}

std::string XmlSafe(const std::string& text) {
    std::string safe;
    std::string valid = ValidUtf8(text);
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (valid.compare(at, 2, "\xef\xbf") == 0 && at + 2 < valid.size() &&
            (valid[at + 2] == '\xbe' || valid[at + 2] == '\xbf')) {
            safe += replacement;
            at += 2;
        } else {
            safe += XmlCharacter(valid[at]);
        }
    }
    return safe;
}

std::string JsonString(const std::string& text) {
    std::string literal = "\"";
    for (char c : ValidUtf8(text)) {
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
    // Closing flushes the buffer, so a full disk may show up only here; the stream is therefore
    // tested again after it.
    file.close();
    if (file) return;
    // The error text is taken before lstat and unlink can overwrite errno.
    std::string failure = "cannot write " + path + ": " + std::strerror(errno);
    // A page or file cut short (a full disk) would read as a whole one; a device is left as it is.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::unlink(path.c_str()) == 0)
        failure += " (what was written of it is removed)";
    throw std::runtime_error(failure);
}
