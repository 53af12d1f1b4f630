// rodadev-host on the simulated machine of today: no OSS mixer, an ALSA card; and the
// interface forced either way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"

TEST(HostBackend, IdentifiesTheAlsaCardByItsMixerNameAndSaysHowItIsReached) {
    // --debug matters here: the line about the sound card path is looked for on standard error,
    // apart from the listing on standard output.
    HostRun run = RunHost({"--simulate", "--backend", "alsa", "--debug", "identify"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"Audio0", "Audio device 1", "[soundCard]"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"    Simulated ALSA Codec"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"Function (function): 3"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"(audioBackend): alsa"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"(audioDevice): hw:0"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.err, {"sound card path: alsa (hw:0)"})) << run.err;
}

// The bench's "default" is a PCM with no control of its own, as JACK's is: a card named after it.
TEST(HostBackend, IdentifiesANamedPcmWithoutAMixerAsTheSoundCard) {
    // Only --device differs from the command line of the test before, so the changed audioDevice
    // value and path line come from the named PCM.
    HostRun run = RunHost({"--simulate", "--backend", "alsa", "--device", "default", "--debug", "identify"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"Audio0", "Audio device 1", "[soundCard]"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"(audioDevice): default"})) << run.out;
    // A device without a mixer must not be taken for a missing card, so the listing may not say so
    // anywhere.
    EXPECT_EQ(run.out.find("no sound card"), std::string::npos) << run.out;
    EXPECT_TRUE(HasLineWith(run.err, {"sound card path: alsa (default), as configured, without a mixer: ",
                                      "its control default cannot be opened"}))
        << run.err;
}

