/*
 * Keeps two ordered tables of functions, one for the sound card and one for the speaker, each of
 * which makes a new test for the device it is given. A device walks its table while it is being
 * identified, so offering another test takes one more entry here and no change in the device.
 * Nothing is created until an entry is called.
 */
#include "audio/component/TestCatalog.h"

#include "audio/component/SystemSpeaker.h"
#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/MixerVolumeTest.h"
#include "audio/tests/interactive/RandomToneTest.h"
#include "audio/tests/interactive/ToneTest.h"
#include "audio/tests/interactive/WaveChannelTest.h"
#include "audio/tests/interactive/WavePlayTest.h"
#include "audio/tests/interactive/WaveRecordTest.h"
#include "audio/tests/interactive/WaveVolumeTest.h"
#include "audio/tests/loopback/FidelityCrosstalkTest.h"
#include "audio/tests/loopback/FrequencyResponseTest.h"
#include "audio/tests/loopback/HarmonicDistortionTest.h"
#include "audio/tests/loopback/HeadphoneMuteLineTest.h"
#include "audio/tests/loopback/InternalLoopbackToLineTest.h"
#include "audio/tests/loopback/LineMuteSpeakerTest.h"
#include "audio/tests/loopback/MicNoiseTest.h"
#include "audio/tests/loopback/VolumeLoopbackToMicTest.h"

const std::vector<SoundCardTestCreator>& SoundCardTestCreators() {
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference. Being local, it is also ready for code that runs during static
    // initialisation. The lambdas capture nothing, which is what lets them convert to the plain
    // function pointers of the vector.
    static const std::vector<SoundCardTestCreator> creators = {
        [](SoundCard* card) -> Test* { return new MixerVolumeTest(card, audioxml::mixerVolumeTest); },
        [](SoundCard* card) -> Test* { return new WavePlayTest(card, audioxml::wavePlayTest); },
        [](SoundCard* card) -> Test* { return new WaveVolumeTest(card, audioxml::waveVolumeTest); },
        [](SoundCard* card) -> Test* { return new WaveRecordTest(card, audioxml::waveRecordTest); },
        [](SoundCard* card) -> Test* { return new HarmonicDistortionTest(card); },
        [](SoundCard* card) -> Test* { return new FrequencyResponseTest(card); },
        [](SoundCard* card) -> Test* { return new VolumeLoopbackToMicTest(card); },
        [](SoundCard* card) -> Test* { return new InternalLoopbackToLineTest(card); },
        [](SoundCard* card) -> Test* { return new MicNoiseTest(card); },
        [](SoundCard* card) -> Test* { return new HeadphoneMuteLineTest(card); },
        [](SoundCard* card) -> Test* { return new FidelityCrosstalkTest(card); },
        [](SoundCard* card) -> Test* { return new LineMuteSpeakerTest(card); },
        [](SoundCard* card) -> Test* { return new WaveChannelTest(card); },
    };
    return creators;
}

const std::vector<SpeakerTestCreator>& SpeakerTestCreators() {
    // An entry takes its device as an argument instead of capturing it, so one table serves every
    // speaker object, including the temporary one of a catalog.
    static const std::vector<SpeakerTestCreator> creators = {
        [](SystemSpeaker* speaker) -> Test* { return new ToneTest(speaker, audioxml::continuousToneTest); },
        [](SystemSpeaker* speaker) -> Test* { return new RandomToneTest(speaker); },
    };
    return creators;
}
