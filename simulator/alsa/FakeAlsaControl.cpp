/*
 * Stands in for the kernel side of an ALSA control device, so that mixer code can run against a
 * card that exists only in a umockdev testbed. The card builders fill a FakeAlsaCard with elements
 * and PCM devices; the constructor registers that card with its control node and hooks the node's
 * ioctls. Each request then reaches Answer, which sizes and fetches the caller's argument and
 * hands it to the matching handler, whose result becomes the ioctl's errno. An element's position
 * in the card's list plus one is its numid, so the order in which builders add elements is visible
 * to callers. The handlers and the inspection methods share the card and the logs under one mutex.
 */
#include "simulator/alsa/FakeAlsaControl.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/ioctl.h>
#include <sound/asound.h>
#include <sound/tlv.h>
#include <umockdev.h>

#include "common/StringUtils.h"
#include "simulator/machine/BenchGlib.h"

namespace {

// The words of one dB scale as ReadTlv sends it: type, payload length, minimum and step, 16 bytes
// with 4-byte words.
constexpr std::size_t tlvWords = 4;

// Fills the whole field with zeros and copies at most size - 1 bytes, so the text ends in a NUL
// even when it is cut: a 16-byte field keeps 15 characters. The size must be at least 1, since
// size - 1 would wrap at zero.
void CopyText(unsigned char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

// Every channel starts at half the maximum, rounded down: a maximum of 31 gives 15. The minimum
// and the dB scale stay at the element type's defaults; Scaled replaces the latter.
FakeAlsaElement Volume(const std::string& name, long maximum, int channels = 2) {
    FakeAlsaElement element;
    element.name = name;
    element.channels = channels;
    element.maximum = maximum;
    element.decibels = true;
    element.values.assign(static_cast<std::size_t>(channels), maximum / 2);
    return element;
}

// A volume with its codec's own dB scale, at `value` on every channel.
FakeAlsaElement Scaled(const std::string& name, long maximum, int decibelMinimum, int decibelStep, long value,
                       int channels = 2) {
    FakeAlsaElement element = Volume(name, maximum, channels);
    // Both figures are in hundredths of a dB, as ALSA's dB scale carries them, and value v stands
    // for minimum + v * step. With -6525 and 75, value 87 is 0 dB and value 60 is -20.25 dB.
    element.decibelMinimum = decibelMinimum;
    element.decibelStep = decibelStep;
    element.values.assign(static_cast<std::size_t>(channels), value);
    return element;
}

// Sets no range of its own, so WriteElement checks a switch against the element type's default
// minimum and maximum, while DescribeElement reports 0 to 1 for every Boolean.
FakeAlsaElement Switch(const std::string& name, bool on, int channels = 2) {
    FakeAlsaElement element;
    element.name = name;
    element.kind = FakeAlsaElement::Kind::Boolean;
    element.channels = channels;
    element.values.assign(static_cast<std::size_t>(channels), on ? 1 : 0);
    return element;
}

// The value is an item's index, so the maximum is the last index: two items give 1, and
// WriteElement refuses a 2. The first item is selected at the start.
FakeAlsaElement Enumerated(const std::string& name, const std::vector<std::string>& items) {
    FakeAlsaElement element;
    element.name = name;
    element.kind = FakeAlsaElement::Kind::Enumerated;
    element.channels = 1;
    element.maximum = static_cast<long>(items.size()) - 1;
    element.items = items;
    element.values.assign(1, 0);
    return element;
}

// Adds the elements by which a recording source is chosen. With per-input switches all four inputs
// start off, so nothing is selected until a switch is written; the two enumerated layouts start on
// their first item, "Mic" or "Front Mic".
void AddCaptureSelection(FakeAlsaCard& card, FakeCaptureLayout layout, long volumeMaximum) {
    switch (layout) {
        case FakeCaptureLayout::PerInputSwitches:
            for (const char* input : {"Mic", "Line", "CD", "Aux"}) {
                card.elements.push_back(Volume(std::string(input) + " Capture Volume", volumeMaximum));
                card.elements.push_back(Switch(std::string(input) + " Capture Switch", false));
            }
            return;
        case FakeCaptureLayout::CaptureSourceList:
            card.elements.push_back(Enumerated("Capture Source", {"Mic", "CD", "Line", "Aux", "Mix"}));
            return;
        case FakeCaptureLayout::InputSourceEnum:
            card.elements.push_back(Enumerated("Input Source", {"Front Mic", "Line", "CD", "Aux"}));
            return;
    }
}

}  // namespace

// The six outputs give 12 elements and the capture pair two more; the layout then adds eight for
// per-input switches or one for an enumeration, so a card has 22 or 15. Numids follow this order:
// "Master Playback Volume" is 1 and its switch 2.
FakeAlsaCard FakeAlsaCard::Typical(FakeCaptureLayout layout, long volumeMaximum) {
    FakeAlsaCard card;
    for (const char* output : {"Master", "PCM", "Line", "Mic", "CD", "Aux"}) {
        card.elements.push_back(Volume(std::string(output) + " Playback Volume", volumeMaximum));
        card.elements.push_back(Switch(std::string(output) + " Playback Switch", true));
    }
    card.elements.push_back(Volume("Capture Volume", volumeMaximum));
    card.elements.push_back(Switch("Capture Switch", true));
    AddCaptureSelection(card, layout, volumeMaximum);
    return card;
}

FakeAlsaCard FakeAlsaCard::HdaLaptop() {
    FakeAlsaCard card;
    card.id = "PCH";
    card.driver = "HDA-Intel";
    card.name = "HDA Intel PCH";
    card.longName = "HDA Intel PCH at 0xfe200000 irq 145";
    card.mixerName = "Realtek ALC256";
    card.gainModel = FakeGainModel::Codec;
    card.pcmDevices = {{0, "ALC256 Analog", true, true}};
    // The scales are those such a codec reports: 0.75 dB steps on its amplifiers, 10 dB on
    // the boosts; the analog loopback is muted at power-up, the boost left on by the firmware.
    for (const char* output : {"Master", "Headphone", "Speaker"}) {
        // The top value 87 is 0 dB, so these outputs only attenuate.
        card.elements.push_back(Scaled(std::string(output) + " Playback Volume", 87, -6525, 75, 60));
        card.elements.push_back(Switch(std::string(output) + " Playback Switch", true));
    }
    // 255 steps of 0.2 dB from -51 dB end at 0 dB, so at 255 this stage starts without
    // attenuation.
    card.elements.push_back(Scaled("PCM Playback Volume", 255, -5100, 20, 255));
    // The range runs from -34.5 dB to +12 dB; value 0 is the quietest step, and the switch added
    // next is what mutes the loopback.
    card.elements.push_back(Scaled("Mic Playback Volume", 31, -3450, 150, 0));
    card.elements.push_back(Switch("Mic Playback Switch", false));
    // Value 2 of 0 to 3 is a boost of 20 dB; the internal microphone's boost below starts at 0 dB.
    card.elements.push_back(Scaled("Mic Boost Volume", 3, 0, 1000, 2));
    card.elements.push_back(Scaled("Internal Mic Boost Volume", 3, 0, 1000, 0));
    // Value 39 is -17.25 + 39 * 0.75 = 12 dB of gain, and the top value 63 is 30 dB. The switch
    // that follows is off, so capture starts muted.
    card.elements.push_back(Scaled("Capture Volume", 63, -1725, 75, 39));
    card.elements.push_back(Switch("Capture Switch", false));
    // An enumeration starts at item 0, so the internal microphone is the selected input.
    card.elements.push_back(Enumerated("Input Source", {"Internal Mic", "Mic"}));
    return card;
}

FakeAlsaCard FakeAlsaCard::UsbHeadset() {
    FakeAlsaCard card;
    card.id = "Headset";
    card.driver = "USB-Audio";
    card.name = "USB Headset";
    card.longName = "Bench USB Headset at usb-0000:00:14.0-2, full speed";
    card.mixerName = "USB Mixer";
    card.gainModel = FakeGainModel::Codec;
    card.pcmDevices = {{0, "USB Audio", true, true}};
    // One dB a step up to 0 dB at 37, so value 30 is -7 dB. The volume has two channels, but its
    // switch has one that covers both.
    card.elements.push_back(Scaled("PCM Playback Volume", 37, -3700, 100, 30));
    card.elements.push_back(Switch("PCM Playback Switch", true, 1));
    // The sidetone: the microphone in the earpiece, off until someone turns it on.
    card.elements.push_back(Scaled("Mic Playback Volume", 31, -2300, 150, 16, 1));
    card.elements.push_back(Switch("Mic Playback Switch", false, 1));
    // Value 8 is 12 dB, halfway up a range of 0 to 24 dB.
    card.elements.push_back(Scaled("Mic Capture Volume", 16, 0, 150, 8, 1));
    card.elements.push_back(Switch("Mic Capture Switch", true, 1));
    return card;
}

// The mixer holds one single-channel switch and no volume, so callers find no element with a dB
// scale on this card.
FakeAlsaCard FakeAlsaCard::HdmiAudio() {
    FakeAlsaCard card;
    card.id = "HDMI";
    card.driver = "HDA-Intel";
    card.name = "HDA ATI HDMI";
    card.longName = "HDA ATI HDMI at 0xfcb48000 irq 93";
    card.mixerName = "ATI R6xx HDMI";
    card.gainModel = FakeGainModel::Codec;
    // HDMI codecs number their outputs from 3, after the analog devices a codec could have.
    card.pcmDevices = {{3, "HDMI 0", true, false}};
    card.elements.push_back(Switch("IEC958 Playback Switch", true, 1));
    return card;
}

// The result points into pcmDevices and holds only until that list changes. It is null for an
// unknown device number, which DescribePcm answers with ENXIO.
const FakeAlsaPcmDevice* FakeAlsaCard::FindPcm(int device) const {
    for (const FakeAlsaPcmDevice& pcm : pcmDevices)
        if (pcm.device == device) return &pcm;
    return nullptr;
}

// Looks only at index 0, so a second element of the same name with a higher index is not found
// here; FindNumber compares the index as well. The pointer holds until the elements list changes.
FakeAlsaElement* FakeAlsaCard::Find(const std::string& elementName) {
    for (FakeAlsaElement& element : elements)
        if (element.name == elementName && element.index == 0) return &element;
    return nullptr;
}

const FakeAlsaElement* FakeAlsaCard::Find(const std::string& elementName) const {
    // Casting const away is sound because the other overload changes nothing, and the result
    // becomes const again on return.
    return const_cast<FakeAlsaCard*>(this)->Find(elementName);
}

FakeAlsaControl::FakeAlsaControl(BenchTestbed& bed, const FakeAlsaCard& card, int cardNumber,
                                 const std::string& pciAddress)
    : bed(bed),
      cardNumber(cardNumber),
      pciAddress(pciAddress),
      nodePath(strprintf("/dev/snd/controlC%d", cardNumber)),
      handler(nullptr),
      card(card) {
    // The link is relative to the card's own directory: from
    // /devices/pci0000:00/ADDRESS/sound/card0, three steps up reach /devices/pci0000:00, where the
    // PCI device lies. A card without a PCI address gets no link line.
    std::string link = pciAddress.empty() ? "" : "L: device=../../../" + pciAddress + "\n";
    bed.AddDevice(strprintf("P: %s\nE: SUBSYSTEM=sound\n%sA: id=%s\nA: number=%d\n", CardPath().c_str(), link.c_str(),
                            card.id.c_str(), cardNumber));
    // The control node is added after the card above it in the path. ALSA gives each card 32
    // minors with the control device first, so card 1 has minor 32.
    bed.AddDevice(
        strprintf("P: %s/controlC%d\nN: snd/controlC%d\nE: SUBSYSTEM=sound\nE: DEVNAME=%s\n"
                  "E: MAJOR=116\nE: MINOR=%d\n",
                  CardPath().c_str(), cardNumber, cardNumber, nodePath.c_str(), cardNumber * 32));
    handler = umockdev_ioctl_base_new();
    // The handler keeps a bare pointer to this object, which must therefore stay at one address
    // until the destructor has detached the handler.
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(&FakeAlsaControl::HandleIoctl), this);
    GError* error = nullptr;
    umockdev_testbed_attach_ioctl(bed.Get(), nodePath.c_str(), handler, &error);
    // A constructor that throws gets no destructor call, so the handler's reference has to be
    // given back before the error is raised.
    if (error) g_object_unref(handler);
    ThrowOnGError(error, "attaching the fake ALSA control");
}