TEST(HostBackend, OnTheOssBenchTheOssPathIsTakenAndShowsNoInterface) {
    // Chosen by itself the OSS path prints what it always printed; forced, it says so.
    struct Case {
        // pathLine tells whether standard error must name the path taken: false when the host
        // chooses OSS itself, true when --backend forces it.
        std::vector<std::string> arguments;
        bool pathLine;
    };
    const Case cases[] = {{{"--simulate", "--debug", "identify"}, false},
                          {{"--simulate", "--backend", "oss", "--debug", "identify"}, true}};
    for (const Case& row : cases) {
        HostRun run = RunHost(row.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(HasLineWith(run.out, {"    Simulated OSS Mixer"})) << run.out;
        // The interface is kept out of the listing in both rows, even when it was forced.
        EXPECT_EQ(run.out.find("audioBackend"), std::string::npos) << run.out;
        // Comparing with pathLine checks presence and absence with one line. The next check looks
        // for the bare words, so in the unforced row a path line with any other wording fails too.
        EXPECT_EQ(HasLineWith(run.err, {"sound card path: oss (/dev/mixer), as configured"}), row.pathLine) << run.err;
        EXPECT_EQ(run.err.find("sound card path") != std::string::npos, row.pathLine) << run.err;
    }
}

TEST(HostBackend, RunsALoopbackTestOnTheAlsaStationAndFailsItUnderAFault) {
    // Holds the log of the healthy run only; the faulty run is judged by its status and output.
    TempDirectory scratch;
    const std::string log = scratch.Path() + "/bench.log";
    HostRun healthy = RunHost({"--simulate", "--backend", "alsa", "--bench-log", log, "--answer", "1", "--answer", "1",
                               "run", "Audio0", "frequencyResponseTest"});
    EXPECT_EQ(healthy.status, 0) << healthy.out << healthy.err;
    // Read only after RunHost has returned, when the run that writes the log is over.
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(HasLineWith(text, {"alsa control Mic Capture Switch=1,1"})) << text;
    EXPECT_TRUE(HasLineWith(text, {"alsa pcm capture 1 ch 48000 Hz S16"})) << text;
    EXPECT_TRUE(HasLineWith(text, {"station recording <played", "input mic"})) << text;
    // The same test and answers as the healthy run, with the loopback taken away, so the changed
    // outcome comes from the fault alone.
    HostRun faulty = RunHost({"--simulate", "--backend", "alsa", "--bench-fault", "no-loopback", "--answer", "1",
                              "--answer", "1", "run", "Audio0", "frequencyResponseTest"});
    EXPECT_EQ(faulty.status, 1) << faulty.out << faulty.err;
    EXPECT_TRUE(HasLineWith(faulty.out, {"Insufficient signal power"})) << faulty.out;
}

TEST(HostBackend, WithoutAlsaLibTheAlsaPathFindsNoCardAndSaysWhy) {
    HostInvocation invocation;
    invocation.arguments = {"--simulate", "--backend", "alsa", "--debug", "identify"};
    // LD_PRELOAD takes a list separated by spaces. The value names the umockdev library as well as
    // the refusing one, because setting the variable replaces any earlier value as a whole.
    invocation.set = {"LD_PRELOAD=libumockdev-preload.so.0 " + BinaryDirectory() +
                      "/librodadev_refused_alsa_libraries.so"};
    HostRun run = RunHost(invocation);
    // A missing alsa-lib is no failure of identify: the command still succeeds and lists intspk0,
    // and only Audio0 is left out.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Audio0"), std::string::npos) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"intspk0"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.err, {"[audio] alsa-lib cannot be opened: ", "No such file or directory"})) << run.err;
    EXPECT_TRUE(HasLineWith(run.err, {"[audio] sound card path: alsa, no card"})) << run.err;
}

// The converter (libsoxr) is needed only where the card lacks a sound's rate: without it the
// card is still there and plays what needs no conversion; a card that needs one says libsoxr.
TEST(HostBackend, WithoutTheConverterTheCardStaysAndOnlyAConversionNeedsIt) {
    // The same refusing library as in the test before; RODADEV_REFUSED_LIBRARIES below names
    // libsoxr as what it refuses, so that alsa-lib can still be opened.
    const std::string preload =
        "LD_PRELOAD=libumockdev-preload.so.0 " + BinaryDirectory() + "/librodadev_refused_alsa_libraries.so";
    // Both runs share these arguments, so only the environment tells them apart. --retries 0 keeps
    // a failing test to one try.
    const std::vector<std::string> run = {"--simulate",
                                          "--backend",
                                          "alsa",
                                          "--debug",
                                          "--answer",
                                          "1",
                                          "--answer",
                                          "1",
                                          "--retries",
                                          "0",
                                          "run",
                                          "Audio0",
                                          "frequencyResponseTest"};
    HostInvocation native;
    native.arguments = run;
    native.set = {preload, "RODADEV_REFUSED_LIBRARIES=libsoxr.so.0"};
    HostRun atTheRecordingsRate = RunHost(native);
    // The missing converter is reported on standard error, yet the test passes because nothing had
    // to be converted.
    EXPECT_EQ(atTheRecordingsRate.status, 0) << atTheRecordingsRate.out << atTheRecordingsRate.err;
    EXPECT_TRUE(HasLineWith(atTheRecordingsRate.err, {"libsoxr, which converts, cannot be opened"}))
        << atTheRecordingsRate.err;

    // A copy, so the preload and the refused libsoxr carry over, and the rate limit added next is
    // the one difference between the runs.
    HostInvocation converting = native;
    // With the card held to 48000 Hz the test's sounds need converting, which now fails the test
    // with the name of the library.
    converting.set.push_back("RODADEV_BENCH_ALSA_RATES=48000");
    HostRun needsConversion = RunHost(converting);
    EXPECT_EQ(needsConversion.status, 1) << needsConversion.out << needsConversion.err;
    // The operator's output must give the error as well as its cause, the library and the system's
    // reason for not opening it.
    EXPECT_TRUE(HasLineWith(needsConversion.out, {"error: Sound conversion not available"})) << needsConversion.out;
    EXPECT_TRUE(HasLineWith(needsConversion.out, {"libsoxr", "No such file or directory"})) << needsConversion.out;
}
