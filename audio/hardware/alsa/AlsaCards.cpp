/*
 * Finds the kernel's sound cards and decides which one to use. Listing probes each control node,
 * opens the card's control to read its name and what PCM device 0 can do, then adds the PCI place
 * from sysfs; choosing works on that list alone and touches no hardware. Controls and PCMs are
 * opened through the watchdog, and a VokError it raises becomes a plain result here: a control
 * counts as not found, a PCM as present. Nothing is cached, so each call sees the cards as they
 * are then.
 */
#include "audio/hardware/alsa/AlsaCards.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include "audio/hardware/alsa/AlsaDiagnostics.h"
#include "audio/hardware/alsa/AlsaWatchdog.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

namespace {

// The kernel numbers at most 32 cards.
constexpr int cardLimit = 32;

// The card's PCI function from its sysfs link ("../../../0000:00:1f.3"); empty off the PCI bus.
std::optional<PciLocation> SysfsPciLocation(int index) {
    std::string link = strprintf("/sys/class/sound/card%d/device", index);
    // readlink writes no terminator, so the path is built from the returned length.
    char target[PATH_MAX] = {};
    ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return std::nullopt;
    std::string path(target, static_cast<std::size_t>(length));
    std::string last = path.substr(path.find_last_of('/') + 1);
    unsigned int domain = 0, bus = 0, device = 0, function = 0;
    char end = 0;
    // The trailing %c must stay unmatched: exactly 4 conversions mean that nothing follows the
    // function number. "0000:00:1f.3" gives bus 0, device 31, function 3, while a USB name such as
    // "1-2:1.0" stops after its first number and yields no location. The domain is parsed but not
    // kept.
    if (std::sscanf(last.c_str(), "%x:%x:%x.%x%c", &domain, &bus, &device, &function, &end) != 4) return std::nullopt;
    return PciLocation{static_cast<int>(bus), static_cast<int>(device), static_cast<int>(function)};
}

// Asks the control rather than opening the PCM, so a device another program is playing through
// still counts.
bool HasPcm(snd_ctl_t* ctl, snd_pcm_stream_t stream) {
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_alloca(&info);
    snd_pcm_info_set_device(info, 0);
    snd_pcm_info_set_subdevice(info, 0);
    snd_pcm_info_set_stream(info, stream);
    return snd_ctl_pcm_info(ctl, info) >= 0;
}

// Fills in the name and the two device 0 flags only; index and pci are the caller's to set.
bool DescribeOpened(snd_ctl_t* ctl, AlsaCardIdentity& card) {
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    if (snd_ctl_card_info(ctl, info) < 0) return false;
    std::string mixerName = snd_ctl_card_info_get_mixername(info);
    card.name = mixerName.empty() ? snd_ctl_card_info_get_name(info) : mixerName;
    card.playsOnDeviceZero = HasPcm(ctl, SND_PCM_STREAM_PLAYBACK);
    card.recordsOnDeviceZero = HasPcm(ctl, SND_PCM_STREAM_CAPTURE);
    return true;
}

bool Describe(int index, AlsaCardIdentity& card) { return DescribeAlsaControl(strprintf("hw:%d", index), card); }

std::string Capabilities(const AlsaCardIdentity& card) {
    if (card.CanTest()) return "";
    if (!card.playsOnDeviceZero && !card.recordsOnDeviceZero) return ", no PCM device 0";
    return card.playsOnDeviceZero ? ", no recording on device 0" : ", no playback on device 0";
}

// Both locations must be known: a USB card and a scan that found nothing are no match.
bool OnFunction(const AlsaCardIdentity& card, const std::optional<PciLocation>& scanned) {
    return scanned && card.pci && *card.pci == *scanned;
}

// When no card plays and records on device 0, the one reached all the same: the card on the scanned
// function, else card 0, else the first.
const AlsaCardIdentity* ChoiceWhenNoneCanTest(const std::vector<AlsaCardIdentity>& cards,
                                              const AlsaCardIdentity* onFunction) {
    if (onFunction) return onFunction;
    for (const AlsaCardIdentity& card : cards)
        if (card.index == 0) return &card;
    // Needs a non-empty list, which ChooseAlsaCard has checked before it calls.
    return &cards.front();
}

}  // namespace

