#pragma once

// The audio component's XML names. Each text is the constant's own name, except `audio`.

#define AUDIOXML(name) inline constexpr char name[] = #name;

namespace audioxml {
// devices and their properties
// clang-format off
AUDIOXML(bus) AUDIOXML(device) AUDIOXML(function) AUDIOXML(spkaddr) AUDIOXML(intspk)
AUDIOXML(soundCard) AUDIOXML(systemSpeaker) AUDIOXML(waveformPlayer) AUDIOXML(waveformRecorder)
// test names
AUDIOXML(continuousToneTest) AUDIOXML(randomToneTest) AUDIOXML(mixerVolumeTest)
AUDIOXML(wavePlayTest) AUDIOXML(waveVolumeTest) AUDIOXML(waveRecordTest)
AUDIOXML(harmonicDistortionTest) AUDIOXML(frequencyResponseTest) AUDIOXML(volumeLoopbackToMicTest)
AUDIOXML(internalLoopbackToLineTest) AUDIOXML(micNoiseTest) AUDIOXML(headphoneMuteLineTest)
AUDIOXML(fidelityCrosstalkTest) AUDIOXML(lineMuteSpeakerTest) AUDIOXML(waveChannelTest)
// parameter names
AUDIOXML(frequency) AUDIOXML(leftChannel) AUDIOXML(rightChannel) AUDIOXML(multiChannel)
AUDIOXML(volume) AUDIOXML(promptDelay) AUDIOXML(minPowerdB) AUDIOXML(maxPowerdB)
AUDIOXML(harmonicDistortion) AUDIOXML(channelDiff) AUDIOXML(userPrompt) AUDIOXML(dynamicPower)
AUDIOXML(extFreq) AUDIOXML(masterVolume) AUDIOXML(inputVolume) AUDIOXML(mainVolume)
AUDIOXML(waveVolume) AUDIOXML(loopbackToMic) AUDIOXML(noiseLevel) AUDIOXML(noiseTest)
AUDIOXML(lineNoise) AUDIOXML(removePrompt) AUDIOXML(removeTed) AUDIOXML(fbtAutoMuteHP)
AUDIOXML(balance) AUDIOXML(crosstalk) AUDIOXML(RecSrc) AUDIOXML(TestRecordingFormat)
AUDIOXML(FBTRelay)
// enumeration options
AUDIOXML(SelectMic) AUDIOXML(SelectLine) AUDIOXML(SelectCD) AUDIOXML(SelectAux)
AUDIOXML(SelectMono) AUDIOXML(SelectStereo) AUDIOXML(SelectNA) AUDIOXML(SelectBoth)
AUDIOXML(SelectSpeaker) AUDIOXML(SelectHeadphone) AUDIOXML(SelectHpLoCombo)
AUDIOXML(SelectAutoMuteHP)
// kept for hosts that know them
AUDIOXML(frqaddr) AUDIOXML(mixer) AUDIOXML(midiPlayTest) AUDIOXML(midiVolumeTest)
AUDIOXML(directSound)
    // clang-format on
    inline constexpr char audio[] = "Audio";
}  // namespace audioxml

#undef AUDIOXML
