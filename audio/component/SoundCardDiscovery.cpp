#include "audio/component/SoundCardDiscovery.h"


#include "audio/hardware/Mixer.h"
#include "audio/hardware/SoundCard.h"
#include "audio/hardware/SoundCardBackendChoice.h"
#include "audio/hardware/oss/OssMixerInfo.h"
#include "common/Debug.h"
#include "common/HardwareAccess.h"
#include "common/StringUtils.h"
#include "common/Translator.h"

namespace {

constexpr int multimediaBaseClass = 0x04;
constexpr int baseClassOffset = 11;

std::string FinalName(const std::string& driverName, const std::string& pciName) {
    if (driverName.find("Unknown") == std::string::npos) return driverName;
    return pciName.empty() ? "Onboard Sound Device" : pciName;
}

}  // namespace

bool GetNameViaPCI(std::string* name, int* bus, int* device, int* function) {
    for (int b = 0; b <= 255; ++b)
        for (int d = 0; d <= 31; ++d)
            for (int f = 0; f <= 7; ++f) {
                if (dvmGetPciConfigBYTE(b, d, f, baseClassOffset) != multimediaBaseClass) continue;
                *bus = b;
                *device = d;
                *function = f;
                if (!dvmGetPCIDeviceName(*name, dvmGetPciConfigWORD(b, d, f, 0), dvmGetPciConfigWORD(b, d, f, 1),
                                         dvmGetPciConfigWORD(b, d, f, 22), dvmGetPciConfigWORD(b, d, f, 23)))
                    dbgprintf("[pci] audio device found from pci, but no name available!\n");
                dbgprintf("[pci] name: %s\n", name->c_str());
                return true;
            }
    return false;
}

bool GetNameViaDriver(std::string path, std::string* name) { return ReadOssMixerName(path, name); }

void IdentifySoundCards(DeviceSet& devices) {
    std::string pciName, driverName;
    int bus = 0, device = 0, function = 0;
    bool located = GetNameViaPCI(&pciName, &bus, &device, &function);
    // Through OSS this is GetNameViaDriver(mixer_device, ...); through ALSA the card's own name.
    int alsaCard = -1;
    SoundCardDriverName(located, bus, device, function, &driverName, &alsaCard);
    std::string finalName = FinalName(driverName, pciName);
    dbgprintf("driver = %s, pci = %s, final=%s\n", driverName.c_str(), pciName.c_str(), finalName.c_str());
    if (finalName.empty()) return;
    const int cardNumber = 1;  // a machine gets at most one card
    auto* card = new SoundCard(strprintf("Audio%d", cardNumber));
    card->SetCaption(Translate("Audio device") + strprintf(" %d", cardNumber));
    card->SetDescription(finalName);
    card->SetAlsaCard(alsaCard);
    if (located) {
        card->SetPciLocationKnown(true);
        card->SetBusDevFn(bus, device, function);
    }
    if (!devices.insert(card).second) delete card;
}
