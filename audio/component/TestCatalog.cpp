#include "audio/component/TestCatalog.h"

#include "audio/hardware/SoundCard.h"
#include "audio/tests/loopback/FidelityCrosstalkTest.h"
#include "audio/tests/loopback/HeadphoneMuteLineTest.h"
#include "audio/tests/loopback/LineMuteSpeakerTest.h"
#include "audio/tests/loopback/MicNoiseTest.h"

const std::vector<SoundCardTestCreator>& SoundCardTestCreators() {
    static const std::vector<SoundCardTestCreator> creators = {
        [](SoundCard* card) -> Test* { return new MicNoiseTest(card); },
        [](SoundCard* card) -> Test* { return new HeadphoneMuteLineTest(card); },
        [](SoundCard* card) -> Test* { return new FidelityCrosstalkTest(card); },
        [](SoundCard* card) -> Test* { return new LineMuteSpeakerTest(card); },
    };
    return creators;
}

const std::vector<SpeakerTestCreator>& SpeakerTestCreators() {
    static const std::vector<SpeakerTestCreator> creators = {};
    return creators;
}