FakeAlsaControl::~FakeAlsaControl() {
    // Detaching comes first, so that requests stop being routed here before the handler, the
    // devices and the members go away.
    umockdev_testbed_detach_ioctl(bed.Get(), nodePath.c_str(), nullptr);
    g_object_unref(handler);
    {
        // What umockdev's thread wrote is seen here through the lock it wrote under; the round
        // trips through its socket are no synchronisation a race detector can see.
        std::lock_guard<std::mutex> settled(mutex);
    }
    // Devices are removed in the reverse of the order the constructor added them, the control node
    // before its card.
    bed.RemoveDevice(CardPath() + strprintf("/controlC%d", cardNumber), nodePath);
    bed.RemoveDevice(CardPath(), "");
}

// The constructor and the destructor both build device paths from this, so it must give the same
// answer at both times or the removal would name other devices. Card 0 at 0000:00:1f.3 gives
// /devices/pci0000:00/0000:00:1f.3/sound/card0.
std::string FakeAlsaControl::CardPath() const {
    if (pciAddress.empty()) return strprintf("/devices/virtual/sound/card%d", cardNumber);
    return strprintf("/devices/pci0000:00/%s/sound/card%d", pciAddress.c_str(), cardNumber);
}

// Returns a copy taken under the lock, so a later write does not change it. An unknown name gives
// an empty list.
std::vector<long> FakeAlsaControl::Values(const std::string& elementName) const {
    std::lock_guard<std::mutex> lock(mutex);
    const FakeAlsaElement* element = card.Find(elementName);
    return element ? element->values : std::vector<long>();
}

