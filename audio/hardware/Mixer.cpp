/*
 * Drives the OSS mixer by channel name: GetLine turns a name into its table position, which is the
 * OSS channel number, and that number goes into an ioctl request sent by MixerRequest. No
 * descriptor is kept between calls; the state they share is the device path in mixer_device. The
 * last functions map the component's enumerations to percentages and to channel names, in the form
 * SetVolume and SelectLine take.
 */
#include "audio/hardware/Mixer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#if __has_include(<linux/soundcard.h>)
#include <linux/soundcard.h>
#endif

#include "audio/hardware/FileDescriptor.h"
#include "audio/hardware/LevelWord.h"
#include "common/Debug.h"

std::string mixer_device = "/dev/mixer";

namespace {

// Positions are OSS channel numbers.
const char* const channelNames[mixerChannelCount] = {"vol",   "bass",  "treble", "synth",  "pcm",  "speaker", "line",
                                                     "mic",   "cd",    "mix",    "pcm2",   "rec",  "igain",   "ogain",
                                                     "line1", "line2", "line3",  "dig1",   "dig2", "dig3",    "phin",
                                                     "phout", "video", "radio",  "monitor"};

// The OSS request numbers, spelled out so the component does not depend on the OSS header:
// MIXER_WRITE(ch) = _IOWR('M', ch, int), MIXER_READ(ch) = _IOR('M', ch, int).
constexpr unsigned long mixerWriteBase = 0xC0044D00UL;
// The low byte carries the channel, so or-ing it in completes the request: "pcm" is 4, giving
// 0x80044D04 to read and 0xC0044D04 to write.
constexpr unsigned long mixerReadBase = 0x80044D00UL;
constexpr unsigned long mixerWriteRecordingSource = 0xC0044DFFUL;

#if __has_include(<linux/soundcard.h>)
static_assert(MIXER_WRITE(0) == mixerWriteBase && MIXER_READ(0) == mixerReadBase &&
                  SOUND_MIXER_WRITE_RECSRC == mixerWriteRecordingSource,
              "OSS request numbers differ from the kernel's header");
#endif

bool IsKnownChannel(int channel) { return channel >= 0 && channel < mixerChannelCount; }

// One request on a freshly opened mixer; false when the device or the request failed.
bool MixerRequest(int openFlags, unsigned long request, int& word) {
    // Opening the mixer for each request lets a changed mixer_device take effect on the next call;
    // the descriptor is closed on either return.
    FileDescriptor mixer(::open(mixer_device.c_str(), openFlags | O_CLOEXEC));
    if (!mixer.IsOpen()) return false;
    return ::ioctl(mixer.Get(), request, &word) >= 0;
}

}  // namespace

const char* OssChannelName(int number) {
    return number >= 0 && number < mixerChannelCount ? channelNames[number] : nullptr;
}

int GetLine(const std::string& name) {
    for (int channel = 0; channel < mixerChannelCount; ++channel) {
        dbgprintf("looking for: [%s], array: [%s]\n", name.c_str(), channelNames[channel]);
        if (name == channelNames[channel]) return channel;
    }
    // One past the last valid channel, which IsKnownChannel rejects, so a caller must test the
    // result before building a request from it.
    return mixerChannelCount;
}

void SetVolume(const std::string& name, int left, int right) {
    int channel = GetLine(name);
    // An unknown name would address a channel number past the OSS range.
    if (!IsKnownChannel(channel)) return;
    // Levels of 50 left and 75 right give 75 * 256 + 50 = 19250; the range is not checked here.
    int word = levelword::Of(left, right);
    MixerRequest(O_RDWR, mixerWriteBase | static_cast<unsigned long>(channel), word);
}

int GetVolume(const std::string& name) {
    int channel = GetLine(name);
    if (!IsKnownChannel(channel)) return 0;
    int word = 0;
    if (!MixerRequest(O_RDONLY, mixerReadBase | static_cast<unsigned long>(channel), word)) return 0;
    return word;
}

void SelectLine(const std::string& name) {
    int channel = GetLine(name);
    // A mask for a channel that does not exist would deselect every real source.
    if (!IsKnownChannel(channel)) return;
    // One bit per channel number: "line" is 6, so the mask is 64. With that single bit set, no
    // other source is requested.
    int mask = 1 << channel;
    MixerRequest(O_RDWR, mixerWriteRecordingSource, mask);
}

void SetMute(const std::string& name, bool mute) {
    (void)name;
    (void)mute;
}

int VolumeToPercent(SoundCardChannels::Volume volume) {
    switch (volume) {
        case SoundCardChannels::Off: return 0;
        case SoundCardChannels::Quarter: return 25;
        case SoundCardChannels::Half: return 50;
        case SoundCardChannels::ThreeQuarters: return 75;
        case SoundCardChannels::Full: return 100;
    }
    return 25;
}

std::string OutputLineName(SoundCardChannels::Output output) {
    switch (output) {
        case SoundCardChannels::Master: return "vol";
        case SoundCardChannels::Wave: return "pcm";
        case SoundCardChannels::Synth: return "synth";
        case SoundCardChannels::Output::CD: return "cd";
    }
    return "vol";
}

// Each name must also stand in channelNames, or SelectLine returns without doing anything; Aux
// goes to "video", channel 22.
std::string InputLineName(SoundCardChannels::Input input) {
    switch (input) {
        case SoundCardChannels::Mic: return "mic";
        case SoundCardChannels::Line: return "line";
        case SoundCardChannels::Input::CD: return "cd";
        case SoundCardChannels::Aux: return "video";
    }
    return "rec";
}
