#pragma once
#include <initializer_list>
#include <string>

#include "audio/hardware/SoundCard.h"

class BooleanParameter;
class EnumerationParameter;
class StringParameter;
class Ted1998;
template <class T>
class NumericParameter;

// The test fixture's relay register, the card inputs and files the loopback measurement tests
// name, and the set-up of their parameters, kept in one place so that all eight of them
// (FrequencyResponseTest, HarmonicDistortionTest, VolumeLoopbackToMicTest,
// InternalLoopbackToLineTest, MicNoiseTest, HeadphoneMuteLineTest, FidelityCrosstalkTest and
// LineMuteSpeakerTest) use the same words for the same things. Each test keeps its own order of
// mixer and relay steps; recording and the recovery from a failed try are in LoopbackSteps.h.
namespace loopback {

// The fixture register whose relays route the card's jacks; the tests never use the other one.
inline constexpr unsigned int relayRegister = 0x1292;
// Relay words of that register. All relays released is also the resting state after a test.
inline constexpr unsigned char relayHeadphone = 0x00;
inline constexpr unsigned char relaySpeaker = 0x04;
inline constexpr unsigned char relayHpLoCombo = 0x05;
inline constexpr unsigned char relayAutoMuteHP = 0x40;
inline constexpr unsigned char relaySpeakerAutoMuteHP = 0x44;

// Reference tones played out of the card; each file holds a steady tone of its name
// (the 1000 Hz one is LoopbackSteps.h's referenceToneFile).
inline constexpr char tone500File[] = "500M208L.WAV";
inline constexpr char tone2500File[] = "2K5M208L.WAV";
inline constexpr char tone5000File[] = "5KM208L.WAV";
inline constexpr char tone10000File[] = "10KM208L.WAV";
inline constexpr char tone940File[] = "940M208L.WAV";

// The unnamed output value the loopback tests set and mute beside the named ones; the mixer
// maps it to the master channel.
inline constexpr SoundCard::Output outputFour = static_cast<SoundCard::Output>(4);

// What a test's relay option writes to relayRegister; tests differ, so each passes its own table.
struct RelaySetting {
    const char* option;
    unsigned char word;
};

// Writes the word the table gives `option`; false, and nothing written, for an option the table
// does not list ("SelectNA").
bool WriteRelay(Ted1998& ted, const std::string& option, std::initializer_list<RelaySetting> table);

// The card input an option names ("SelectMic", "SelectLine", "SelectCD", "SelectAux"); false,
// and `input` untouched, for any other text.
bool InputOfOption(const std::string& option, SoundCard::Input& input);

// True when the recording-format option asks for two channels.
bool IsStereo(const EnumerationParameter& format);

// Parameter set-up as the catalog shows it: caption and description are both the translated
// caption; the defaults are stored as given. The options of an enumeration are added only the
// first time (set-up runs again before every run), each with the one caption its name has in
// every test ("SelectMic" is "Mic", "SelectNA" is "N/A", ...).
void Configure(NumericParameter<int>& parameter, const char* name, const char* caption, int defaultValue,
               int minimum, int maximum);
void Configure(BooleanParameter& parameter, const char* name, const char* caption, bool defaultValue);
void Configure(StringParameter& parameter, const char* name, const char* caption, const char* defaultValue);
void Configure(EnumerationParameter& parameter, const char* name, const char* caption, const char* defaultValue,
               std::initializer_list<const char*> options);

}  // namespace loopback