// Changes the card from the bench's side: the values are stored as given, without WriteElement's
// range check, and nothing is added to the write log. Returns false for an unknown name.
bool FakeAlsaControl::SetValues(const std::string& elementName, const std::vector<long>& values) {
    std::lock_guard<std::mutex> lock(mutex);
    FakeAlsaElement* element = card.Find(elementName);
    if (!element) return false;
    element->values = values;
    // ReadElement reads one value per channel, so the list must match the channel count: {40} on a
    // stereo element becomes {40, 0}, and extra values are dropped.
    element->values.resize(static_cast<std::size_t>(element->channels), 0);
    return true;
}

// The reader runs with the mutex held. It must not call this object's other locking methods, as
// the mutex is not recursive, and must not keep the reference after it returns.
void FakeAlsaControl::Inspect(const std::function<void(const FakeAlsaCard&)>& reader) const {
    std::lock_guard<std::mutex> lock(mutex);
    reader(card);
}

// One line per accepted write through the ioctl, oldest first, such as "Master Playback
// Volume=40,40".
std::vector<std::string> FakeAlsaControl::Writes() const {
    std::lock_guard<std::mutex> lock(mutex);
    return writes;
}

// Empties only the log; the element values stay as written.
void FakeAlsaControl::ClearWrites() {
    std::lock_guard<std::mutex> lock(mutex);
    writes.clear();
}

