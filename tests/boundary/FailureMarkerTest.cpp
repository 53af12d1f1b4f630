// The failure marker left on factory boot media after the first failed command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Each case runs the component in an empty temporary working directory with two environment
// variables set, sends it a bogus command, and looks at which file has appeared there. The fixture
// sets the variables before the component is created and blanks them after the case. A separate
// test starts with a marker already in place and checks that its text survives.
struct MarkerCase {
    const char* factory;
    const char* media;
    const char* componentAttribute;
    const char* expectedMarker;  // null: no marker at all
};

class FailureMarker : public ::testing::TestWithParam<MarkerCase> {
protected:
    void SetUp() override {
        setenv("VOKCOMMON_FACTORY", GetParam().factory, 1);
        setenv("VOKCOMMON_DIAGS_MEDIA", GetParam().media, 1);
    }
    void TearDown() override {
        setenv("VOKCOMMON_FACTORY", "", 1);
        setenv("VOKCOMMON_DIAGS_MEDIA", "", 1);
    }

    static std::string Read(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

constexpr char markerLine[] = "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>\n";

}  // namespace

TEST_P(FailureMarker, IsWrittenOnlyOnFactoryBootMedia) {
    TempDirectory directory;
    WorkingDirectory inside(directory.Path());
    ScriptedHost host;
    ComponentBoundary component;
    component.Initialize("<config/>");
    component.Register(&ScriptedHost::Callback);
    // Only the part after the last slash is expected in the marker's name: "../../escape.so" has
    // to give "escape.so.failure.version" inside the directory, not a file two levels up.
    component.Execute(std::string("<bogus component=\"") + GetParam().componentAttribute + "\"/>");
    const char* expected = GetParam().expectedMarker;
    if (!expected) {
        // The -A option lists dot files too, so the shell command returns 0 only for a directory
        // with nothing in it.
        EXPECT_EQ(system(("test -z \"$(ls -A " + directory.Path() + ")\"").c_str()), 0) << "no file may appear";
        return;
    }
    EXPECT_EQ(Read(directory.Path() + "/" + expected), markerLine);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, FailureMarker,
    ::testing::Values(MarkerCase{"1", "1", "vudozeraze.so", "vudozeraze.so.failure.version"},
                      MarkerCase{"1", "1", "/opt/diags/vudozeraze.so.2", "vudozeraze.so.2.failure.version"},
                      MarkerCase{"1", "1", "../../escape.so", "escape.so.failure.version"},
                      MarkerCase{"1", "1", "vudozeraze", nullptr}, MarkerCase{"0", "1", "vudozeraze.so", nullptr},
                      MarkerCase{"1", "0", "vudozeraze.so", nullptr}, MarkerCase{"1", "", "vudozeraze.so", nullptr}));

TEST(FailureMarkerFile, IsNeverRewritten) {
    TempDirectory directory;
    WorkingDirectory inside(directory.Path());
    setenv("VOKCOMMON_FACTORY", "1", 1);
    setenv("VOKCOMMON_DIAGS_MEDIA", "1", 1);
    // The name has to be the one the component would choose for "vudozeraze.so"; under another
    // name the text would survive without proving anything.
    std::string marker = directory.WriteFile("vudozeraze.so.failure.version", "earlier\n");
    ComponentBoundary component;
    component.Initialize("<config/>");
    // The marker is asked for directly and then by a failing command, so one look at the file
    // covers both ways of writing it.
    component.CreateTestComponentFailureLogFile("vudozeraze.so");
    component.Execute("<bogus component=\"vudozeraze.so\"/>");
    std::ifstream file(marker);
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "earlier");
}
