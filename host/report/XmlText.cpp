/*
 * Makes text fit for XML 1.0 by repairing its UTF-8 first and then replacing forbidden characters.
 */
#include "host/report/XmlText.h"

#include "host/report/Utf8Text.h"

char XmlCharacter(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for controls without
    // this cast.
    unsigned char code = static_cast<unsigned char>(c);
    return code < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : c;
}

std::string XmlSafe(const std::string& text) {
    std::string safe;
    std::string valid = ValidUtf8(text);
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (valid.compare(at, 2, "\xef\xbf") == 0 && at + 2 < valid.size() &&
            (valid[at + 2] == '\xbe' || valid[at + 2] == '\xbf')) {
            safe += utf8Replacement;
            // Together with the loop's own step this passes all three bytes.
            at += 2;
        } else {
            safe += XmlCharacter(valid[at]);
        }
    }
    return safe;
}
