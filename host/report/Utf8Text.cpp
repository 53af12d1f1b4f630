/*
 * Copies text while checking it as UTF-8: ValidUtf8 asks SequenceLength at each position, then
 * appends the whole sequence or puts a replacement for one byte.
 */
#include "host/report/Utf8Text.h"

namespace {

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629's table), 0 when there is none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    // Reads past the end give 0, which fails every tail test, so a sequence cut short by the end
    // of the text is refused.
    auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    auto tail = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    // C0 and C1 are left out because they could only encode characters below 0x80 in overlong
    // form.
    if (lead >= 0xc2 && lead <= 0xdf) return tail(1) ? 2 : 0;
    if (lead == 0xe0) return tail(1, 0xa0) && tail(2) ? 3 : 0;
    if (lead == 0xed) return tail(1, 0x80, 0x9f) && tail(2) ? 3 : 0;  // no surrogates
    if (lead >= 0xe1 && lead <= 0xef) return tail(1) && tail(2) ? 3 : 0;
    if (lead == 0xf0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (lead >= 0xf1 && lead <= 0xf3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    if (lead == 0xf4) return tail(1, 0x80, 0x8f) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            valid += utf8Replacement;
            // Only one byte is skipped, so a good character after a broken start survives: E2 82
            // 41 gives two replacements and "A".
            ++at;
            continue;
        }
        valid.append(text, at, length);
        at += length;
    }
    return valid;
}
