#pragma once
#include <string>

// U+FFFD, the character a reader of UTF-8 shows where it cannot read one.
inline constexpr char utf8Replacement[] = "\xef\xbf\xbd";

// `text` with every byte that does not begin a well-formed UTF-8 sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF)
// replaced by U+FFFD, as a reader of UTF-8 shows it.
std::string ValidUtf8(const std::string& text);
