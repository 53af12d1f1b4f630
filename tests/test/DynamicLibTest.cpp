#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/Debug.h"
#include "test/DynamicLib.h"

namespace {

// Captures the debug output for the length of a test.
class DebugCapture {
public:
    // Output is switched on and each line is appended to text, so a test can search everything
    // written since this object was made.
    DebugCapture() {
        EnableDebugOutput(true);
        SetDebugSink([this](const std::string& line) { text += line; });
    }
    // The sink holds a pointer to this object, so it must be removed before the object goes; a
    // later debug line would otherwise write into a dead string.
    ~DebugCapture() {
        SetDebugSink(nullptr);
        EnableDebugOutput(false);
    }
    std::string text;
};

TEST(DynamicLib, FindsAFunctionInALoadedLibrary) {
    void* library = OpenDynamicLib("libm.so.6");
    ASSERT_NE(nullptr, library);
    // The lookup returns an untyped address, so the cast supplies the signature. It must match the
    // C function exactly, as nothing checks it.
    auto cosine = reinterpret_cast<double (*)(double)>(GetFnAddress(library, "cos"));
    ASSERT_NE(nullptr, cosine);
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    // M_PI is only the nearest double to pi, so the result is compared with a tolerance.
    EXPECT_NEAR(-1.0, cosine(M_PI), 1e-12);
    EXPECT_EQ(nullptr, GetFnAddress(library, "no_such_function_here"));
    EXPECT_EQ(nullptr, GetFnAddress(library, nullptr));
    EXPECT_TRUE(CloseDynamicLib(library));
}

TEST(DynamicLib, MissingLibraryGivesNullAndTheReason) {
    DebugCapture debug;
    EXPECT_EQ(nullptr, OpenDynamicLib("libno-such-library-here.so"));
    // The null return does not say what went wrong, so the debug text must at least name the
    // library that was asked for.
    EXPECT_NE(std::string::npos, debug.text.find("libno-such-library-here.so")) << debug.text;
}

// A failed open must not turn into a search of the whole process.
TEST(DynamicLib, NullHandleFindsNothing) {
    EXPECT_EQ(nullptr, GetFnAddress(nullptr, "cos"));
    EXPECT_FALSE(CloseDynamicLib(nullptr));
}

struct LibNameCase {
    const char* path;
    const char* name;
};

class GetLibNameTable : public ::testing::TestWithParam<LibNameCase> {};

TEST_P(GetLibNameTable, NamesTheLibrary) { EXPECT_EQ(GetParam().name, GetLibName(GetParam().path)); }

INSTANTIATE_TEST_SUITE_P(
    GetLibName, GetLibNameTable,
    ::testing::Values(LibNameCase{"/opt/x/librodadev.so.1", "rodadev"}, LibNameCase{"vudozeraze.so", "vudozeraze"},
                      LibNameCase{"/usr/lib/diag/vudozeraze.so", "vudozeraze"}, LibNameCase{"libm.so.6", "m"},
                      LibNameCase{"/lib/x86_64/libfoo.socket.so", "foo"}, LibNameCase{"/usr/lib/mylib.so", "mylib"},
                      LibNameCase{"liblib.so", "lib"}, LibNameCase{"/a.so/libplain", "plain"},
                      LibNameCase{"/usr/lib/", ""}, LibNameCase{"", ""}));

TEST(GetLibName, NullPathIsEmpty) { EXPECT_EQ("", GetLibName(nullptr)); }

}  // namespace
