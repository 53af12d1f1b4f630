#include "audio/hardware/SoundCardBackendChoice.h"

#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "audio/hardware/Mixer.h"
#include "audio/hardware/alsa/AlsaBackend.h"
#include "audio/hardware/alsa/AlsaCards.h"
#include "audio/hardware/alsa/AlsaLibrary.h"
#include "audio/hardware/oss/OssBackend.h"
#include "audio/hardware/oss/OssMixerInfo.h"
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

bool NamedDeviceDriverName(const std::string& named, std::string* name) {
    AlsaCardIdentity card;
    const std::string control = AlsaDevice::Named(named).control;
    std::string failure;
    if (!DescribeAlsaControl(control, card, &failure)) {
        dbgprintf("[audio] sound card path: alsa (%s), as configured: its control %s cannot be opened: %s\n",
                  named.c_str(), control.c_str(), failure.c_str());
        return false;
    }
    *name = card.name;
    dbgprintf("[driver] name: %s\n", name->c_str());
    dbgprintf("[audio] sound card path: alsa (%s), as configured\n", named.c_str());
    return true;
}

bool AlsaDriverName(bool located, int bus, int device, int function, std::string* name, int* alsaCard) {
    std::string unavailable;
    if (!AlsaLibrary::Available(&unavailable)) dbgprintf("[audio] alsa-lib cannot be opened: %s\n", unavailable.c_str());
    const std::string named = NamedDevice();
    if (!named.empty()) return NamedDeviceDriverName(named, name);
    std::vector<AlsaCardIdentity> cards = ListAlsaCards();
    const AlsaCardIdentity* card = ChooseAlsaCard(cards, located, bus, device, function);
    if (!card) {
        dbgprintf("[audio] sound card path: alsa, no card\n");
        return false;
    }
    *alsaCard = card->index;
    *name = card->name;
    dbgprintf("[driver] name: %s\n", name->c_str());
    dbgprintf("[audio] sound card path: alsa (hw:%d)%s\n", card->index, Forced().empty() ? "" : ", as configured");
    return true;
}

}  // namespace

std::string ChosenBackendName() {
    std::string forced = Forced();
    return forced.empty() ? Automatic() : forced;
}

SoundCardBackend& SoundCardBackendFor(int alsaCard) {
    if (ChosenBackendName() == oss) return Oss();
    const std::string named = NamedDevice();
    if (!named.empty()) return Alsa(AlsaDevice::Named(named));
    if (alsaCard < 0) alsaCard = FirstAlsaCard();
    // Without any card the ALSA calls fail quietly, as the OSS ones do without a mixer.
    return Alsa(AlsaDevice::OfCard(alsaCard < 0 ? 0 : alsaCard));
}

bool SoundCardDriverName(bool located, int bus, int device, int function, std::string* name, int* alsaCard) {
    *alsaCard = -1;
    if (ChosenBackendName() == alsa) return AlsaDriverName(located, bus, device, function, name, alsaCard);
    // The automatic choice of OSS says nothing, so that its debug output stays as it always was.
    if (!Forced().empty()) dbgprintf("[audio] sound card path: oss (%s), as configured\n", mixer_device.c_str());
    return ReadOssMixerName(mixer_device, name);
}