std::vector<unsigned long> FakeAlsaControl::UnknownRequests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return unknownRequests;
}

// A static function because GLib calls it as a plain C callback, with the object passed as user
// data. TRUE tells umockdev that the request is dealt with, which holds for failures too, as
// Answer completes the client on each of its paths.
int FakeAlsaControl::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeAlsaControl*>(self)->Answer(client);
    return TRUE;
}

namespace {

// How many bytes of the argument each request carries; 0 for requests the fake does not know.
std::size_t ArgumentSize(unsigned long request) {
    // A request handled in Answer needs its size here as well; without one it is logged as unknown
    // and fails before Answer's switch is reached.
    switch (request) {
        case SNDRV_CTL_IOCTL_PVERSION:
        case SNDRV_CTL_IOCTL_SUBSCRIBE_EVENTS:
        case SNDRV_CTL_IOCTL_PCM_NEXT_DEVICE: return sizeof(int);
        case SNDRV_CTL_IOCTL_PCM_INFO: return sizeof(snd_pcm_info);
        case SNDRV_CTL_IOCTL_CARD_INFO: return sizeof(snd_ctl_card_info);
        case SNDRV_CTL_IOCTL_ELEM_LIST: return sizeof(snd_ctl_elem_list);
        case SNDRV_CTL_IOCTL_ELEM_INFO: return sizeof(snd_ctl_elem_info);
        case SNDRV_CTL_IOCTL_ELEM_READ:
        case SNDRV_CTL_IOCTL_ELEM_WRITE: return sizeof(snd_ctl_elem_value);
        // The caller's buffer is at least one dB scale long; umockdev fetches it once, whole.
        case SNDRV_CTL_IOCTL_TLV_READ: return sizeof(snd_ctl_tlv) + tlvWords * sizeof(unsigned int);
        default: return 0;
    }
}

}  // namespace

