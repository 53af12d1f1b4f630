// Turns the committed text seeds of binary inputs into the bytes they describe, so that no
// binary file needs to be committed. A seed text holds pairs of hex digits, "quoted text"
// taken byte for byte (\" and \\ inside), blanks and line ends, and comments from # to the
// end of the line. Usage: unhex OUTPUT_DIRECTORY FILE.hex...; each FILE.hex becomes FILE.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

int HexDigit(char c) {
    if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::runtime_error(std::string("not a hex digit: '") + c + "'");
}

// Reads the quoted text that starts after position `at`; returns the position after its end.
std::size_t QuotedText(const std::string& text, std::size_t at, std::string& bytes) {
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        bytes += text[at];
    }
    if (at >= text.size()) throw std::runtime_error("unterminated quoted text");
    return at + 1;
}

std::string Bytes(const std::string& text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (c == '#') {
            at = text.find('\n', at);
            if (at == std::string::npos) break;
        } else if (c == '"') {
            at = QuotedText(text, at, bytes);
        } else {
            if (at + 1 >= text.size()) throw std::runtime_error("odd number of hex digits");
            bytes += static_cast<char>(HexDigit(c) * 16 + HexDigit(text[at + 1]));
            at += 2;
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY FILE.hex...\n", argv[0]);
        return 2;
    }
    std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out);
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path source(argv[i]);
        std::ifstream in(source, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            std::ofstream(out / source.stem(), std::ios::binary | std::ios::trunc) << Bytes(text);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.what());
            return 1;
        }
    }
    return 0;
}
