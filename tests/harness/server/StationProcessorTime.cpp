/*
 * Measures the processor time that audio work costs on a sound server whose playback loops back
 * into its capture. One measurement runs the host on a loopback test, taking the verdict from its
 * standard output and the recorded milliseconds from the debug lines on its standard error. The
 * other plays a generated tone with aplay while arecord records. Both start their programs through
 * RunHost with the station's client environment and use the processor time it reports, so the
 * station has to outlive the call.
 */
#include "tests/harness/server/StationProcessorTime.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <future>

#include "simulator/machine/TempDirectory.h"
#include "tests/harness/PcmWaveText.h"
#include "tests/harness/PrivateMedia.h"
#include "tests/harness/server/SoundServerStation.h"

namespace {

using Clock = std::chrono::steady_clock;

// An array rather than a pointer, so that sizeof minus one is the length of the text.
constexpr char recordingLine[] = "[alsa] recording ";

double Seconds(std::chrono::microseconds time) { return static_cast<double>(time.count()) / 1e6; }

// A tone at half of full scale, 48000 Hz 16-bit stereo, written as a WAV file.
bool WriteTone(const std::string& path, double seconds) {
    const int rate = 48000, channels = 2;
    // Five seconds give 240000 frames, which with two channels make 480000 samples.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t n = 0; n < frames; ++n) {
        // The peak of 16384 fits a 16-bit sample, whose maximum is 32767; at 1000 Hz one period is
        // exactly 48 frames.
        const auto sample =
            static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(n) / rate)));
        samples.insert(samples.end(), {sample, sample});
    }
    std::ofstream out(path, std::ios::binary);
    out << PcmWaveText(channels, rate, 16, samples);
    return static_cast<bool>(out);
}

}  // namespace

const std::vector<LoopbackRun>& LoopbackRuns() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<LoopbackRun> runs = {
        {"frequencyResponseMono", {"frequencyResponseTest"}},
        {"frequencyResponseStereo", {"frequencyResponseTest", "TestRecordingFormat=SelectStereo"}},
        {"harmonicDistortion", {"harmonicDistortionTest"}},
        {"volumeLoopbackToMic", {"volumeLoopbackToMicTest"}},
        {"volumeLoopbackToMicByMaster", {"volumeLoopbackToMicTest", "masterVolume=1", "minPowerdB=50"}},
        {"internalLoopbackToLine", {"internalLoopbackToLineTest"}},
        {"micNoise", {"micNoiseTest"}},
        {"waveRecord", {"waveRecordTest", "--answer", "1", "--answer", "1", "--answer", "1"}},
        {"headphoneMuteLine", {"headphoneMuteLineTest", "minPowerdB=50", "--answer", "1"}},
        {"fidelityCrosstalk", {"fidelityCrosstalkTest"}},
        {"lineMuteSpeaker", {"lineMuteSpeakerTest", "minPowerdB=50", "--answer", "1"}},
    };
    return runs;
}

ProcessorTimeRun MeasureHostOnStation(const SoundServerStation& station, const LoopbackRun& test) {
    PrivateMedia media;
    HostInvocation invocation;
    invocation.arguments = {"--backend",  "alsa",    "--device", "default", "--media",
                            media.Path(), "--debug", "run",      "Audio0"};
    // The test's words have to follow `run Audio0` directly, as they begin with the test's name.
    invocation.arguments.insert(invocation.arguments.end(), test.run.begin(), test.run.end());
    invocation.arguments.insert(invocation.arguments.end(), {"--retries", "0"});
    invocation.unset = {"LD_PRELOAD", "ALSA_CONFIG_PATH"};
    invocation.set = station.ClientEnvironment();
    invocation.limit = std::chrono::seconds(60);
    ProcessorTimeRun run;
    const Clock::time_point started = Clock::now();
    run.host = RunHost(invocation);
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    run.cpuSeconds = Seconds(run.host.cpu);
    for (const std::string& line : Lines(run.host.out)) {
        // The first result line decides. From "result: passed in 3 s" the 8 characters of the
        // prefix are dropped and the text up to the next space, "passed", is kept; without a space
        // the whole rest is the state.
        if (line.rfind("result: ", 0) != 0) continue;
        const std::string result = line.substr(8);
        run.state = result.substr(0, result.find(' '));
        break;
    }
    for (const std::string& line : Lines(run.host.err)) {
        const auto at = line.find(recordingLine);
        if (at == std::string::npos) continue;
        const std::string rest = line.substr(at + sizeof(recordingLine) - 1);
        // Only lines that give a length count: "1500 ms from ..." adds 1.5 seconds, as stod reads
        // the leading number and stops at the space. stod throws when the text does not begin with
        // a number.
        if (rest.find(" ms from ") == std::string::npos) continue;
        run.audioSeconds += std::stod(rest) / 1000.0;
        ++run.recordings;
    }
    return run;
}

PeerProcessorTime MeasurePeersOnStation(const SoundServerStation& station, double seconds) {
    PeerProcessorTime result;
    TempDirectory scratch;
    const std::string tone = scratch.Path() + "/peer-tone.wav";
    const std::string recording = scratch.Path() + "/peer-recording.wav";
    if (!WriteTone(tone, seconds)) {
        result.failure = "cannot write " + tone;
        return result;
    }
    auto tool = [&](const std::string& program, std::vector<std::string> arguments) {
        HostInvocation invocation;
        invocation.program = program;
        invocation.arguments = std::move(arguments);
        invocation.unset = {"LD_PRELOAD", "ALSA_CONFIG_PATH"};
        invocation.set = station.ClientEnvironment();
        // The tone's own length plus 20 seconds: 5 seconds of sound allow 25000 ms.
        invocation.limit = std::chrono::milliseconds(static_cast<long>(seconds * 1000) + 20000);
        return RunHost(invocation);
    };
    const std::string frames = std::to_string(static_cast<long>(seconds * 48000));
    // The async policy starts the recorder at once on its own thread; a deferred one would wait
    // for get() and record only after the tone had ended. The lambda refers to this function's
    // locals, so get() has to come before the return.
    std::future<HostRun> recorder = std::async(std::launch::async, tool, "/usr/bin/arecord",
                                               std::vector<std::string>{"-q", "-D", "default", "-f", "S16_LE", "-c",
                                                                        "2", "-r", "48000", "-s", frames, recording});
    const HostRun player = tool("/usr/bin/aplay", {"-q", "-D", "default", tone});
    const HostRun captured = recorder.get();
    // Processor time over the tone's length, so 0.1 s spent on 5 s of sound gives 0.02; `seconds`
    // must be above zero. A failed tool keeps its 0, and if both fail, both messages end up in
    // `failure`.
    if (player.status == 0) result.aplay = Seconds(player.cpu) / seconds;
    if (captured.status == 0) result.arecord = Seconds(captured.cpu) / seconds;
    if (player.status != 0) result.failure += "aplay: " + player.err;
    if (captured.status != 0) result.failure += "arecord: " + captured.err;
    return result;
}
