// One quoting for every command line the bench hands a shell: the shell gives back each word
// as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "simulator/machine/ShellWord.h"

namespace {

// What /bin/sh makes of `word` as one argument of printf.
std::string AsTheShellReadsIt(const std::string& word) {
    FILE* pipe = popen(("printf '[%s]' " + ShellWord(word)).c_str(), "r");
    if (!pipe) return "popen failed";
    std::string output;
    char chunk[256];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the shell failed";
    return output;
}

TEST(ShellWord, TheShellReadsBackEveryTextAsOneWord) {
    const char* const texts[] = {"plain",      "",        "two words", "it's",        "''",
                                 "$HOME `id`", "a;b|c&d", "*?[x]",     "back\\slash", "line\nbreak",
                                 "\"double\"", "~user",   "#comment",  "-n"};
    for (const char* text : texts) EXPECT_EQ(AsTheShellReadsIt(text), "[" + std::string(text) + "]") << text;
}

TEST(ShellWord, QuotesEvenAPlainWord) {
    EXPECT_EQ(ShellWord("plain"), "'plain'");
    EXPECT_EQ(ShellWord(""), "''");
    EXPECT_EQ(ShellWord("it's"), "'it'\\''s'");
}

}  // namespace
