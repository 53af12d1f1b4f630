#include "host/report/HtmlText.h"

#include <charconv>
#include <cmath>

#include "host/report/Utf8Text.h"
#include "host/report/XmlText.h"

std::string HtmlText(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    // The page says it is UTF-8; a byte that is none would make the reader guess, as JUnit's
    // and JSON's readers would refuse it.
    for (char c : ValidUtf8(text)) {
        if (c == '&')
            safe += "&amp;";
        else if (c == '<')
            safe += "&lt;";
        else if (c == '>')
            safe += "&gt;";
        else if (c == '"')
            safe += "&quot;";
        else if (c == '\'')
            safe += "&#39;";
        // An inline SVG is XML.
        else
            safe += XmlCharacter(c);
    }
    return safe;
}

std::string HtmlWithBreaks(const std::string& text) {
    std::string safe = HtmlText(text);
    const std::string escapedBreak = "&lt;br&gt;";
    for (std::string::size_type at = safe.find(escapedBreak); at != std::string::npos;
         at = safe.find(escapedBreak, at + 4))
        safe.replace(at, escapedBreak.size(), "<br>");
    return safe;
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    // to_chars never consults the locale, so a report written from any process reads alike.
    char text[512];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) return "0";
    return std::string(text, written.ptr);
}
