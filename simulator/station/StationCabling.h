#pragma once
#include <map>
#include <optional>
#include <string>

#include "simulator/station/StationInputs.h"

// How the station is cabled to the card, as an operator prepares it before pressing start.
// The relays of the fixture (register 0x1292) act only while the fixture is attached.
struct StationCabling {
    // A plain loopback cable from the card's line-out into this input (it plugs line-out).
    StationInput lineLoopback = StationInput::None;
    // The loopback joins left and right: both channels of the input carry their mean.
    bool bridged = false;
    // The fixture's plugs sit in the headphone jack, on the speaker leads and, through its
    // line-out relay, in line-out; its return cable goes into `fixtureReturn` (None: unused).
    bool fixture = false;
    StationInput fixtureReturn = StationInput::None;
    // The internal speaker's signal reaches this input: a cable from the speaker leads into
    // CD or aux, or the microphone hearing the speaker.
    StationInput speakerPickup = StationInput::None;
    // A plug the operator put into the headphone jack (occupies it).
    bool headphonePlug = false;
    // A microphone in the microphone jack, hearing the room. The microphone that hears the
    // speaker (`speakerPickup` Mic) is one as well; a cable into the jack takes its place.
    bool microphone = false;

    // Whether a microphone sits in the microphone jack: only then does that input hiss.
    bool MicrophonePlugged() const;

    bool operator==(const StationCabling& other) const;
    bool operator!=(const StationCabling& other) const { return !(*this == other); }
    // One line for a log: "line-out -> mic, fixture return -> line, speaker -> cd, ...";
    // "nothing cabled" when nothing is.
    std::string Describe() const;
};

// The name of an input in logs: "mic", "line", "cd", "aux", "none".
const char* StationInputName(StationInput input);

// The cabling a loopback or recording test asks for, by its XML name and the parameter values
// of its run (a parameter not given takes the test's default). A test that records nothing
// gets an empty cabling; the microphone noise and wave record tests get the microphone.
StationCabling CablingForRun(const std::string& test, const std::map<std::string, std::string>& parameters);

// Whether a test plays its reference while it records (true for the loopback tests that play
// a tone, false for the microphone noise and wave record tests); empty for other tests.
std::optional<bool> PlaysWhileRecording(const std::string& test);