// F_OK tests that the node exists, not that this user may open it.
bool AlsaCardPresent(int index) { return ::access(strprintf("/dev/snd/controlC%d", index).c_str(), F_OK) == 0; }

int FirstAlsaCard() {
    for (int index = 0; index < cardLimit; ++index)
        if (AlsaCardPresent(index)) return index;
    return -1;
}

std::vector<AlsaCardIdentity> ListAlsaCards() {
    RouteAlsaMessagesToDebug();
    std::vector<AlsaCardIdentity> cards;
    // Goes through all the numbers instead of stopping at a gap, since unplugging a card can leave
    // cards 0 and 2.
    for (int index = 0; index < cardLimit; ++index) {
        if (!AlsaCardPresent(index)) continue;
        AlsaCardIdentity card;
        card.index = index;
        if (!Describe(index, card)) continue;
        card.pci = SysfsPciLocation(index);
        std::string at =
            card.pci ? strprintf(", PCI %02x:%02x.%x", card.pci->bus, card.pci->device, card.pci->function) : "";
        dbgprintf("[alsa] card %d: %s%s%s\n", index, card.name.c_str(), at.c_str(), Capabilities(card).c_str());
        cards.push_back(card);
    }
    return cards;
}

// The result points into `cards`, so it is valid only while the caller keeps that vector
// unchanged.
const AlsaCardIdentity* ChooseAlsaCard(const std::vector<AlsaCardIdentity>& cards,
                                       const std::optional<PciLocation>& scanned) {
    if (cards.empty()) return nullptr;
    const AlsaCardIdentity* onFunction = nullptr;
    for (const AlsaCardIdentity& card : cards)
        if (OnFunction(card, scanned)) onFunction = &card;
    if (onFunction && onFunction->CanTest()) return onFunction;
    // With card 0 on the scanned function but playback only, and card 1 able to do both, this logs
    // the pass-over and returns card 1.
    for (const AlsaCardIdentity& card : cards) {
        if (!card.CanTest()) continue;
        if (onFunction)
            dbgprintf("[alsa] card %d on the scanned PCI function cannot play and record on device 0; card %d can\n",
                      onFunction->index, card.index);
        return &card;
    }
    return ChoiceWhenNoneCanTest(cards, onFunction);
}

bool DescribeAlsaControl(const std::string& control, AlsaCardIdentity& card, std::string* failure) {
    RouteAlsaMessagesToDebug();
    snd_ctl_t* ctl = nullptr;
    int error = 0;
    try {
        // The name is captured by value because an open the watchdog has abandoned may outlast
        // this call.
        auto open = [control](snd_ctl_t** opened) { return snd_ctl_open(opened, control.c_str(), 0); };
        error = AlsaWatchdog::Open(control, ctl, open, snd_ctl_close);
    } catch (const VokError& unanswered) {
        // Discovery runs outside any test: the card is not found, and the reason is the debug line's.
        if (failure) *failure = unanswered.what();
        return false;
    }
    if (error < 0) {
        if (failure) *failure = snd_strerror(error);
        return false;
    }
    // From here the control is open, so both outcomes run on to the one close below.
    bool described = DescribeOpened(ctl, card);
    if (!described && failure) *failure = "no card information";
    snd_ctl_close(ctl);
    return described;
}

bool AlsaPcmOpens(const std::string& pcm, std::string* failure) {
    RouteAlsaMessagesToDebug();
    snd_pcm_t* handle = nullptr;
    int error = 0;
    try {
        auto open = [pcm](snd_pcm_t** got) {
            // SND_PCM_NONBLOCK makes a PCM in use answer -EBUSY at once instead of waiting for it
            // to be free.
            return snd_pcm_open(got, pcm.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        };
        error = AlsaWatchdog::Open(pcm, handle, open, snd_pcm_close);
    } catch (const VokError&) {
        // A server that does not answer is there: the test's own open fails saying so.
        return true;
    }
    // Only a successful open leaves a handle to close; -EBUSY leaves none.
    if (error >= 0) snd_pcm_close(handle);
    // Someone else playing through it shows it is there; the test's own open says the rest.
    if (error >= 0 || error == -EBUSY) return true;
    if (failure) *failure = snd_strerror(error);
    return false;
}
