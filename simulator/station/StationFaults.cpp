/*
 * Keeps one table tying faults to their command-line names and descriptions, which both lookups
 * scan from the top, so a new StationFault needs a row here to be found by either.
 */
#include "simulator/station/StationFaults.h"

const std::vector<StationFaultInfo>& StationFaultTable() {
    // Built on the first call, which C++ makes thread-safe for a local static, and constant from
    // then on, so the returned reference and the entries in it stay valid between calls.
    static const std::vector<StationFaultInfo> table = {
        {StationFault::NoLoopback, "no-loopback",
         "the loopback cable is missing: nothing returns to line-in or the microphone"},
        {StationFault::DeadLeft, "dead-left", "the card's left output channel is silent"},
        {StationFault::DeadRight, "dead-right", "the card's right output channel is silent"},
        {StationFault::DeadMic, "dead-mic", "the microphone input records pure silence"},
        {StationFault::Distortion, "distortion", "the card's output adds a strong second harmonic"},
        {StationFault::TrebleLoss, "treble-loss",
         "a 2 kHz low-pass on the card's output: 2.5 kHz already comes back about 11 dB under 1 kHz (more than "
         "the frequency response test allows), 5 kHz about 36 dB and 10 kHz about 55 dB under; 500 Hz and 1 kHz "
         "are untouched"},
        {StationFault::HeadphoneNoMute, "headphone-no-mute", "line-out stays live with the headphone jack occupied"},
        {StationFault::LineNoMute, "line-no-mute", "the internal speaker stays live with the line-out cable plugged"},
        {StationFault::Leak, "leak", "the tone also reaches the input that is not looped back, 20 dB down"},
        {StationFault::VolumeReversed, "volume-reversed", "raising a volume lowers the level"},
    };
    return table;
}

std::optional<StationFault> StationFaultNamed(const std::string& name) {
    // The comparison is exact and case-sensitive: "leak" gives StationFault::Leak, "Leak" gives
    // nothing.
    for (const StationFaultInfo& info : StationFaultTable())
        if (name == info.name) return info.fault;
    return std::nullopt;
}

const char* StationFaultName(StationFault fault) {
    for (const StationFaultInfo& info : StationFaultTable())
        if (info.fault == fault) return info.name;
    // A value without a row gives an empty string rather than null, so the result can go straight
    // into a std::string.
    return "";
}
