/*
 * Turns text into a JSON literal byte by byte after ValidUtf8: quotes, backslashes and control
 * characters are escaped, and other bytes pass unchanged.
 */
#include "host/report/JsonText.h"

#include <cstdio>

#include "host/report/Utf8Text.h"

std::string JsonString(const std::string& text) {
    std::string literal = "\"";
    for (char c : ValidUtf8(text)) {
        // Without the cast, bytes from 0x80 up could be negative and pass the test for control
        // characters.
        unsigned char code = static_cast<unsigned char>(c);
        if (c == '"')
            literal += "\\\"";
        else if (c == '\\')
            literal += "\\\\";
        else if (c == '\n')
            literal += "\\n";
        else if (c == '\r')
            literal += "\\r";
        else if (c == '\t')
            literal += "\\t";
        else if (code < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            literal += escaped;
        } else
            literal += c;
    }
    return literal + "\"";
}
