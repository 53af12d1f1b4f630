#pragma once
#include <string>

// Splits a text at any of a set of separator characters. A token is the text between two
// separators (possibly empty); the tokenizer remembers which separator ended the last token.
class StringTokenizer {
public:
    StringTokenizer(const std::string& text, const std::string& separators);
    // True until the token that reaches the end of the text has been read.
    bool HasMoreTokens() const;
    // The next token; empty once the text is used up.
    std::string NextToken();
    // The separator that ended the last token read; '\0' when it ended at the end of the text.
    char GetLastSeparator() const { return lastSeparator; }
    // The text after the separator that ended the last token read.
    std::string LeftOverString() const;

private:
    std::string text;
    std::string separators;
    std::size_t position = 0;
    bool finished = false;
    char lastSeparator = '\0';
};
