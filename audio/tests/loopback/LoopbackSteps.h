#pragma once
#include <initializer_list>
#include <string>

#include "audio/hardware/SoundCard.h"
#include "audio/tests/ParameterSetup.h"
#include "common/RecordingFile.h"
#include "common/VokError.h"

class BooleanParameter;
class EnumerationParameter;
class StringParameter;
class Ted1998;
class Test;
template <class T>
class NumericParameter;

// What every loopback measurement test has in common, kept in one place so that the eight of
// them (FrequencyResponseTest, HarmonicDistortionTest, VolumeLoopbackToMicTest,
// InternalLoopbackToLineTest, MicNoiseTest, HeadphoneMuteLineTest, FidelityCrosstalkTest and
// LineMuteSpeakerTest) name the fixture's relays, the inputs and the files alike, set up their
// parameters, record and recover from a failed try the same way. Each test keeps its own order
// of mixer and relay steps; only the vocabulary and the recovery are here.
namespace loopbacksteps {

// The fixture register whose relays route the card's jacks; the tests never use the other one.
inline constexpr unsigned int relayRegister = 0x1292;
// Relay words of that register. All relays released is also the resting state after a test.
inline constexpr unsigned char relayHeadphone = 0x00;
inline constexpr unsigned char relaySpeaker = 0x04;
inline constexpr unsigned char relayHpLoCombo = 0x05;
inline constexpr unsigned char relayAutoMuteHP = 0x40;
inline constexpr unsigned char relaySpeakerAutoMuteHP = 0x44;

// Every measurement is recorded into this file, whatever the test.
inline constexpr auto& recordingFile = recordingFileName;
// Reference tones played out of the card; each file holds a steady tone of its name.
inline constexpr char tone500File[] = "500M208L.WAV";
inline constexpr char tone1000File[] = "1KM208L.WAV";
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

// Parameter set-up as the catalog shows it (audio/tests/ParameterSetup.h). The options of an
// enumeration are added only the first time (set-up runs again before every run), each with the
// one caption its name has in every test ("SelectMic" is "Mic", "SelectNA" is "N/A", ...).
using ::Configure;
void Configure(EnumerationParameter& parameter, const char* name, const char* caption, const char* defaultValue,
               std::initializer_list<const char*> options);

// The clean-up the frequency response and harmonic distortion tests share: the relays back to
// rest (the headphone setting is their resting state already), the microphone as recording
// source, and every level the tests touched back at half.
void RestoreAfterToneMeasurement(SoundCard& card, Ted1998& ted, const std::string& relayOption);

// Plays `toneFile` without waiting, records `milliseconds` into recordingFile and fetches the
// samples into the test's buffer members; raises "Record failed" when none can be fetched and
// passes on the card's own errors ("Function not implemented" without a recorder).
void PlayAndRecord(SoundCard& card, const char* toneFile, int milliseconds, bool stereo, unsigned char*& data,
                   unsigned int& length);
// The same without playing anything first.
void Record(SoundCard& card, int milliseconds, bool stereo, unsigned char*& data, unsigned int& length);

// True while the run will try the body again after this try fails: not on the last try, and
// not once the run was cancelled (the next try would not start).
bool AnotherTryFollows(const Test& test);

// Shows `text` with the single choice "OK" (translated) and waits for the operator.
void ShowNotice(Test& test, const std::string& text);

// Runs the measuring steps of a try. A VokError from them leaves as a plain copy, but first the
// card and fixture are put back (cleanUp) and, when another try follows, the operator is shown
// `retryText` (a null text shows nothing). Other exceptions pass untouched, without clean-up.
template <class Measure, class CleanUp>
void MeasureOrCleanUpAndOfferRetry(Test& test, Measure measure, CleanUp cleanUp, const std::string* retryText) {
    try {
        measure();
    } catch (const VokError& error) {
        VokError copy(error);
        cleanUp();
        if (retryText && AnotherTryFollows(test)) ShowNotice(test, *retryText);
        throw copy;
    }
}

}  // namespace loopbacksteps