// Runs for each ioctl on the control node, and must complete the client exactly once on every
// path, since the caller waits in its ioctl for that reply.
void FakeAlsaControl::Answer(UMockdevIoctlClient* client) {
    unsigned long request = umockdev_ioctl_client_get_request(client);
    std::size_t size = ArgumentSize(request);
    if (size == 0) {
        std::lock_guard<std::mutex> lock(mutex);
        unknownRequests.push_back(request);
        // ENOTTY is the usual errno for a request that a device does not support.
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return;
    }
    GError* resolveError = nullptr;
    // The argument is a pointer in the client's memory, so umockdev has to fetch the record, and
    // the size must be known beforehand.
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &resolveError);
    if (!data) {
        if (resolveError) g_error_free(resolveError);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    // Stays 0 for the requests that cannot fail, whose handlers return nothing.
    int error = 0;
    {
        // The lock covers the handler alone and is released before the client is completed, so a
        // caller that has its reply finds the change already made and the mutex free of this
        // request.
        std::lock_guard<std::mutex> lock(mutex);
        unsigned char* record = data->data;
        switch (request) {
            case SNDRV_CTL_IOCTL_PVERSION: {
                int version = SNDRV_CTL_VERSION;
                std::memcpy(record, &version, sizeof version);
                break;
            }
            // Accepted so that a subscribing caller can go on; the argument is left as it came and
            // no state is kept.
            case SNDRV_CTL_IOCTL_SUBSCRIBE_EVENTS: break;
            case SNDRV_CTL_IOCTL_CARD_INFO: FillCardInfo(record); break;
            case SNDRV_CTL_IOCTL_ELEM_LIST: error = ListElements(data); break;
            case SNDRV_CTL_IOCTL_ELEM_INFO: error = DescribeElement(record); break;
            case SNDRV_CTL_IOCTL_ELEM_READ: error = ReadElement(record); break;
            case SNDRV_CTL_IOCTL_ELEM_WRITE: error = WriteElement(record); break;
            case SNDRV_CTL_IOCTL_TLV_READ: error = ReadTlv(record); break;
            case SNDRV_CTL_IOCTL_PCM_NEXT_DEVICE: NextPcmDevice(record); break;
            case SNDRV_CTL_IOCTL_PCM_INFO: error = DescribePcm(record); break;
        }
    }
    // Handlers return a positive errno or 0, which becomes the ioctl convention here: EINVAL turns
    // into a result of -1 with errno EINVAL.
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    g_object_unref(data);
}

