// rodadev-host latency on the sound-server station's loop in real time, through alsa-lib's
// "default": the server's loop itself is a null sink's monitor, which adds nothing, so what a
// healthy loop reads is the two streams' buffering; a delay line, a muted loop and an inverting
// one are made by the server's own means, as a person would make them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/harness/HostProcess.h"
#include "tests/harness/server/SoundServerStation.h"

namespace {

// The five readings must agree within this many frames: the streams' positions are exact, and
// the phase reads fractions of a frame; two frames is what the delay line is checked to.
constexpr double consistentFrames = 2;
// pw-loopback's delay line (-d 0.1) at 48 kHz.
constexpr double delayLineFrames = 4800;

HostRun Latency(const SoundServerStation& station, const std::vector<std::string>& arguments) {
    HostInvocation invocation;
    invocation.arguments = {"latency"};
    invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
    invocation.unset = {"LD_PRELOAD", "ALSA_CONFIG_PATH"};
    invocation.set = station.ClientEnvironment();
    invocation.limit = std::chrono::seconds(30);
    return RunHost(invocation);
}

// Every number the JSON gives `key`, in order ("null" as NaN).
std::vector<double> Numbers(const std::string& json, const std::string& key) {
    std::vector<double> numbers;
    const std::regex pattern("\"" + key + "\": (-?[0-9.]+|null)");
    for (auto match = std::sregex_iterator(json.begin(), json.end(), pattern); match != std::sregex_iterator(); ++match)
        numbers.push_back((*match)[1] == "null" ? std::nan("") : std::strtod((*match)[1].str().c_str(), nullptr));
    return numbers;
}

// The JSON's channelResults' round trips, and each reading's (five a channel), checked to be
// a healthy loop's: both channels heard, positive and consistent.
std::vector<double> HealthyRoundTrips(const HostRun& run) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\"result\": \"measured\""), std::string::npos) << run.out;
    const std::vector<double> readings = Numbers(run.out, "roundTripFrames");
    // Per channel: its median, then its five readings.
    EXPECT_EQ(readings.size(), 2u * 6) << run.out;
    std::vector<double> medians;
    for (std::size_t channel = 0; channel + 6 <= readings.size(); channel += 6) {
        const double median = readings[channel];
        EXPECT_GT(median, 0) << run.out;
        for (std::size_t r = 1; r < 6; ++r) EXPECT_NEAR(readings[channel + r], median, consistentFrames) << run.out;
        medians.push_back(median);
    }
    for (double spread : Numbers(run.out, "spreadFrames")) EXPECT_LE(spread, consistentFrames) << run.out;
    return medians;
}

TEST(StationLatency, HealthyLoopTellsAPersonFiveConsistentReadings) {
    SoundServerStation station;
    const HostRun run = Latency(station, {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"through ALSA device \"default\" at 48000 Hz, 5 readings"})) << run.out;
    for (const char* channel : {"left: ", "right: "}) {
        const std::regex figure(std::string("  ") + channel + "([0-9.]+) frames, ([0-9.]+) ms\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.out, match, figure)) << run.out;
        const double frames = std::strtod(match[1].str().c_str(), nullptr);
        EXPECT_GT(frames, 0);
        EXPECT_NEAR(std::strtod(match[2].str().c_str(), nullptr), frames / 48.0, 0.001);
    }
    EXPECT_TRUE(HasLineWith(run.out, {"readings:", "frames; spread"})) << run.out;
    EXPECT_EQ(run.out.find("inverted"), std::string::npos) << run.out;
}

TEST(StationLatency, DelayLineRaisesTheRoundTripByItsDelay) {
    SoundServerStation station;
    const std::vector<double> before = HealthyRoundTrips(Latency(station, {"--json", "-"}));
    std::string output;
    // The server's own delay line between the clients' output and the cable; its pid printed, so
    // the test ends it itself.
    ASSERT_EQ(station.RunClient("pw-loopback -d 0.1 --capture-props='media.class=Audio/Sink node.name=delayline "
                                "audio.position=[FL FR]' --playback-props='target.object=station "
                                "audio.position=[FL FR]' >/dev/null 2>&1 & echo $!; "
                                "for i in $(seq 100); do pactl list short sinks | grep -q delayline && break; "
                                "sleep 0.05; done; pactl set-default-sink delayline",
                                output),
              0)
        << output;
    const std::string loopback = output.substr(0, output.find('\n'));
    const std::vector<double> after = HealthyRoundTrips(Latency(station, {"--json", "-"}));
    station.RunClient("kill " + loopback, output);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t channel = 0; channel < before.size(); ++channel)
        EXPECT_NEAR(after[channel] - before[channel], delayLineFrames, consistentFrames);
}

TEST(StationLatency, MutedLoopIsNoSignalAndFails) {
    SoundServerStation station(ServerFault::MutedLoop);
    const HostRun text = Latency(station, {});
    EXPECT_EQ(text.status, 1) << text.out << text.err;
    EXPECT_TRUE(HasLineWith(text.out, {"left: no signal"})) << text.out;
    EXPECT_TRUE(HasLineWith(text.out, {"right: no signal"})) << text.out;
    EXPECT_EQ(text.out.find(" ms"), std::string::npos) << "no figure for a loop that returned nothing\n" << text.out;
    const HostRun json = Latency(station, {"--json", "-"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"result\": \"no signal\""), std::string::npos) << json.out;
    for (double frames : Numbers(json.out, "roundTripFrames")) EXPECT_TRUE(std::isnan(frames)) << json.out;
}

TEST(StationLatency, InvertingLoopIsSaidSo) {
    SoundServerStation station;
    std::string output;
    // swh-plugins' inverter as the output the clients play into.
    ASSERT_EQ(station.RunClient("pactl load-module module-ladspa-sink sink_name=inverted sink_master=station "
                                "plugin=inv_1429 label=inv >/dev/null && pactl set-default-sink inverted",
                                output),
              0)
        << output;
    const HostRun run = Latency(station, {});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"left: ", " ms, inverted (the loop reverses the polarity)"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"right: ", " ms, inverted (the loop reverses the polarity)"})) << run.out;
    const HostRun json = Latency(station, {"--json", "-"});
    EXPECT_EQ(Numbers(json.out, "roundTripFrames").size(), 12u) << json.out;
    EXPECT_EQ(json.out.find("\"inverted\": false"), std::string::npos) << json.out;
}

}  // namespace
