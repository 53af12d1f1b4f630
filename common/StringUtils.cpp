/*
 * String helpers: formatting into a std::string, copies in new[] memory, and comparisons that
 * ignore case or order digit runs by their value.
 */
#include "common/StringUtils.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

std::string strprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // vsnprintf uses up its argument list, so measuring the length needs a copy of its own.
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        // One character more for the terminator vsnprintf writes, cut off again below. An empty
        // result or a format error skips this and gives an empty string.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, arguments);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(arguments);
    return text;
}

// The caller frees the copy with delete[]. Null gives an empty string, not null.
char* stringdup(const char* text) {
    std::size_t length = text ? std::strlen(text) : 0;
    char* copy = new char[length + 1];
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* stringdup(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

int compare_nocase(const std::string& a, const std::string& b, std::size_t count) {
    return ::strncasecmp(a.c_str(), b.c_str(), count);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs starting at a[i] and b[j] by value and moves both indices past them.
int CompareNumbers(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigit(b[j + 1])) ++j;
    // Leading zeros are skipped by now, but the last digit of a run stays, so "000" counts as "0".
    std::size_t startA = i, startB = j;
    while (i < a.size() && IsDigit(a[i])) ++i;
    while (j < b.size() && IsDigit(b[j])) ++j;
    std::size_t lengthA = i - startA, lengthB = j - startB;
    // Without leading zeros the longer run is the larger number. Nothing is converted, so long
    // runs cannot overflow.
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    return a.compare(startA, lengthA, b, startB, lengthB);
}

}  // namespace

// Puts "img9" before "img10". A result of 0 does not mean identical texts: "a01" and "a1" compare
// equal.
int strnumcmp(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            int order = CompareNumbers(a, i, b, j);
            if (order != 0) return order < 0 ? -1 : 1;
            continue;
        }
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text ran out while all before was equal; the one with characters left sorts last.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}
