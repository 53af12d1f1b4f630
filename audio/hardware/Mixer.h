#pragma once
#include <string>

#include "audio/hardware/SoundCardTypes.h"

// The OSS mixer device every mixer call opens; "/dev/mixer" from load on.
extern std::string mixer_device;

// OSS has 25 mixer channels; GetLine answers this for a name it does not know.
constexpr int mixerChannelCount = 25;

// The OSS name of channel `number` ("vol" for 0, "pcm" for 4, ...); null outside 0..24.
const char* OssChannelName(int number);

// The OSS channel number of `name` (exact, case matters), or mixerChannelCount when unknown.
// Writes one debug line per table entry it compares.
int GetLine(const std::string& name);

// Sets the channel's level word (right x 256 + left, percent). A missing mixer, an unknown
// name or a channel the card lacks changes nothing and is not reported.
void SetVolume(const std::string& name, int left, int right);

// The channel's level word (left percent in the low byte, right in the next); 0 when the
// mixer cannot be opened, the name is unknown or the card lacks the channel.
int GetVolume(const std::string& name);

// Makes the channel the only recording source; silently nothing on any failure.
void SelectLine(const std::string& name);

// Muting is not available through this mixer: accepts its arguments and does nothing.
void SetMute(const std::string& name, bool mute);

// Percent of a coarse step; a value outside the enumeration counts as a quarter (25).
int VolumeToPercent(SoundCardChannels::Volume volume);

// Mixer channel names of the component's channels; unknown values fall back to "vol" and "rec".
std::string OutputLineName(SoundCardChannels::Output output);
std::string InputLineName(SoundCardChannels::Input input);
