#pragma once
#include <string>

// `c`, or '?' for a control XML 1.0 cannot carry, not even as a character reference: those
// below a blank except tab, line feed and carriage return.
char XmlCharacter(char c);
// ValidUtf8(`text`) with the characters XML 1.0 cannot carry replaced: the controls as
// XmlCharacter replaces them, U+FFFE and U+FFFF by U+FFFD.
std::string XmlSafe(const std::string& text);
