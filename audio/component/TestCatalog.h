#pragma once
#include <vector>

class SoundCard;
class SystemSpeaker;
class Test;

// The tests each audio device offers, in the order its identification creates them.
using SoundCardTestCreator = Test* (*)(SoundCard* card);
using SpeakerTestCreator = Test* (*)(SystemSpeaker* speaker);

const std::vector<SoundCardTestCreator>& SoundCardTestCreators();
const std::vector<SpeakerTestCreator>& SpeakerTestCreators();
