#include "audio/component/SoundCardDiscovery.h"

#include <optional>

#include "audio/hardware/Mixer.h"
#include "audio/hardware/SoundCard.h"
#include "audio/hardware/SoundCardBackendChoice.h"
#include "audio/hardware/probe/OssMixerInfo.h"
#include "common/Debug.h"
#include "common/HardwareAccess.h"
#include "common/StringUtils.h"
#include "common/Translator.h"

namespace {

constexpr int multimediaBaseClass = 0x04;
constexpr int baseClassOffset = 11;

bool DriverNameIsUnknown(const std::string& driverName) { return driverName.find("Unknown") != std::string::npos; }

std::string FinalName(const std::string& driverName, const std::string& pciName) {
    if (!DriverNameIsUnknown(driverName)) return driverName;
    return pciName.empty() ? "Onboard Sound Device" : pciName;
}

// The first function of base class 0x04 in scan order; false (outputs untouched) when none.
bool FindMultimediaFunction(int* bus, int* device, int* function) {
    for (int b = 0; b <= 255; ++b)
        for (int d = 0; d <= 31; ++d)
            for (int f = 0; f <= 7; ++f) {
                if (dvmGetPciConfigBYTE(b, d, f, baseClassOffset) != multimediaBaseClass) continue;
                *bus = b;
                *device = d;
                *function = f;
                return true;
            }
    return false;
}

// The PCI database's name of the function, with the debug lines of the scan.
void NamePciFunction(std::string* name, int bus, int device, int function) {
    if (!dvmGetPCIDeviceName(
            *name, dvmGetPciConfigWORD(bus, device, function, 0), dvmGetPciConfigWORD(bus, device, function, 1),
            dvmGetPciConfigWORD(bus, device, function, 22), dvmGetPciConfigWORD(bus, device, function, 23)))
        dbgprintf("[pci] audio device found from pci, but no name available!\n");
    dbgprintf("[pci] name: %s\n", name->c_str());
}

}  // namespace

bool GetNameViaPCI(std::string* name, int* bus, int* device, int* function) {
    if (!FindMultimediaFunction(bus, device, function)) return false;
    NamePciFunction(name, *bus, *device, *function);
    return true;
}

bool GetNameViaDriver(std::string path, std::string* name) { return ReadOssMixerName(path, name); }

void IdentifySoundCards(DeviceSet& devices) {
    std::string pciName;
    int bus = 0, device = 0, function = 0;
    // Naming reads the whole PCI database, most of an identification's time, and only the debug
    // lines and a driver without a name of its own use the name. With debug output on the
    // function is named during the scan, so that the lines keep their order.
    const bool namedDuringScan = IsDebugOutputEnabled();
    bool located = namedDuringScan ? GetNameViaPCI(&pciName, &bus, &device, &function)
                                   : FindMultimediaFunction(&bus, &device, &function);
    // Through OSS this is GetNameViaDriver(mixer_device, ...); through ALSA the card's own name.
    std::optional<PciLocation> scanned;
    if (located) scanned = PciLocation{bus, device, function};
    const SoundCardDriver driver = SoundCardDriverName(scanned);
    const std::string& driverName = driver.name;
    if (located && !namedDuringScan && DriverNameIsUnknown(driverName))
        NamePciFunction(&pciName, bus, device, function);
    std::string finalName = FinalName(driverName, pciName);
    dbgprintf("driver = %s, pci = %s, final=%s\n", driverName.c_str(), pciName.c_str(), finalName.c_str());
    if (finalName.empty()) return;
    const int cardNumber = 1;  // a machine gets at most one card
    auto* card = new SoundCard(strprintf("Audio%d", cardNumber));
    card->SetCaption(Translate("Audio device") + strprintf(" %d", cardNumber));
    card->SetDescription(finalName);
    card->ReachThrough(*driver.backend, driver.alsaCard);
    if (located) {
        card->SetPciLocationKnown(true);
        card->SetBusDevFn(bus, device, function);
    }
    if (!devices.insert(card).second) delete card;
}
