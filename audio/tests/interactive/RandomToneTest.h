#pragma once
#include <string>

#include "audio/tests/interactive/ToneTest.h"

// Sounds one to six short beeps and asks the operator to count them, so that answering
// "yes" without listening does not pass.
class RandomToneTest : public ToneTest {
public:
    RandomToneTest() = default;
    explicit RandomToneTest(SystemSpeaker* speaker);
    RandomToneTest(const RandomToneTest& other) = default;
    ~RandomToneTest() override = default;

    // ToneTest's data, then the frequency once more: saved components carry it twice.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "RandomToneTest"; }
    Persistent* CreateCopy() const override { return new RandomToneTest(*this); }
    bool DoRun(const XmlObject& command) override;

private:
    // `count` beeps, padded with silence so that the phase lasts as long whatever the count.
    void SoundBeeps(SystemSpeaker& speaker, int count);
};
