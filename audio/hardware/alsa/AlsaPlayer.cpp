#include "audio/hardware/alsa/AlsaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <vector>

#include "audio/hardware/OperatorNotice.h"
#include "audio/hardware/alsa/AlsaPcm.h"
#include "audio/hardware/alsa/Resampler.h"
#include "audio/hardware/alsa/WaveStream.h"
#include "common/Debug.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"

// The moment a playback sounds, or the reason it never will; shared by the caller waiting for
// it and the thread that plays.
class PlaybackStart {
public:
    void Sounding() { Settle(""); }
    void Failed(const std::string& reason) { Settle(reason.empty() ? "playback failed" : reason); }
    // Waits until the playback sounds or fails, at most `limit`; false when neither came in time.
    bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [this] { return settled; });
    }
    // The failure's reason once settled, empty when it sounds.
    std::string Failure() {
        std::lock_guard<std::mutex> lock(mutex);
        return failure;
    }

private:
    void Settle(const std::string& reason) {
        std::lock_guard<std::mutex> lock(mutex);
        // The first outcome stands: once the sound is heard, a later Failed changes nothing, and
        // repeated Sounding calls have no effect.
        if (settled) return;
        settled = true;
        failure = reason;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool settled = false;
    std::string failure;
};

namespace {

// What is read of the file and converted at once: under a second at the usual rates, so what
// the player holds does not grow with the file.
constexpr std::size_t pieceFrames = 16384;

// A playback whose queue stops shrinking this long after the last write has stalled.
constexpr auto drainStall = std::chrono::seconds(2);
constexpr auto drainPoll = std::chrono::milliseconds(2);
// How often a caller waiting for a playback to sound looks whether its run was cancelled.
constexpr auto startPoll = std::chrono::milliseconds(20);

std::vector<std::int16_t> ToSixteenBit(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    // Full scale 1.0 gives 32768, one more than 16 bits hold, so it is clamped to 32767; -1.0 fits
    // as -32768.
    std::transform(samples.begin(), samples.end(), out.begin(), [](float value) {
        return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
    });
    return out;
}

std::string FailureText(const VokError& error) {
    std::string text = error.what();
    if (!error.GetText2().empty()) text += ": " + error.GetText2();
    if (!error.GetText3().empty()) text += ": " + error.GetText3();
    return text;
}

// Frames the device has played of the `written` ones.
std::size_t Played(const AlsaPcm& pcm, std::size_t written) {
    // The minimum keeps the unsigned difference from wrapping should the queue report more than
    // was written.
    return written - std::min<std::size_t>(written, pcm.Queued());
}

}  // namespace

AlsaPlayer::AlsaPlayer(const AlsaDevice& device) : device(device) {}

AlsaPlayer::~AlsaPlayer() { Stop(); }

void AlsaPlayer::Play(const std::string& file, bool wait) {
    std::lock_guard<std::mutex> lock(mutex);
    StopLocked();
    stopping = false;
    std::string why;
    std::optional<WaveStream> sound = WaveStream::Open(file, why);
    if (!sound) {
        const std::string problem = "cannot play " + file + ": not a readable 8- or 16-bit PCM WAV file: " + why;
        dbgprintf("[alsa] %s\n", problem.c_str());
        return NoteForOperator(device.pcm, problem);
    }
    auto start = std::make_shared<PlaybackStart>();
    if (wait) {
        Run(*sound, *start);
    } else {
        playing = std::thread([this, sound = std::move(*sound), start]() mutable {
            // The player's own thread has no run: a stop is its cancel, so that a device open
            // that waits for a server gives up on it as the run's own calls do.
            RunCancelMark stopIsCancel(stopping);
            Run(sound, *start);
        });
    }
    // A run cancelled while the tone is still to sound stops the player instead of waiting.
    while (!start->WaitFor(startPoll))
        if (RunCancelMark::Raised()) stopping = true;
    std::string failure = start->Failure();
    if (failure.empty()) return;
    dbgprintf("[alsa] playback failed: %s\n", failure.c_str());
    // What a cancel cut short (an open given up on) is no news for an operator who canceled.
    if (!RunCancelMark::Raised()) NoteForOperator(device.pcm, failure);
}

