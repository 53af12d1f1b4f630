#pragma once
#include <string>
#include <vector>

class AlsaMixerHandle;

// The simple mixer element ("Master", "PCM", "Line", ...) that plays the part of an OSS mixer
// channel name ("vol", "pcm", "line", ...) on a card that names it so; empty for a name that is
// not an OSS channel.
std::string AlsaElementName(const std::string& ossName);

// The element that plays the part of `ossName` on this card, as its mixer names it:
// - "vol": of "Master" and the first output jack (AlsaOutputJacks, the one a cable is plugged
//   into), the first whose playback volume sets each side apart, else the first with a playback
//   volume at all, else "Master" (a card without one: that jack);
// - an input ("mic", "line", "cd", "video"/"line1" = aux): one the card can record (an item of
//   its "Input Source"/"Capture Source" of index 0; else an element with a capture switch of
//   its own; else, with one capture path the codec switches itself, any input the mixer names
//   by its own controls, its boost ("Mic Boost", "Analog Mic Boost") or its jack's mode ("Mic
//   Jack Mode"), of which a microphone jack, where there is one, is the only one it can record:
//   a codec switches that path among its microphones by itself, never to a line input), of that kind and in a jack: for the microphone "Mic", then "Front
//   Mic", "Rear Mic", any other jack's microphone ("Mic In", "Ext Mic", "Mic 1"), a headset's
//   ("Headset Mic") and last the headphone jack's ("Headphone Mic"); for the line input "Line",
//   then "Line In", then any other name of a line input; "CD"; "Aux", then another aux name.
//   An internal or docking station's input ("Internal Mic", "Digital Mic", "Dock Mic") never:
//   no cable reaches it. Empty when the card has no such input;
// - any other: AlsaElementName, whether or not the card has it.
std::string AlsaCardElementName(const AlsaMixerHandle& mixer, const std::string& ossName);

// Whether `ossName` is one of the inputs a test records from (mic, line, cd, aux, ...).
bool IsAlsaInputChannel(const std::string& ossName);
// The input's name in messages: "Mic", "Line", "CD", "Aux".
std::string AlsaInputWord(const std::string& ossName);

// The card's output jacks that carry line-level sound out of the machine, as the mixer names
// their own controls: "Headphone", "Front" (a desktop's line-out), "Line Out" and its other
// spellings; never the internal "Speaker".
std::vector<std::string> AlsaOutputJacks(const AlsaMixerHandle& mixer);

// The enumerated source selector of the ADC that PCM device 0 records through ("Input Source" or
// "Capture Source" of index 0); empty when the card has none.
std::string AlsaSourceSelector(const AlsaMixerHandle& mixer);