void FakeAlsaControl::FillCardInfo(unsigned char* record) const {
    snd_ctl_card_info info;
    // The record is filled in a zeroed local struct and copied out whole, so fields not set here
    // read as 0 and the raw byte buffer needs no particular alignment.
    std::memset(&info, 0, sizeof info);
    info.card = cardNumber;
    CopyText(info.id, sizeof info.id, card.id);
    CopyText(info.driver, sizeof info.driver, card.driver);
    CopyText(info.name, sizeof info.name, card.name);
    CopyText(info.longname, sizeof info.longname, card.longName);
    CopyText(info.mixername, sizeof info.mixername, card.mixerName);
    std::memcpy(record, &info, sizeof info);
}

namespace {

// The number is the 1-based numid, not the list position, because numid 0 means "look up by name"
// to FindNumber.
void FillId(snd_ctl_elem_id& id, const FakeAlsaElement& element, int number) {
    std::memset(&id, 0, sizeof id);
    id.numid = static_cast<unsigned int>(number);
    id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
    id.index = static_cast<unsigned int>(element.index);
    CopyText(id.name, sizeof id.name, element.name);
}

}  // namespace

// Serves both steps of the usual listing: with no space it reports only the total, and with space
// it also fills in ids. With 22 elements, offset 20 and space 10, it writes two ids, numids 21 and
// 22, and reports 2 used. An offset at or past the end succeeds with none used.
int FakeAlsaControl::ListElements(UMockdevIoctlData* listData) {
    unsigned char* record = listData->data;
    snd_ctl_elem_list list;
    std::memcpy(&list, record, sizeof list);
    const unsigned int total = static_cast<unsigned int>(card.elements.size());
    list.count = total;
    list.used = 0;
    if (list.space > 0 && list.pids && list.offset < total) {
        unsigned int wanted = std::min(list.space, total - list.offset);
        GError* resolveError = nullptr;
        // The pids field is itself a pointer into the client's memory, so the id array needs a
        // second fetch, sized for just the ids to be written. If it fails, the caller's counts are
        // left unchanged.
        UMockdevIoctlData* ids = umockdev_ioctl_data_resolve(listData, offsetof(snd_ctl_elem_list, pids),
                                                             wanted * sizeof(snd_ctl_elem_id), &resolveError);
        if (!ids) {
            if (resolveError) g_error_free(resolveError);
            return EFAULT;
        }
        for (unsigned int i = 0; i < wanted; ++i) {
            snd_ctl_elem_id id;
            FillId(id, card.elements[list.offset + i], static_cast<int>(list.offset + i + 1));
            std::memcpy(ids->data + i * sizeof id, &id, sizeof id);
        }
        list.used = wanted;
        g_object_unref(ids);
    }
    // Only the counts go back; the ids pointer stays the caller's.
    std::memcpy(record, &list, offsetof(snd_ctl_elem_list, pids));
    return 0;
}

// Expects the id at the very start of the record, which is where both the info and the value
// struct have it. Returns the 1-based number, or 0 when nothing matches.
int FakeAlsaControl::FindNumber(const unsigned char* record) const {
    snd_ctl_elem_id id;
    std::memcpy(&id, record, sizeof id);
    // A numid that is set wins and the name is ignored; with 15 elements, 16 gives 0.
    if (id.numid != 0) return id.numid <= card.elements.size() ? static_cast<int>(id.numid) : 0;
    if (id.iface != SNDRV_CTL_ELEM_IFACE_MIXER) return 0;
    // A name may fill its field without a closing NUL, so the length is bounded by the field.
    std::string name(reinterpret_cast<const char*>(id.name),
                     strnlen(reinterpret_cast<const char*>(id.name), sizeof id.name));
    for (std::size_t i = 0; i < card.elements.size(); ++i)
        if (card.elements[i].name == name && card.elements[i].index == static_cast<int>(id.index))
            return static_cast<int>(i + 1);
    return 0;
}

