/*
 * Builds the quoted word character by character: it's becomes 'it'\''s'.
 */
#include "simulator/machine/ShellWord.h"

std::string ShellWord(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
