/*
 * Walks a text once from left to right, cutting a token at each separator character; `position`
 * marks where the next token starts.
 */
#include "common/StringTokenizer.h"

StringTokenizer::StringTokenizer(const std::string& text, const std::string& separators)
    : text(text), separators(separators) {}

bool StringTokenizer::HasMoreTokens() const { return !finished; }

std::string StringTokenizer::NextToken() {
    if (finished) return "";
    std::size_t end = text.find_first_of(separators, position);
    if (end == std::string::npos) {
        std::string token = text.substr(position);
        position = text.size();
        lastSeparator = '\0';
        // Only a token without a closing separator ends the walk, so "a," gives "a" and then an
        // empty token, and an empty text gives one empty token.
        finished = true;
        return token;
    }
    std::string token = text.substr(position, end - position);
    lastSeparator = text[end];
    position = end + 1;
    return token;
}

std::string StringTokenizer::LeftOverString() const { return position < text.size() ? text.substr(position) : ""; }