int FakeAlsaControl::DescribeElement(unsigned char* record) {
    int number = FindNumber(record);
    if (number == 0) return ENOENT;
    const FakeAlsaElement& element = card.elements[static_cast<std::size_t>(number - 1)];
    snd_ctl_elem_info info;
    std::memcpy(&info, record, sizeof info);
    // The caller asks for one item name per call, and the index has to be saved before the struct
    // is cleared.
    unsigned int wantedItem = info.value.enumerated.item;
    std::memset(&info, 0, sizeof info);
    FillId(info.id, element, number);
    // TLV reading is announced just for elements with a dB scale, matching ReadTlv, which answers
    // ENXIO for the others.
    info.access = SNDRV_CTL_ELEM_ACCESS_READWRITE | (element.decibels ? SNDRV_CTL_ELEM_ACCESS_TLV_READ : 0);
    info.count = static_cast<unsigned int>(element.channels);
    switch (element.kind) {
        case FakeAlsaElement::Kind::Integer:
            info.type = SNDRV_CTL_ELEM_TYPE_INTEGER;
            info.value.integer.min = element.minimum;
            info.value.integer.max = element.maximum;
            info.value.integer.step = 1;
            break;
        case FakeAlsaElement::Kind::Boolean:
            info.type = SNDRV_CTL_ELEM_TYPE_BOOLEAN;
            // The minimum is already 0 from the clearing above.
            info.value.integer.max = 1;
            break;
        case FakeAlsaElement::Kind::Enumerated:
            info.type = SNDRV_CTL_ELEM_TYPE_ENUMERATED;
            info.value.enumerated.items = static_cast<unsigned int>(element.items.size());
            // For two items, indexes 0 and 1 are valid and 2 is refused. The record is copied back
            // only at the end, so a refused request leaves it as it was.
            if (wantedItem >= element.items.size()) return EINVAL;
            CopyText(reinterpret_cast<unsigned char*>(info.value.enumerated.name), sizeof info.value.enumerated.name,
                     element.items[wantedItem]);
            info.value.enumerated.item = wantedItem;
            break;
    }
    std::memcpy(record, &info, sizeof info);
    return 0;
}

int FakeAlsaControl::ReadElement(unsigned char* record) {
    int number = FindNumber(record);
    if (number == 0) return ENOENT;
    const FakeAlsaElement& element = card.elements[static_cast<std::size_t>(number - 1)];
    snd_ctl_elem_value value;
    std::memset(&value, 0, sizeof value);
    FillId(value.id, element, number);
    // Relies on values holding at least one entry per channel, which the builders and SetValues
    // ensure. The value union stores items as unsigned int and the rest as long, so choosing the
    // wrong member would misplace every channel after the first.
    for (int channel = 0; channel < element.channels; ++channel) {
        long word = element.values[static_cast<std::size_t>(channel)];
        if (element.kind == FakeAlsaElement::Kind::Enumerated)
            value.value.enumerated.item[channel] = static_cast<unsigned int>(word);
        else
            value.value.integer.value[channel] = word;
    }
    std::memcpy(record, &value, sizeof value);
    return 0;
}

