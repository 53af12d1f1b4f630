/*
 * Passes a sound card's volume, mute, playback and recording calls to a SoundCardBackend, which
 * the card picks at its first use and then keeps. Mixer calls first turn an Output or Input into
 * the channel name the backend expects. Recordings go through a recorder picked by RecorderChoice,
 * and FillWaveDataPtr later asks that choice again for the samples. The installed recording source
 * is shared by the cards of the process, while the backend pointer belongs to each card.
 */
#include "audio/hardware/SoundCard.h"

#include <atomic>

#include "audio/component/TestCatalog.h"
#include "audio/component/audioxml.h"
#include "audio/hardware/LevelWord.h"
#include "audio/hardware/Mixer.h"
#include "audio/hardware/RecorderChoice.h"
#include "audio/hardware/RecordingSource.h"
#include "audio/hardware/SoundCardBackendChoice.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"
#include "test/Test.h"

ClassRegistrar<SoundCard> SoundCardClassRegistrar;

namespace {
std::atomic<RecordingSource*> recordingSource{nullptr};
}

SoundCard::SoundCard(const std::string& name) : Device(name, true) {}

// The atomic backend pointer cannot be copied implicitly, so each field is listed here, and a new
// field must be added by hand. The copy shares the original's backend; if none was chosen yet, the
// copy makes its own choice later.
SoundCard::SoundCard(const SoundCard& other)
    : Device(other),
      SoundCardChannels(other),
      pciLocationKnown(other.pciLocationKnown),
      bus(other.bus),
      device(other.device),
      function(other.function),
      alsaCard(other.alsaCard),
      backend(other.backend.load()) {}

// The caller's version is dropped and Device gets 0. None of the fields declared in SoundCard are
// streamed.
void SoundCard::ReadAndWrite(ptstream& stream, direction dir, unsigned int) { Device::ReadAndWrite(stream, dir, 0); }

void SoundCard::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

std::string SoundCard::GetClassName() const { return audioxml::soundCard; }

void SoundCard::Initialize() { Backend().BeginRun(); }

void SoundCard::Uninitialize() { Backend().EndRun(); }

void SoundCard::SetBusDevFn(int busNumber, int deviceNumber, int functionNumber) {
    bus = busNumber;
    device = deviceNumber;
    function = functionNumber;
}

// Clearing the pointer makes the next Backend() call choose again with the new index.
void SoundCard::SetAlsaCard(int index) {
    alsaCard = index;
    backend = nullptr;
}

// With the pointer set, Backend() makes no choice of its own. Only the address is kept, so the
// backend must outlive the card and its copies.
void SoundCard::ReachThrough(SoundCardBackend& chosen, int alsaCardIndex) {
    alsaCard = alsaCardIndex;
    backend = &chosen;
}

void SoundCard::SetOutputVolume(Output output, unsigned short percent) { SetOutputVolume(output, percent, percent); }

void SoundCard::SetOutputVolume(Output output, Volume volume) {
    SetOutputVolume(output, static_cast<unsigned short>(VolumeToPercent(volume)));
}

// The other two overloads end here: one percent value is used for both sides, and a Volume is
// turned into a percent first. The range is not checked here.
void SoundCard::SetOutputVolume(Output output, unsigned short left, unsigned short right) {
    Backend().SetVolume(OutputLineName(output), left, right);
}

void SoundCard::SetInputVolume(Input input, unsigned short percent) { SetInputVolume(input, percent, percent); }

void SoundCard::SetInputVolume(Input input, Volume volume) {
    SetInputVolume(input, static_cast<unsigned short>(VolumeToPercent(volume)));
}

void SoundCard::SetInputVolume(Input input, unsigned short left, unsigned short right) {
    Backend().SetVolume(InputLineName(input), left, right);
}

unsigned short SoundCard::GetOutputVolume(Output output) {
    return levelword::Levels(Backend().GetVolume(OutputLineName(output)));
}

