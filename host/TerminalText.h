#pragma once
#include <string>

// `text` as the terminal may show it: every control character but line feed and tab (C0, DEL,
// and the C1 controls U+0080..U+009F in UTF-8) written out as `\xHH` (`\u00HH` for C1), so that
// a driver name, a caption, a translation or a parameter value the component passes on cannot
// set the terminal's title or colours or move its cursor. Everything else is left as it is.
std::string TerminalText(const std::string& text);
// `text` as one line of the terminal: TerminalText, with line ends as spaces, for a message
// that scripts read a line at a time and that may carry what the operator typed.
std::string TerminalLine(const std::string& text);