int FakeAlsaControl::WriteElement(unsigned char* record) {
    int number = FindNumber(record);
    if (number == 0) return ENOENT;
    FakeAlsaElement& element = card.elements[static_cast<std::size_t>(number - 1)];
    snd_ctl_elem_value value;
    std::memcpy(&value, record, sizeof value);
    std::string line = element.name + "=";
    for (int channel = 0; channel < element.channels; ++channel) {
        long word = element.kind == FakeAlsaElement::Kind::Enumerated
                        ? static_cast<long>(value.value.enumerated.item[channel])
                        : value.value.integer.value[channel];
        // The kernel refuses values outside the element's range.
        if (word < element.minimum || word > element.maximum) return EINVAL;
        element.values[static_cast<std::size_t>(channel)] = word;
        line += (channel ? "," : "") + std::to_string(word);
    }
    // Only a write accepted on every channel is logged.
    writes.push_back(line);
    return 0;
}

int FakeAlsaControl::ReadTlv(unsigned char* record) {
    snd_ctl_tlv header;
    std::memcpy(&header, record, sizeof header);
    // TLV requests carry no name, so the numid is the only key and 0 is not accepted.
    if (header.numid == 0 || header.numid > card.elements.size()) return ENOENT;
    const FakeAlsaElement& element = card.elements[header.numid - 1];
    if (!element.decibels) return ENXIO;
    // On entry the length is the caller's room behind the header in bytes, and must hold the whole
    // 16-byte scale.
    if (header.length < tlvWords * sizeof(unsigned int)) return ENOMEM;
    // The second word counts the bytes that follow it, minimum and step. A negative minimum
    // travels as its two's complement: -6525 is sent as 4294960771.
    const unsigned int scale[tlvWords] = {SNDRV_CTL_TLVT_DB_SCALE, 2 * sizeof(unsigned int),
                                          static_cast<unsigned int>(element.decibelMinimum),
                                          static_cast<unsigned int>(element.decibelStep)};
    header.length = sizeof scale;
    std::memcpy(record, &header, sizeof header);
    std::memcpy(record + sizeof header, scale, sizeof scale);
    return 0;
}

// Replaces the given number with the smallest device number above it, or -1 when there is none,
// whatever the order of the list. A caller starts from -1: with a single device 3 it gets 3, then
// -1.
void FakeAlsaControl::NextPcmDevice(unsigned char* record) const {
    int after = 0;
    std::memcpy(&after, record, sizeof after);
    int next = -1;
    for (const FakeAlsaPcmDevice& pcm : card.pcmDevices)
        if (pcm.device > after && (next < 0 || pcm.device < next)) next = pcm.device;
    std::memcpy(record, &next, sizeof next);
}

// The checks run from direction to device to substream, and the record is written only after all
// have passed.
int FakeAlsaControl::DescribePcm(unsigned char* record) const {
    snd_pcm_info info;
    std::memcpy(&info, record, sizeof info);
    if (info.stream != SNDRV_PCM_STREAM_PLAYBACK && info.stream != SNDRV_PCM_STREAM_CAPTURE) return EINVAL;
    const FakeAlsaPcmDevice* pcm = card.FindPcm(static_cast<int>(info.device));
    if (!pcm) return ENXIO;
    const bool capture = info.stream == SNDRV_PCM_STREAM_CAPTURE;
    // ENOENT means that the device exists but lacks this direction, as against ENXIO for a device
    // that does not exist.
    if (!(capture ? pcm->capture : pcm->playback)) return ENOENT;
    // One substream per direction, as on the cards the bench stands for.
    if (info.subdevice != 0) return ENXIO;
    // The direction comes from the caller's record, so it is kept aside before the struct is
    // cleared.
    const int stream = info.stream;
    std::memset(&info, 0, sizeof info);
    info.device = static_cast<unsigned int>(pcm->device);
    info.stream = stream;
    info.card = cardNumber;
    CopyText(info.id, sizeof info.id, pcm->id);
    CopyText(info.name, sizeof info.name, pcm->id);
    CopyText(info.subname, sizeof info.subname, "subdevice #0");
    info.dev_class = SNDRV_PCM_CLASS_GENERIC;
    info.subdevices_count = 1;
    // The single substream is reported as free on every call, as no open streams are tracked here.
    info.subdevices_avail = 1;
    std::memcpy(record, &info, sizeof info);
    return 0;
}