unsigned short SoundCard::GetInputVolume(Input input) {
    return levelword::Levels(Backend().GetVolume(InputLineName(input)));
}

void SoundCard::SetInputLine(Input input) { Backend().SelectLine(InputLineName(input)); }

void SoundCard::SetMute(Output output, bool mute) { Backend().SetMute(OutputLineName(output), mute); }

// Uses SetInputMute rather than SetMute, because a backend may override it to do more for an
// input; the base version just forwards to SetMute.
void SoundCard::SetMute(Input input, bool mute) { Backend().SetInputMute(InputLineName(input), mute); }

SoundCardBackend& SoundCard::Backend() const {
    SoundCardBackend* chosen = backend.load();
    if (chosen) return *chosen;
    // Two first uses at once choose alike; whichever is kept, the card keeps it.
    SoundCardBackend* expected = nullptr;
    chosen = &SoundCardBackendFor(alsaCard);
    // When another thread stored first, the exchange fails and writes that thread's pointer into
    // `expected`, so both callers get the same backend.
    return backend.compare_exchange_strong(expected, chosen) ? *chosen : *expected;
}

void SoundCard::AddInterfaceProperties(XmlObject& element) const {
    SoundCardBackend& reached = Backend();
    if (!reached.ShowsInterfaceProperties()) return;
    element.AddProperty("audioBackend", Translate("Sound interface"), reached.Name(), xafTechnical);
    element.AddProperty("audioDevice", Translate("Sound device"), reached.DeviceName(), xafTechnical);
}

bool SoundCard::FillWaveDataPtr(unsigned char** data, unsigned int* size, char* file) {
    RecordingSource* source = RecorderForFetch(recordingSource);
    // Checked before the source is called, so a false from here leaves the caller's variables as
    // they were.
    if (!source || !data || !size) return false;
    return source->Fill(data, size, file ? file : "");
}

void SoundCard::WavePlay(std::string file, bool wait) { Backend().PlayWave(file, wait); }

void SoundCard::WavePlay(int, bool) {
    throw VokError("Function not implemented", "Soundcard::WavePlay(int frequency, bool wait)", "");
}

void SoundCard::WaveRecord(std::string file, int milliseconds, bool stereo) {
    SoundCardBackend& backend = Backend();
    // The tone started for this recording has done its work however the recording ends.
    struct PlaybackStopper {
        SoundCardBackend& backend;
        // Runs on a normal return and on a throw. The object is created before the recorder is
        // looked up, so a missing recorder also stops the tone.
        ~PlaybackStopper() { backend.StopWave(); }
    } stopPlayback{backend};
    // Also remembers the choice, even a null one, so a fetch after a failed attempt does not
    // return an older recorder's samples.
    RecordingSource* source = RecorderForRecording(recordingSource, backend.Recorder());
    if (!source) throw VokError("Function not implemented", "Soundcard::WaveRecord", "");
    source->Record(file, milliseconds, stereo);
}

void SoundCard::MidiPlay(std::string file, bool) { Backend().PlayMidi(file); }

// The source must stay alive while installed, and after its removal until another recording
// replaces it as the remembered recorder.
void SoundCard::SetRecordingSource(RecordingSource* source) { recordingSource = source; }

void SoundCard::DoID(XmlObject& element, bool catalog) {
    element.SetAttribute(xmldef::category, Translate("Multimedia"));
    // Unset locations read 0, which would look like a real address, hence the flag.
    if (pciLocationKnown) {
        element.AddProperty(audioxml::bus, Translate("Bus"), bus, 0);
        element.AddProperty(audioxml::device, Translate("Device"), device, 0);
        element.AddProperty(audioxml::function, Translate("Function"), function, 0);
    }
    // The OSS card's element stays as it always was; only a card reached otherwise says how.
    if (!catalog) AddInterfaceProperties(element);
    for (SoundCardTestCreator create : SoundCardTestCreators()) {
        Test* test = create(this);
        AddTest(test);
        element.AddObject(test->GetXmlElement());
    }
}
