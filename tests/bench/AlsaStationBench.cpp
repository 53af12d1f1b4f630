/*
 * Connects the PCM's capture side to the simulated station. The constructor installs a factory in
 * the PCM; for a recording it turns the played sound into a reference signal, starts a station
 * recording and wraps it in a StationCapture. BeforeCommand and PromptAnswered let the operator
 * change the cabling between recordings. A capture writes its note when it is destroyed, so
 * LogLines shows a recording only after it has ended.
 */
#include "tests/bench/AlsaStationBench.h"

#include <cstring>

#include "common/StringUtils.h"

namespace {

// One recording rendered by the station. alsa-lib may ask for the same frames again before
// it takes them, so what the station rendered is kept and served by position.
class StationCapture : public BenchCapture {
public:
    using Note = std::function<void(const std::string&)>;
    StationCapture(std::unique_ptr<StationRecording> recording, std::string what, Note note)
        : recording(std::move(recording)), what(std::move(what)), note(std::move(note)) {}
    ~StationCapture() override {
        // Written at the end so that the summary covers what was read. Members are destroyed after
        // this body, so `recording` is still there.
        if (note) note("recording " + what + ": " + recording->Summary());
    }
    void Fill(std::int16_t* samples, std::size_t frames, std::uint64_t position) override {
        const std::size_t frameBytes = static_cast<std::size_t>(recording->Format().BytesPerFrame());
        // With 4 bytes per frame, position 100 and 50 frames need 600 bytes. If 480 are rendered,
        // 120 more are read; asking for the same frames again reads nothing.
        const std::size_t wanted = static_cast<std::size_t>(position + frames) * frameBytes;
        while (rendered.size() < wanted) {
            // The buffer grows to give Read room and is then cut back to what came, so its size
            // stays the count of rendered bytes that the loop condition relies on.
            std::size_t have = rendered.size();
            rendered.resize(wanted);
            std::size_t got = recording->Read(rendered.data() + have, wanted - have);
            rendered.resize(have + got);
            if (got == 0) break;
        }
        std::memcpy(samples, rendered.data() + position * frameBytes, frames * frameBytes);
    }

private:
    std::unique_ptr<StationRecording> recording;
    std::string what;
    Note note;
    // Kept from frame 0 on and never trimmed, since Fill uses the position as an index into it.
    std::vector<unsigned char> rendered;
};

std::shared_ptr<const ReferenceSignal> ReferenceOf(const std::shared_ptr<const BenchPlayedSound>& played) {
    if (!played) return nullptr;
    auto reference = std::make_shared<ReferenceSignal>();
    reference->channels = played->channels;
    reference->rate = played->rate;
    reference->samples = played->samples;
    return reference;
}

}  // namespace

// `state` goes in twice, as the mixer and as the relays. It must be declared before `station`, and
// `station` before `person`, as each is built on the one before.
AlsaStationBench::AlsaStationBench(const FakeAlsaControl& control, const SimulatedPorts& ports, AlsaBenchPcm& pcm,
                                   unsigned int seed)
    : state(control, ports), station(state, state, seed), person(station), pcm(pcm) {
    // The recording takes the channels and rate the capture asks for; the reference keeps those of
    // the played sound, which may differ.
    pcm.SetCaptureFactory([this](std::shared_ptr<const BenchPlayedSound> played, int channels, int rate) {
        RecordingFormat format;
        format.encoding = RecordingFormat::Encoding::S16LE;
        format.channels = channels;
        format.rate = rate;
        std::string what = played ? strprintf("<played %zu frames at %d Hz>", played->Frames(), played->rate)
                                  : std::string("<nothing plays>");
        return std::make_unique<StationCapture>(station.StartRecording(ReferenceOf(played), format), what,
                                                [this](const std::string& line) { Note(line); });
    });
}

// The factory holds `this` and the PCM lives longer, so it must be taken out here.
AlsaStationBench::~AlsaStationBench() { pcm.SetCaptureFactory(nullptr); }

void AlsaStationBench::BeforeCommand(const std::string& commandXml) {
    // An empty name means the command starts no test: the PCM's run goes on and nothing is noted.
    const std::string test = person.PrepareCommand(commandXml);
    if (test.empty()) return;
    // Sounds played before this run belong to earlier ones.
    pcm.NewRun();
    Note("cabled for " + test + ": " + station.Cabling().Describe());
}

void AlsaStationBench::PromptAnswered(const std::string& message) {
    // A copy from before the answer, so that an answer that moves no cable leaves no note.
    const StationCabling before = station.Cabling();
    person.Answered(message);
    const StationCabling after = station.Cabling();
    if (after != before) Note("operator answered \"" + message + "\": " + after.Describe());
}

void AlsaStationBench::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    notes.push_back(line);
}

std::vector<std::string> AlsaStationBench::LogLines() const {
    std::vector<std::string> lines;
    std::string faults;
    for (StationFault fault : station.Faults()) faults += std::string(faults.empty() ? "" : " ") + StationFaultName(fault);
    lines.push_back("station faults: " + (faults.empty() ? std::string("none") : faults));
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& line : notes) lines.push_back("station " + line);
    return lines;
}
