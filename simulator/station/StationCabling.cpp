/*
 * Turns a test's name and run parameters into the cables an operator would plug in, and compares
 * and describes such cablings. CablingForRun picks a builder by test name; the builders start from
 * a cabling with nothing plugged and set just the fields their test needs, taking a default for a
 * missing parameter. PlaysWhileRecording keeps its own list of test names, so a new loopback test
 * has to be entered in both.
 */
#include "simulator/station/StationCabling.h"

#include <tuple>

namespace {

std::string Parameter(const std::map<std::string, std::string>& parameters, const std::string& name,
                      const std::string& fallback) {
    auto found = parameters.find(name);
    return found == parameters.end() ? fallback : found->second;
}

// A boolean parameter as run attributes carry it: "1" or "0".
bool Flag(const std::map<std::string, std::string>& parameters, const std::string& name, bool fallback) {
    auto found = parameters.find(name);
    // The fallback serves an absent parameter only; a present value other than "1", even "true",
    // counts as false.
    return found == parameters.end() ? fallback : found->second == "1";
}

StationInput InputOption(const std::string& option) {
    if (option == "SelectLine") return StationInput::Line;
    if (option == "SelectCD") return StationInput::CD;
    if (option == "SelectAux") return StationInput::Aux;
    // "SelectMic" and any unknown option end here, so the result is never None.
    return StationInput::Mic;
}

// The loopback into `input`: a plain cable from line-out, or the fixture's return when the
// relay option puts the fixture into the path.
StationCabling Loopback(StationInput input, const std::string& relayOption) {
    StationCabling cabling;
    // Only the exact text "SelectNA" means a plain cable; any other value, an empty one included,
    // attaches the fixture.
    if (relayOption == "SelectNA") {
        cabling.lineLoopback = input;
    } else {
        cabling.fixture = true;
        cabling.fixtureReturn = input;
    }
    return cabling;
}

StationCabling LineMuteSpeaker(const std::map<std::string, std::string>& parameters) {
    StationInput pickup = InputOption(Parameter(parameters, "RecSrc", "SelectMic"));
    StationCabling cabling;
    // This cable occupies line-out, which is what mutes the speaker in JacksOf; the pickup input
    // then hears what is left of it.
    cabling.lineLoopback = StationInput::Line;
    if (Parameter(parameters, "FBTSpeakerSet", "SelectNA") == "SelectNA") {
        cabling.speakerPickup = pickup;
    } else {
        // The fixture's return carries the speaker only while relay bit 0x04 is set, and the
        // headphone signal otherwise.
        cabling.fixture = true;
        cabling.fixtureReturn = pickup;
    }
    return cabling;
}

StationCabling HeadphoneMuteLine(const std::map<std::string, std::string>& parameters) {
    StationCabling cabling;
    cabling.lineLoopback = StationInput::Line;
    // Either way the headphone jack gets occupied while the recording listens on line. The plug
    // stays until the operator removes it; the fixture counts as plugged only while relay bits
    // 0x40 and 0x04 are both clear, so the relays can switch it. Its return stays unused.
    if (Flag(parameters, "fbtAutoMuteHP", false))
        cabling.fixture = true;
    else
        cabling.headphonePlug = true;
    return cabling;
}

// The tests that record the room through the microphone, with nothing playing.
bool RecordsTheRoom(const std::string& test) { return test == "micNoiseTest" || test == "waveRecordTest"; }

}  // namespace

bool StationCabling::operator==(const StationCabling& other) const {
    // A new field has to go into both ties, or StationOperator::Answered would miss a change to
    // it.
    return std::tie(lineLoopback, bridged, fixture, fixtureReturn, speakerPickup, headphonePlug, microphone) ==
           std::tie(other.lineLoopback, other.bridged, other.fixture, other.fixtureReturn, other.speakerPickup,
                    other.headphonePlug, other.microphone);
}

bool StationCabling::MicrophonePlugged() const {
    // A cable in the jack displaces the microphone: with lineLoopback at Mic the answer is false
    // even if microphone is set. A fixture return counts only while the fixture is attached.
    const bool jackTaken = lineLoopback == StationInput::Mic || (fixture && fixtureReturn == StationInput::Mic);
    return !jackTaken && (microphone || speakerPickup == StationInput::Mic);
}

std::string StationCabling::Describe() const {
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    const std::string joined = bridged ? " (bridged)" : "";
    if (lineLoopback != StationInput::None) add(std::string("line-out -> ") + StationInputName(lineLoopback) + joined);
    if (fixture) add("fixture attached");
    // A return without the fixture is left out, as FeedsOf ignores it too.
    if (fixture && fixtureReturn != StationInput::None)
        add(std::string("fixture return -> ") + StationInputName(fixtureReturn) + joined);
    if (speakerPickup != StationInput::None) add(std::string("speaker -> ") + StationInputName(speakerPickup));
    if (headphonePlug) add("plug in headphone jack");
    if (microphone) add("microphone -> mic");
    return text.empty() ? "nothing cabled" : text;
}

const char* StationInputName(StationInput input) {
    switch (input) {
        case StationInput::Mic: return "mic";
        case StationInput::Line: return "line";
        case StationInput::CD: return "cd";
        case StationInput::Aux: return "aux";
        // None shares the return below the switch; without a default label a compiler can warn
        // about an input that has no case.
        case StationInput::None: break;
    }
    return "none";
}

StationCabling CablingForRun(const std::string& test, const std::map<std::string, std::string>& parameters) {
    const std::string relay = Parameter(parameters, "FBTRelay", "SelectNA");
    if (test == "frequencyResponseTest" || test == "harmonicDistortionTest" || test == "volumeLoopbackToMicTest")
        return Loopback(InputOption(Parameter(parameters, "RecSrc", "SelectMic")), relay);
    if (test == "internalLoopbackToLineTest")
        return Loopback(Flag(parameters, "loopbackToMic", true) ? StationInput::Mic : StationInput::Line, relay);
    if (test == "fidelityCrosstalkTest") {
        StationCabling cabling = Loopback(StationInput::Line, relay);
        // Applies to the plain cable and to the fixture return alike: left 1.0 and right 0 reach
        // both sides as 0.5.
        cabling.bridged = true;
        return cabling;
    }
    if (test == "headphoneMuteLineTest") return HeadphoneMuteLine(parameters);
    if (test == "lineMuteSpeakerTest") return LineMuteSpeaker(parameters);
    // Any name not matched above ends here, unknown ones included, and gets at most the
    // microphone.
    StationCabling cabling;
    cabling.microphone = RecordsTheRoom(test);
    return cabling;
}

std::optional<bool> PlaysWhileRecording(const std::string& test) {
    static const char* const playing[] = {
        "frequencyResponseTest", "harmonicDistortionTest", "volumeLoopbackToMicTest", "internalLoopbackToLineTest",
        "headphoneMuteLineTest", "fidelityCrosstalkTest",  "lineMuteSpeakerTest"};
    for (const char* name : playing)
        if (test == name) return true;
    if (RecordsTheRoom(test)) return false;
    // Empty is not the same as false: false means a test that records with nothing playing, so
    // callers must check for a value first.
    return std::nullopt;
}
