#pragma once
#include <cstddef>
#include <string>

// printf-style formatting into a string; a format error gives the empty string.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A heap copy of `text` that the receiver releases with delete[]; null gives an empty copy.
char* stringdup(const char* text);
char* stringdup(const std::string& text);
// 0 when the first `count` characters of both texts are equal, letter case ignored;
// by default the whole texts are compared.
int compare_nocase(const std::string& a, const std::string& b, std::size_t count = std::string::npos);
// Orders names with embedded numbers by their value: "x2" < "x10". Negative, 0 or positive.
int strnumcmp(const std::string& a, const std::string& b);
