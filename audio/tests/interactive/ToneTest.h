#pragma once
#include <string>

#include "common/XmlObject.h"
#include "test/Test.h"

class SystemSpeaker;

// Sounds the internal speaker for two seconds and asks the operator whether a tone was heard.
class ToneTest : public Test {
public:
    ToneTest() = default;
    ToneTest(SystemSpeaker* speaker, std::string name);
    ToneTest(const ToneTest& other) = default;
    ~ToneTest() override = default;

    // Test's data, then the frequency.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "ToneTest"; }
    Persistent* CreateCopy() const override { return new ToneTest(*this); }
    bool LocksDevice() const override { return true; }
    bool DoRun(const XmlObject& command) override;
    // Test's element with the advertised frequency parameter appended.
    XmlObject GetXmlElement() override;

    // 900 Hz when the command has no "frequency"; otherwise its leading decimal number, 0 when
    // it does not start with one (which silences the speaker). No range is enforced.
    virtual void SetFrequency(const XmlObject& command);
    int GetFrequency() const { return frequency; }
    // Null when the device is not a speaker.
    SystemSpeaker* GetSystemSpeaker() const;

protected:
    int frequency = 0;
};
