// rodadev-host's catalog and identify listings on the simulated bench, read as a person reads
// them, and their raw XML form.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"

namespace {

// The text between the line starting with `first` and the next line starting with `next`
// (or the end), so that a check applies to one device's or one test's part of the listing.
std::string Section(const std::string& text, const std::string& first, const std::string& next) {
    // The match must stand at the start of a line: either at position 0, or right after a newline.
    // In the second case the section begins with that newline.
    std::string::size_type start = text.rfind(first, 0) == 0 ? 0 : text.find("\n" + first);
    if (start == std::string::npos) return "";
    // Searching from start + 1 skips the newline the section itself may begin with. With "\n" as
    // `next` the pattern is two newlines, so the section ends at the first blank line.
    std::string::size_type end = text.find("\n" + next, start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Keeps the order of the objects found and any duplicates, so comparing the result with a list
// checks order and number as well as names.
std::vector<std::string> DeviceNamesOf(const std::string& xml) {
    std::vector<std::string> names;
    for (const XmlObject& device : XmlObject(xml).FindObjects("device"))
        names.push_back(device.GetAttributeValue("name"));
    return names;
}

// One identify run serves the whole suite, which saves starting a host for each test. The tests
// share its result and must not change it.
class HostIdentifyListing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { listing = new HostRun(RunHost({"--simulate", "identify"})); }
    static void TearDownTestSuite() { delete listing; }
    static HostRun* listing;
};

HostRun* HostIdentifyListing::listing = nullptr;

}  // namespace

TEST_F(HostIdentifyListing, ListsTheSpeakerAndTheSimulatedCardWithTheirFacts) {
    // The shared run's exit status is asserted here and not in the suite's other tests; when the
    // host fails, this is the failure that shows its error output.
    ASSERT_EQ(listing->status, 0) << listing->err;
    // Relies on the card being listed before the speaker. The space after each name keeps a longer
    // name with the same beginning from matching.
    const std::string card = Section(listing->out, "Audio0 ", "intspk0 ");
    EXPECT_TRUE(HasLineWith(card, {"Audio0", "Audio device 1", "[soundCard]"})) << card;
    EXPECT_TRUE(HasLineWith(card, {"    Simulated OSS Mixer"})) << "the driver's name describes the card\n" << card;
    EXPECT_TRUE(HasLineWith(card, {"category Multimedia"})) << card;
    EXPECT_TRUE(HasLineWith(card, {"Bus (bus): 0"})) << card;
    EXPECT_TRUE(HasLineWith(card, {"Device (device): 31"})) << card;
    EXPECT_TRUE(HasLineWith(card, {"Function (function): 3"})) << card;
    const std::string speaker = Section(listing->out, "intspk0 ", "\n");
    EXPECT_TRUE(HasLineWith(speaker, {"intspk0", "Internal speaker", "[systemSpeaker]"})) << speaker;
    EXPECT_TRUE(HasLineWith(speaker, {"Port address (spkaddr): 61h"})) << speaker;
}

TEST_F(HostIdentifyListing, ShowsEachTestWithCaptionFlagsAndParameters) {
    // Cuts out one test's part, so that a flag or parameter of the random tone test cannot satisfy
    // the checks below.
    const std::string tone = Section(listing->out, "  continuousToneTest", "  randomToneTest");
    EXPECT_TRUE(HasLineWith(tone, {"continuousToneTest", "Continuous tone test"})) << tone;
    EXPECT_TRUE(HasLineWith(tone, {"Tests the internal speaker by generating a continuous tone"})) << tone;
    EXPECT_TRUE(HasLineWith(tone, {"flags: interactive localOnly singleThread fieldtest"})) << tone;
    EXPECT_TRUE(HasLineWith(tone, {"retries", "int", "default 1", "range 0..5", "Retries"})) << tone;
    EXPECT_TRUE(HasLineWith(tone, {"frequency", "int", "default 700", "range 300..5000", "Tone frequency (hz)"}))
        << tone;
    // What the tone tests play without a frequency is not what their catalog advertises.
    EXPECT_TRUE(HasLineWith(tone, {"frequency", "default 700 (advertised; a run without it uses 900)"})) << tone;
    // The comma directly after the value shows that no "(advertised; ...)" note was put there, as
    // it is for frequency.
    EXPECT_TRUE(HasLineWith(tone, {"retries", "default 1, range"})) << "the others as advertised: " << tone;
}

TEST(HostRunParameters, TheReportSaysWhatTheToneTestPlaysWithoutAFrequency) {
    TempDirectory place;
    const std::string report = place.Path() + "/report.html";
    // No frequency is passed, so the value in the report and the one in the bench log both have to
    // come from the component's own default.
    HostRun run = RunHost({"--simulate", "--bench-log", place.Path() + "/bench.log", "--report", report, "run",
                           "intspk0", "continuousToneTest", "--answer", "1", "--answer", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream page(report);
    std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<code>frequency=900</code> (not sent)"), std::string::npos) << text;
    std::ifstream log(place.Path() + "/bench.log");
    std::string bench((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Integer division gives 1322 for 900 Hz. Had the advertised 700 been played, the count would
    // be 1700, so the log tells the two defaults apart.
    EXPECT_TRUE(HasLineWith(bench, {"speaker count=" + std::to_string(1190000 / 900)})) << "900 Hz it is: " << bench;
}

TEST_F(HostIdentifyListing, ShowsBooleanEnumerationAndStringParameters) {
    // Searched as a whole, since these parameters may belong to any listed test.
    const std::string& out = listing->out;
    EXPECT_TRUE(HasLineWith(out, {"leftChannel", "bool", "default 1", "0 or 1", "Left channel"})) << out;
    EXPECT_TRUE(HasLineWith(
        out, {"FBTRelay", "enum", "default SelectNA", "options SelectNA (N/A), SelectHpLoCombo (HpLoCombo)"}))
        << out;
    EXPECT_TRUE(HasLineWith(out, {"userPrompt", "string", "default \"Please connect"})) << out;
}

TEST_F(HostIdentifyListing, NamesTheDevicesTheXmlReplyHas) {
    HostRun xml = RunHost({"--simulate", "--xml", "identify"});
    ASSERT_EQ(xml.status, 0) << xml.err;
    ASSERT_EQ(XmlObject(xml.out).GetTag(), "idResult") << xml.out;
    std::vector<std::string> names = DeviceNamesOf(xml.out);
    ASSERT_EQ(names, (std::vector<std::string>{"Audio0", "intspk0"}));
    // The two spaces after the name make the listing show exactly this name and not a longer one
    // that begins with it.
    for (const std::string& name : names) EXPECT_TRUE(HasLineWith(listing->out, {name + "  "})) << name;
}

TEST(HostCatalogListing, ListsTheTwoTemplatesWithoutNumbers) {
    HostRun run = RunHost({"--simulate", "catalog"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"intspk", "Internal speaker", "[systemSpeaker]"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"Audio", "Audio device", "[soundCard]"})) << run.out;
    // The template's line contains "Audio" but no instance number; a detected card would appear as
    // Audio0.
    EXPECT_FALSE(HasLineWith(run.out, {"Audio0"})) << run.out;
    EXPECT_FALSE(HasLineWith(run.out, {"Bus (bus)"})) << "a template has no PCI location\n" << run.out;
}

TEST(HostCatalogListing, BriefListingKeepsDeviceAndTestLinesOnly) {
    HostRun full = RunHost({"--simulate", "catalog"});
    HostRun brief = RunHost({"--simulate", "catalog", "--brief"});
    ASSERT_EQ(brief.status, 0) << brief.err;
    EXPECT_FALSE(HasLineWith(brief.out, {"flags:"})) << brief.out;
    EXPECT_FALSE(HasLineWith(brief.out, {"default"})) << brief.out;
    for (const char* test : {"continuousToneTest", "randomToneTest", "wavePlayTest", "waveChannelTest"}) {
        EXPECT_TRUE(HasLineWith(brief.out, {"  ", test})) << test;
        EXPECT_TRUE(HasLineWith(full.out, {"  ", test})) << test;
    }
    // The brief listing must be shorter than a third of the full one: 20 brief lines would need at
    // least 61 full ones. This catches detail lines that the two text checks above do not name.
    EXPECT_LT(Lines(brief.out).size() * 3, Lines(full.out).size());
}

TEST(HostCatalogListing, XmlIsTheComponentsRawReply) {
    HostRun run = RunHost({"--simulate", "catalog", "--xml"});
    ASSERT_EQ(run.status, 0) << run.err;
    XmlObject reply(run.out);
    EXPECT_EQ(reply.GetTag(), "catResult");
    // The catalog names the speaker first, the reverse of the identify reply, and the comparison
    // holds the host to that order.
    EXPECT_EQ(DeviceNamesOf(run.out), (std::vector<std::string>{"intspk", "Audio"}));
}

namespace {

// A null descriptionLine does double duty: it skips the description check and drops Audio0 from
// the expected devices.
struct DriverCase {
    const char* name;
    const char* driver;           // the --bench-driver text
    const char* descriptionLine;  // the card's description line; null when no card is found
};

void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.name; }

class HostIdentifyWithDriverName : public testing::TestWithParam<DriverCase> {};

}  // namespace

TEST_P(HostIdentifyWithDriverName, DescribesTheCardByTheNameTheMixerReports) {
    const DriverCase& c = GetParam();
    // An empty driver name still travels as an argument of its own, so "identify" is not taken for
    // the option's value.
    HostRun run = RunHost({"--simulate", "--bench-driver", c.driver, "identify"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(HasLineWith(run.out, {"Simulated OSS Mixer"})) << "the bench's own name is not used\n" << run.out;
    if (c.descriptionLine) {
        EXPECT_TRUE(HasLineWith(run.out, {c.descriptionLine})) << run.out;
    }
    // The XML reply settles which devices exist, which matters most for the empty name, where the
    // readable listing has no description to look for.
    HostRun xml = RunHost({"--simulate", "--bench-driver", c.driver, "identify", "--xml"});
    std::vector<std::string> expected{"intspk0"};
    // Inserted at the front because the reply lists the card before the speaker.
    if (c.descriptionLine) expected.insert(expected.begin(), "Audio0");
    EXPECT_EQ(DeviceNamesOf(xml.out), expected) << xml.out;
}

// A mixer that gives no driver name means no sound card, even with the audio function on the bus.
INSTANTIATE_TEST_SUITE_P(Bench, HostIdentifyWithDriverName,
                         testing::Values(DriverCase{"NamedDriver", "Bench Codec 97", "    Bench Codec 97"},
                                         DriverCase{"EmptyDriverNameFindsNoCard", "", nullptr}),
                         [](const testing::TestParamInfo<DriverCase>& info) { return info.param.name; });

TEST(HostSimulation, RunsItselfAgainUnderUmockdevWhenThePreloadIsMissing) {
    HostInvocation invocation;
    invocation.arguments = {"--simulate", "identify", "--brief"};
    // Without the variable the first process has no umockdev preload, so finding the simulated
    // card below shows that the host arranged it for itself.
    invocation.unset = {"LD_PRELOAD"};
    HostRun run = RunHost(invocation);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"Audio0", "Audio device 1"})) << "the simulated card, so the bench was there\n"
                                                                    << run.out;
}

TEST(HostDebugOutput, ShowsTheComponentsDebugLinesOnStandardError) {
    HostRun quiet = RunHost({"--simulate", "identify", "--brief"});
    HostRun debug = RunHost({"--simulate", "--debug", "identify", "--brief"});
    ASSERT_EQ(debug.status, 0) << debug.err;
    // The quiet run is the control: its standard error must be entirely empty, which ties the
    // driver line below to --debug.
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(HasLineWith(debug.err, {"driver = Simulated OSS Mixer"})) << debug.err;
}

TEST(HostVersion, TellsTheComponentAndItsVersion) {
    HostRun plain = RunHost({"version"});
    HostRun xml = RunHost({"--xml", "version"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The expected version is read from the XML reply, so a new version needs no change here. Full
    // equality also rules out any further output.
    EXPECT_EQ(plain.out, "vudozeraze.so " + XmlObject(xml.out).GetContent() + "\n");
    EXPECT_EQ(XmlObject(xml.out).GetTag(), "diagVersion");
}
