#pragma once
#include <string>

// `text` as one word of a POSIX shell's command line, whatever it holds: in single quotes, a
// quote inside written as '\''. The empty text is ''.
std::string ShellWord(const std::string& text);