bool AlsaPlayer::Stopped() const { return stopping || RunCancelMark::Raised(); }

void AlsaPlayer::Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    StopLocked();
}

void AlsaPlayer::StopLocked() {
    if (!playing.joinable()) return;
    stopping = true;
    playing.join();
}

std::unique_ptr<AlsaPcm> AlsaPlayer::Open(const WaveStream& sound, unsigned int& rate) const {
    auto pcm = std::make_unique<AlsaPcm>(device, SND_PCM_STREAM_PLAYBACK);
    rate = pcm->Configure(SND_PCM_FORMAT_S16_LE, sound.Channels(), static_cast<unsigned int>(sound.Rate()));
    dbgprintf("[alsa] playing on %s: %d channel(s), %d Hz, card rate %u Hz, buffer %lu, period %lu frames\n",
              pcm->Name().c_str(), sound.Channels(), sound.Rate(), rate, pcm->BufferFrames(), pcm->PeriodFrames());
    return pcm;
}

std::vector<std::int16_t> AlsaPlayer::Convert(StreamResampler& converter, const std::vector<float>& piece, bool last) {
    return ToSixteenBit(converter.Convert(piece, last));
}

bool AlsaPlayer::WriteLoop(AlsaPcm& pcm, WaveStream& sound, StreamResampler& converter, PlaybackStart& start,
                           std::size_t& written) {
    const std::size_t period = std::max<snd_pcm_uframes_t>(pcm.PeriodFrames(), 1);
    const auto channels = static_cast<std::size_t>(sound.Channels());
    std::vector<std::int16_t> frames;  // the piece being written, converted
    std::size_t at = 0;                // its frames written
    bool ended = false;
    bool sounding = false;
    const auto opened = std::chrono::steady_clock::now();
    std::string failure;
    const AlsaPcm::StopCheck stopped = [this] { return Stopped(); };
    while (!Stopped()) {
        if (at * channels >= frames.size()) {
            if (ended) break;
            const std::vector<float> piece = sound.Next(pieceFrames);
            ended = sound.Ended();
            frames = Convert(converter, piece, ended);
            at = 0;
            continue;
        }
        const std::size_t count = std::min(period, frames.size() / channels - at);
        if (!pcm.Write(frames.data() + at * channels, count, static_cast<int>(channels) * 2, failure, stopped)) {
            start.Failed(failure);
            return false;
        }
        at += count;
        written += count;
        if (!sounding && Played(pcm, written) >= period) {
            sounding = true;
            dbgprintf("[alsa] %s: the playback sounded %lld ms after its start\n", pcm.Name().c_str(),
                      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - opened)
                                                 .count()));
            start.Sounding();
        }
    }
    return true;
}

// The queue sounds out unless stopped; a stop drops it, and never waits for the tone.
void AlsaPlayer::DrainLoop(AlsaPcm& pcm, std::size_t written, std::size_t audible, PlaybackStart& start) {
    auto lastProgress = std::chrono::steady_clock::now();
    for (std::size_t queued = pcm.Queued(); !Stopped() && queued > 0;) {
        std::this_thread::sleep_for(drainPoll);
        if (Played(pcm, written) >= audible) start.Sounding();
        std::size_t now = pcm.Queued();
        if (now < queued) lastProgress = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - lastProgress > drainStall) break;
        queued = now;
    }
}

void AlsaPlayer::Run(WaveStream& sound, PlaybackStart& start) {
    try {
        unsigned int rate = 0;
        std::unique_ptr<AlsaPcm> pcm = Open(sound, rate);
        StreamResampler converter(sound.Channels(), sound.Rate(), static_cast<int>(rate));
        std::size_t written = 0;
        if (!WriteLoop(*pcm, sound, converter, start, written)) return;
        // A sound shorter than a period sounds once all of it has been played.
        const std::size_t audible = std::min<std::size_t>(std::max<snd_pcm_uframes_t>(pcm->PeriodFrames(), 1), written);
        DrainLoop(*pcm, written, audible, start);
        start.Sounding();
        pcm->Drop();
    } catch (const VokError& error) {
        start.Failed(FailureText(error));
    }
}
