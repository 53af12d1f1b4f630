#pragma once
#include <string>

// Helpers the result reports share.

// Seconds with three decimals, as both report formats write durations.
std::string SecondsText(double seconds);
// `text` with every byte that does not begin a well-formed UTF-8 sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF)
// replaced by U+FFFD, as a reader of UTF-8 shows it.
std::string ValidUtf8(const std::string& text);
// `c`, or '?' for a control XML 1.0 cannot carry, not even as a character reference: those
// below a blank except tab, line feed and carriage return.
char XmlCharacter(char c);
// ValidUtf8(`text`) with the characters XML 1.0 cannot carry replaced: the controls as
// XmlCharacter replaces them, U+FFFE and U+FFFF by U+FFFD.
std::string XmlSafe(const std::string& text);
// ValidUtf8(`text`) as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);
// Writes `text` to `path`; raises std::runtime_error naming the file when that fails, after
// removing the regular file it had begun.
void WriteReportFile(const std::string& path, const std::string& text);
