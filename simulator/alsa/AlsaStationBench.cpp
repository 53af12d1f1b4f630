#include "simulator/alsa/AlsaStationBench.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/StringUtils.h"

namespace {

// The tone's amplitude, from its power rather than its highest sample: a reference converted to
// the card's rate is interpolated between its 8-bit samples, and their rounding puts peaks up
// to 1 % above the tone. The loudest channel counts, as the highest sample of either did.
double PeakOf(const BenchPlayedSound& played) {
    const std::size_t frames = played.Frames();
    double loudest = 0;
    for (int channel = 0; channel < played.channels && frames > 0; ++channel) {
        double power = 0;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            const double sample = played.samples[frame * played.channels + channel];
            power += sample * sample;
        }
        loudest = std::max(loudest, std::sqrt(2 * power / frames));
    }
    return loudest;
}

// A paced bench's recording starts as far into its time-aligned sound as the station's
// recordings start into their reference.
static_assert(AlsaBenchPcm::alignedLeadSeconds == StationRecording::playbackLeadSeconds);

// One recording rendered by the station. alsa-lib may ask for the same frames again before
// it takes them, so what the station rendered is kept and served by position. On a bench that
// keeps time the sound heard grows while the recording goes on; the station's reference
// follows it before each rendering.
class StationCapture : public BenchCapture {
public:
    using Done = std::function<void(const FinishedRecording&, const std::string& summary)>;
    StationCapture(std::shared_ptr<const BenchPlayedSound> played, std::shared_ptr<ReferenceSignal> reference,
                   std::unique_ptr<StationRecording> recording, FinishedRecording facts, Done done)
        : played(std::move(played)),
          reference(std::move(reference)),
          recording(std::move(recording)),
          facts(std::move(facts)),
          done(std::move(done)) {}
    void Ended(std::uint64_t framesTaken) override {
        // A time-aligned sound is known only once the recording has heard it.
        if (played && played->leadFrames > 0) {
            facts.reference =
                strprintf("<heard in time, %zu frames at %d Hz>", played->Frames() - played->leadFrames, played->rate);
            facts.referencePeak = PeakOf(*played);
        }
        facts.paths = recording->Paths();
        facts.frames = static_cast<std::size_t>(framesTaken);
        if (done) done(facts, recording->Summary());
    }
    void Fill(void* samples, std::size_t frames, std::uint64_t position) override {
        const std::size_t frameBytes = static_cast<std::size_t>(recording->Format().BytesPerFrame());
        const std::size_t wanted = static_cast<std::size_t>(position + frames) * frameBytes;
        Follow();
        while (rendered.size() < wanted) {
            std::size_t have = rendered.size();
            rendered.resize(wanted);
            std::size_t got = recording->Read(rendered.data() + have, wanted - have);
            rendered.resize(have + got);
            if (got == 0) break;
        }
        std::memcpy(samples, rendered.data() + position * frameBytes, frames * frameBytes);
    }

private:
    void Follow() {
        if (!played || !reference || played->samples.size() <= reference->samples.size()) return;
        reference->samples.insert(reference->samples.end(), played->samples.begin() + reference->samples.size(),
                                  played->samples.end());
    }

    std::shared_ptr<const BenchPlayedSound> played;
    std::shared_ptr<ReferenceSignal> reference;
    std::unique_ptr<StationRecording> recording;
    FinishedRecording facts;
    Done done;
    std::vector<unsigned char> rendered;
};

std::shared_ptr<ReferenceSignal> ReferenceOf(const std::shared_ptr<const BenchPlayedSound>& played) {
    if (!played) return nullptr;
    auto reference = std::make_shared<ReferenceSignal>();
    reference->channels = played->channels;
    reference->rate = played->rate;
    reference->samples = played->samples;
    return reference;
}

}  // namespace

AlsaStationBench::AlsaStationBench(const FakeAlsaControl& control, const SimulatedPorts& ports, AlsaBenchPcm& pcm,
                                   unsigned int seed)
    : state(control, ports), station(state, state, seed), person(station), pcm(pcm) {
    pcm.SetCaptureFactory([this](std::shared_ptr<const BenchPlayedSound> played, int channels, int rate,
                                 bool eightBit) {
        RecordingFormat format;
        format.encoding = eightBit ? RecordingFormat::Encoding::U8 : RecordingFormat::Encoding::S16LE;
        format.channels = channels;
        format.rate = rate;
        FinishedRecording facts;
        facts.reference = played ? strprintf("<played %zu frames at %d Hz>", played->Frames(), played->rate)
                                 : std::string("<nothing plays>");
        facts.referencePeak = played ? PeakOf(*played) : 0.0;
        std::shared_ptr<ReferenceSignal> reference = ReferenceOf(played);
        auto recording = station.StartRecording(reference, format);
        return std::make_unique<StationCapture>(
            played, reference, std::move(recording), facts,
            [this](const FinishedRecording& recording, const std::string& summary) { Finished(recording, summary); });
    });
}

AlsaStationBench::~AlsaStationBench() { pcm.SetCaptureFactory(nullptr); }

void AlsaStationBench::BeforeCommand(const std::string& commandXml) {
    const std::string test = person.PrepareCommand(commandXml);
    if (test.empty()) return;
    // Sounds played before this run belong to earlier ones.
    pcm.NewRun();
    journal.Note("cabled for " + test + ": " + station.Cabling().Describe());
    // A codec card's jacks are its own names; which of them the cables reach is the station's rule.
    const std::string jacks = state.CableJacks();
    if (!jacks.empty()) journal.Note("jacks: " + jacks);
}

void AlsaStationBench::PromptAnswered(const std::string& message) {
    if (person.Answered(message))
        journal.Note("operator answered \"" + message + "\": " + station.Cabling().Describe());
}

void AlsaStationBench::Finished(const FinishedRecording& recording, const std::string& summary) {
    journal.Note("recording " + recording.reference + ": " + summary);
    std::lock_guard<std::mutex> lock(mutex);
    finished.push_back(recording);
}

std::vector<FinishedRecording> AlsaStationBench::Recordings() const {
    std::lock_guard<std::mutex> lock(mutex);
    return finished;
}

void AlsaStationBench::Forget() {
    journal.Forget();
    std::lock_guard<std::mutex> lock(mutex);
    finished.clear();
}

std::vector<std::string> AlsaStationBench::LogLines() const { return journal.Lines(station.Faults()); }
