#pragma once
#include <string>

// `text` safe inside HTML and SVG, as element content and as a quoted attribute value; bytes
// that are no UTF-8 replaced by U+FFFD (see ValidUtf8).
std::string HtmlText(const std::string& text);
// The component's own texts use "<br>" for line breaks (failure reports): kept as breaks,
// everything else escaped.
std::string HtmlWithBreaks(const std::string& text);
// A number with `decimals` decimals in the C form, whatever the process's locale; "0" for one
// that is not finite or too long to write.
std::string Fixed(double value, int decimals);
