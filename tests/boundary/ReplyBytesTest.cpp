// The catalog and identification replies, and the debug output beside them, are the bytes
// the reference texts in tests/reference/replies hold: how the replies are built may change,
// what a host receives may not.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness/ReplyRecording.h"

// Found by GoogleTest next to the type, so it must not sit in the unnamed namespace.
void PrintTo(const ReplyScenario& scenario, std::ostream* out) { *out << scenario.label; }

namespace {

// The file's bytes; ok false when it cannot be read.
std::string ReadReference(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplyBytes : public ::testing::TestWithParam<ReplyScenario> {};

}  // namespace

TEST_P(ReplyBytes, AreTheReferenceBytes) {
    const ReplyRecording recording = RecordReplies(GetParam());
    const std::string folder = ReplyReferenceDirectory() + "/" + GetParam().label;
    for (const ReplyFile& file : ReplyFiles()) {
        bool ok = false;
        const std::string expected = ReadReference(folder + "/" + file.name, ok);
        ASSERT_TRUE(ok) << "no reference text " << folder << "/" << file.name;
        EXPECT_EQ(recording.*file.text, expected) << file.name << " of " << GetParam().label;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReplyBytes, ::testing::ValuesIn(ReplyScenarios()),
                         [](const ::testing::TestParamInfo<ReplyScenario>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name;
                         });
