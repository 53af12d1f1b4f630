/*
 * Checks that two flags read from the environment hold for the value "1" alone, and not when the
 * variable is unset. Each table row pairs a variable with the function that reads it; the fixture
 * remembers the variable's state, the test sets or unsets it and calls the function, and the
 * fixture then puts the old state back. The last test gives the two variables opposite states,
 * then swaps them within one process, so a flag that kept its first answer would fail as well.
 */
#include "common/HardwareAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct FlagCase {
    const char* variable;
    bool (*flag)();
    std::optional<std::string> value;  // none: the variable is not set
    bool expected;
};

void PrintTo(const FlagCase& flag, std::ostream* out) {
    *out << flag.variable << "=" << (flag.value ? "\"" + *flag.value + "\"" : std::string("unset"));
}

class EnvironmentFlag : public ::testing::TestWithParam<FlagCase> {
protected:
    // The value is copied into a string because a later setenv or unsetenv may invalidate the
    // pointer from getenv. An unset variable leaves saved without a value, which TearDown tells
    // apart from a variable set to "".
    void SetUp() override {
        if (const char* value = std::getenv(GetParam().variable)) saved = value;
    }
    void TearDown() override {
        if (saved)
            setenv(GetParam().variable, saved->c_str(), 1);
        else
            unsetenv(GetParam().variable);
    }
    std::optional<std::string> saved;
};

TEST_P(EnvironmentFlag, HoldsOnlyForOne) {
    const FlagCase& flag = GetParam();
    if (flag.value)
        setenv(flag.variable, flag.value->c_str(), 1);
    else
        unsetenv(flag.variable);
    EXPECT_EQ(flag.flag(), flag.expected) << flag.variable << "=" << flag.value.value_or("(unset)");
}

FlagCase Case(const char* variable, bool (*flag)(), std::optional<std::string> value, bool expected) {
    return FlagCase{variable, flag, std::move(value), expected};
}

// The values rule out shortcuts: "0" and "" a check for mere presence, "11" a look at the first
// character, "1 " a numeric parse that stops at the space.
INSTANTIATE_TEST_SUITE_P(Values, EnvironmentFlag,
                         ::testing::Values(Case("VOKCOMMON_FACTORY", dvmIsFactory, "1", true),
                                           Case("VOKCOMMON_FACTORY", dvmIsFactory, "0", false),
                                           Case("VOKCOMMON_FACTORY", dvmIsFactory, "true", false),
                                           Case("VOKCOMMON_FACTORY", dvmIsFactory, "11", false),
                                           Case("VOKCOMMON_FACTORY", dvmIsFactory, "", false),
                                           Case("VOKCOMMON_FACTORY", dvmIsFactory, std::nullopt, false),
                                           Case("VOKCOMMON_DIAGS_MEDIA", dvmIsDiagsCD, "1", true),
                                           Case("VOKCOMMON_DIAGS_MEDIA", dvmIsDiagsCD, "0", false),
                                           Case("VOKCOMMON_DIAGS_MEDIA", dvmIsDiagsCD, "true", false),
                                           Case("VOKCOMMON_DIAGS_MEDIA", dvmIsDiagsCD, "1 ", false),
                                           Case("VOKCOMMON_DIAGS_MEDIA", dvmIsDiagsCD, "", false),
                                           Case("VOKCOMMON_DIAGS_MEDIA", dvmIsDiagsCD, std::nullopt, false)));

// Each flag reads its own variable only.
TEST(EnvironmentFlags, AreIndependent) {
    setenv("VOKCOMMON_FACTORY", "1", 1);
    unsetenv("VOKCOMMON_DIAGS_MEDIA");
    EXPECT_TRUE(dvmIsFactory());
    EXPECT_FALSE(dvmIsDiagsCD());
    unsetenv("VOKCOMMON_FACTORY");
    setenv("VOKCOMMON_DIAGS_MEDIA", "1", 1);
    EXPECT_FALSE(dvmIsFactory());
    EXPECT_TRUE(dvmIsDiagsCD());
    unsetenv("VOKCOMMON_DIAGS_MEDIA");
}

}  // namespace
