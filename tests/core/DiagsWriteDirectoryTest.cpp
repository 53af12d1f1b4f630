#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/TestComponent.h"
#include "simulator/machine/TempDirectory.h"

namespace {

struct DirectoryCase {
    const char* name;
    // Tells a variable that is not set from one that is set to an empty string; value is "" in
    // both cases.
    bool set;
    std::string value;  // "{dir}" stands for an existing directory
    std::string expected;
};

class DiagsWriteDirectory : public ::testing::TestWithParam<DirectoryCase> {
protected:
    // The kept answer outlives a test, so without this a case would be given the directory found
    // by the one before it.
    void SetUp() override { TestComponent::diagsWriteDirectory.clear(); }
    void TearDown() override {
        unsetenv("TARVEXWRITEDIR");
        TestComponent::diagsWriteDirectory.clear();
    }

    // The temporary directory exists only once the test body runs, long after the parameters were
    // built, so they carry a placeholder. Only the first one is replaced; 5 is the length of
    // "{dir}".
    static std::string Expand(std::string text, const std::string& directory) {
        std::string::size_type at = text.find("{dir}");
        if (at != std::string::npos) text.replace(at, 5, directory);
        return text;
    }
};

}  // namespace

TEST_P(DiagsWriteDirectory, FollowsTheEnvironment) {
    TempDirectory directory;
    if (GetParam().set) setenv("TARVEXWRITEDIR", Expand(GetParam().value, directory.Path()).c_str(), 1);
    EXPECT_EQ(TestComponent::GetDiagsWriteDirectory(), Expand(GetParam().expected, directory.Path()));
}

INSTANTIATE_TEST_SUITE_P(Values, DiagsWriteDirectory,
                         ::testing::Values(DirectoryCase{"Unset", false, "", "."},
                                           DirectoryCase{"Empty", true, "", "."},
                                           DirectoryCase{"Missing", true, "/no/such/place", "."},
                                           DirectoryCase{"Existing", true, "{dir}", "{dir}"},
                                           DirectoryCase{"SlashEnded", true, "{dir}/", "{dir}"},
                                           DirectoryCase{"MissingSlashEnded", true, "/no/such/place/", "."}),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

TEST(DiagsWriteDirectoryCache, ReadsTheVariableOncePerProcess) {
    TestComponent::diagsWriteDirectory.clear();
    TempDirectory directory;
    setenv("TARVEXWRITEDIR", directory.Path().c_str(), 1);
    EXPECT_EQ(TestComponent::GetDiagsWriteDirectory(), directory.Path());
    // /tmp is a different directory from the first, so getting the first again shows that the
    // variable was not read a second time.
    setenv("TARVEXWRITEDIR", "/tmp", 1);
    EXPECT_EQ(TestComponent::GetDiagsWriteDirectory(), directory.Path());
    unsetenv("TARVEXWRITEDIR");
    TestComponent::diagsWriteDirectory.clear();
}
