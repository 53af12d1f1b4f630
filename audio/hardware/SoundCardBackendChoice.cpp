#include "audio/hardware/SoundCardBackendChoice.h"

#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "audio/hardware/Mixer.h"
#include "audio/hardware/OperatorNotice.h"
#include "audio/hardware/alsa/AlsaBackend.h"
#include "audio/hardware/alsa/AlsaCards.h"
#include "audio/hardware/alsa/AlsaLibrary.h"
#include "audio/hardware/oss/OssBackend.h"
#include "audio/hardware/probe/OssMixerInfo.h"
#include "common/Debug.h"
#include "core/InitializeConfiguration.h"

namespace {

constexpr const char* oss = "oss";
constexpr const char* alsa = "alsa";

std::string Forced() {
    std::string named = InitializeAttribute("audioBackend", "");
    return named == oss || named == alsa ? named : "";
}

// The ALSA device the configuration names ("audioDevice"); empty for discovery's choice.
std::string NamedDevice() { return InitializeAttribute("audioDevice", ""); }

std::string Automatic() {
    // Naming a device is naming the interface it belongs to.
    if (!NamedDevice().empty()) return alsa;
    if (::access(mixer_device.c_str(), F_OK) == 0) return oss;
    return FirstAlsaCard() >= 0 ? alsa : oss;
}

OssBackend& Oss() {
    static OssBackend backend;
    return backend;
}

// One backend per device for the process: a playback left sounding by one call is the one the
// next call stops.
AlsaBackend& Alsa(const AlsaDevice& device) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<AlsaBackend>> backends;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<AlsaBackend>& backend = backends[(device.named ? "named " : "card ") + device.pcm];
    if (!backend) backend = std::make_unique<AlsaBackend>(device);
    return *backend;
}

// The backend of the interface `chosen` for the card with ALSA index `alsaCard`.
SoundCardBackend& BackendOf(const std::string& chosen, int alsaCard) {
    if (chosen == oss) return Oss();
    const std::string named = NamedDevice();
    if (!named.empty()) return Alsa(AlsaDevice::Named(named));
    if (alsaCard < 0) alsaCard = FirstAlsaCard();
    // Without any card the ALSA calls fail quietly, as the OSS ones do without a mixer.
    return Alsa(AlsaDevice::OfCard(alsaCard < 0 ? 0 : alsaCard));
}

void NamedDeviceDriverName(const std::string& named, SoundCardDriver& found) {
    AlsaCardIdentity card;
    const AlsaDevice device = AlsaDevice::Named(named);
    const std::string& control = device.control;
    std::string failure;
    if (!DescribeAlsaControl(control, card, &failure)) {
        std::string why = "its control " + control + " cannot be opened: " + failure;
        // A PCM without a mixer control of its own (JACK's, a plugin chain of the user's) still
        // plays and records: the card it stands for is named after it. A kernel card without
        // its control is not there.
        std::string pcmFailure;
        if (!device.onKernelCard && AlsaPcmOpens(named, &pcmFailure)) {
            found.name = named;
            dbgprintf("[audio] sound card path: alsa (%s), as configured, without a mixer: %s\n", named.c_str(),
                      why.c_str());
            return;
        }
        if (!pcmFailure.empty()) why += ", nor does its PCM open: " + pcmFailure;
        dbgprintf("[audio] sound card path: alsa (%s), as configured: %s\n", named.c_str(), why.c_str());
        // The device was named, so its absence is no accident: the operator hears why.
        NoteForOperator(named, why);
        return;
    }
    found.name = card.name;
    dbgprintf("[driver] name: %s\n", found.name.c_str());
    dbgprintf("[audio] sound card path: alsa (%s), as configured\n", named.c_str());
}

void AlsaDriverName(const std::optional<PciLocation>& scanned, SoundCardDriver& found) {
    std::string unavailable;
    if (!AlsaLibrary::Available(&unavailable))
        dbgprintf("[audio] alsa-lib cannot be opened: %s\n", unavailable.c_str());
    const std::string named = NamedDevice();
    if (!named.empty()) return NamedDeviceDriverName(named, found);
    std::vector<AlsaCardIdentity> cards = ListAlsaCards();
    const AlsaCardIdentity* card = ChooseAlsaCard(cards, scanned);
    if (!card) {
        dbgprintf("[audio] sound card path: alsa, no card\n");
        return;
    }
    found.alsaCard = card->index;
    found.name = card->name;
    dbgprintf("[driver] name: %s\n", found.name.c_str());
    dbgprintf("[audio] sound card path: alsa (hw:%d)%s\n", card->index, Forced().empty() ? "" : ", as configured");
}

void OssDriverName(SoundCardDriver& found) {
    // The automatic choice of OSS says nothing, so that its debug output stays as it always was.
    if (!Forced().empty()) dbgprintf("[audio] sound card path: oss (%s), as configured\n", mixer_device.c_str());
    ReadOssMixerName(mixer_device, &found.name);
}

// "oss" or "alsa": the interface a card would be reached through now.
std::string ChosenBackendName() {
    std::string forced = Forced();
    return forced.empty() ? Automatic() : forced;
}

}  // namespace

SoundCardBackend& SoundCardBackendFor(int alsaCard) { return BackendOf(ChosenBackendName(), alsaCard); }

SoundCardDriver SoundCardDriverName(const std::optional<PciLocation>& scanned) {
    const std::string chosen = ChosenBackendName();
    SoundCardDriver found;
    if (chosen == alsa)
        AlsaDriverName(scanned, found);
    else
        OssDriverName(found);
    found.backend = &BackendOf(chosen, found.alsaCard);
    return found;
}
