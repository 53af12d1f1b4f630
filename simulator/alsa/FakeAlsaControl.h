#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/machine/BenchTestbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

// One control element of the fake card, as the kernel describes it to alsa-lib.
struct FakeAlsaElement {
    enum class Kind { Integer, Boolean, Enumerated };
    std::string name;  // the full control name, "Master Playback Volume"
    int index = 0;     // a second element of the same name ("Capture Volume",1) has index 1
    Kind kind = Kind::Integer;
    int channels = 2;
    long minimum = 0;
    long maximum = 1;
    std::vector<std::string> items;  // enumerated elements only
    bool decibels = false;           // answers TLV_READ with a dB scale
    // The dB scale TLV_READ gives: the value at the minimum and the step, in 1/100 dB.
    int decibelMinimum = -6350;
    int decibelStep = 50;
    std::vector<long> values;  // one per channel
};

// One PCM device of the card as the control node's PCM_INFO describes it: one substream per
// direction it has (an HDA codec's analog device 0 has both; an HDMI output only playback).
struct FakeAlsaPcmDevice {
    int device = 0;
    std::string id = "Bench Analog";  // the PCM's id and name, "ALC256 Analog", "HDMI 0"
    bool playback = true;
    bool capture = true;
};

// How the bench reads a card's recording gain: as the kernel's OSS emulation numbers the
// inputs (each input's own volume is its level; switches ignored), or as a codec's capture
// path works (see AlsaStationState).
enum class FakeGainModel { OssEmulation, Codec };

// How a card chooses what it records; cards come in these three kinds.
enum class FakeCaptureLayout { PerInputSwitches, CaptureSourceList, InputSourceEnum };

// The card a FakeAlsaControl presents: identification texts and elements.
struct FakeAlsaCard {
    std::string id = "Bench";
    std::string driver = "BenchHDA";
    std::string name = "Bench HDA";
    std::string longName = "Bench HDA at 0xfe000000 irq 16";
    std::string mixerName = "Bench Codec ALC1220";
    std::vector<FakeAlsaElement> elements;
    // Device 0 both ways unless a layout says otherwise.
    std::vector<FakeAlsaPcmDevice> pcmDevices = {FakeAlsaPcmDevice()};
    FakeGainModel gainModel = FakeGainModel::OssEmulation;

    // A typical desktop card (Master, PCM, Line, Mic, CD, Aux, Capture; no Synth), whose
    // recording source is chosen through `layout`; volumes span 0..`volumeMaximum`.
    static FakeAlsaCard Typical(FakeCaptureLayout layout, long volumeMaximum = 127);
    // A laptop's HDA codec as found: Master, Headphone, Speaker, PCM; the analog loopback
    // "Mic Playback Volume"/"Switch" (off); "Mic Boost Volume" left at 2 (+20 dB, 10 dB a step)
    // and "Internal Mic Boost Volume" at 0; the ADC's "Capture Volume" and "Capture Switch"
    // (off); "Input Source" with "Internal Mic" (chosen) then "Mic". Codec gain model.
    static FakeAlsaCard HdaLaptop();
    // A USB headset: "PCM Playback Volume"/"Switch", the sidetone "Mic Playback Volume"/
    // "Switch" (off), a mono "Mic Capture Volume"/"Switch" (on); no Master; mixer name
    // "USB Mixer". Codec gain model.
    static FakeAlsaCard UsbHeadset();
    // A graphics card's HDMI audio function: "IEC958 Playback Switch" only, playback on PCM
    // device 3 only, no capture. Codec gain model.
    static FakeAlsaCard HdmiAudio();
    // The element of that name (and index 0), or null.
    FakeAlsaElement* Find(const std::string& elementName);
    const FakeAlsaElement* Find(const std::string& elementName) const;
    // The PCM device of that number, or null.
    const FakeAlsaPcmDevice* FindPcm(int device) const;
};

// The control node "/dev/snd/controlC<N>" of one ALSA card in the test bed, answering the
// requests alsa-lib's control and simple-mixer layers make (PVERSION, CARD_INFO, ELEM_LIST,
// ELEM_INFO, ELEM_READ, ELEM_WRITE, TLV_READ, SUBSCRIBE_EVENTS) and those of its PCM
// enumeration (PCM_NEXT_DEVICE, PCM_INFO, from the card's pcmDevices; PCM_INFO fails as the
// kernel's does: ENXIO for a device or subdevice the card lacks, ENOENT for a device without
// that direction, EINVAL for a stream that is neither); anything else fails with ENOTTY and
// is noted. The card is linked in sysfs to the PCI function `pciAddress`
// ("0000:00:1f.3"), empty for a card on no PCI bus. Every accepted write is logged in order:
// "Master Playback Volume=64,64"; a write to an element that is not there fails with ENOENT.
// Made once per card number and bed: umockdev cannot create a node again in a bed that had it.
class FakeAlsaControl {
public:
    FakeAlsaControl(BenchTestbed& bed, const FakeAlsaCard& card, int cardNumber = 0,
                    const std::string& pciAddress = "0000:00:1f.3");
    ~FakeAlsaControl();
    FakeAlsaControl(const FakeAlsaControl&) = delete;
    FakeAlsaControl& operator=(const FakeAlsaControl&) = delete;

    const std::string& NodePath() const { return nodePath; }
    // The element's values now; empty when there is no such element.
    std::vector<long> Values(const std::string& elementName) const;
    // Sets values as the kernel would on its own (a card's state before the test); false
    // when there is no such element.
    bool SetValues(const std::string& elementName, const std::vector<long>& values);
    // The card's whole state as the bench's station reads it, under the fake's lock.
    void Inspect(const std::function<void(const FakeAlsaCard&)>& reader) const;

    std::vector<std::string> Writes() const;
    void ClearWrites();
    std::vector<unsigned long> UnknownRequests() const;

private:
    static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    void Answer(UMockdevIoctlClient* client);
    int ListElements(UMockdevIoctlData* listData);
    int DescribeElement(unsigned char* record);
    int ReadElement(unsigned char* record);
    int WriteElement(unsigned char* record);
    int ReadTlv(unsigned char* record);
    int DescribePcm(unsigned char* record) const;
    void NextPcmDevice(unsigned char* record) const;
    void FillCardInfo(unsigned char* record) const;
    // The element a request's id names (by number, else by name and index); null when none.
    int FindNumber(const unsigned char* id) const;
    std::string CardPath() const;

    BenchTestbed& bed;
    int cardNumber;
    std::string pciAddress;
    std::string nodePath;
    UMockdevIoctlBase* handler;

    mutable std::mutex mutex;  // the handler answers on umockdev's own thread
    FakeAlsaCard card;
    std::vector<std::string> writes;
    std::vector<unsigned long> unknownRequests;
};
