#pragma once
#include <string>

#include "core/TestComponent.h"

// The audio specialisation of the component: finds the sound card and the PC speaker, and
// describes every audio device class with its tests.
class AudioTestComponent : public TestComponent {
public:
    AudioTestComponent() = default;
    AudioTestComponent(const AudioTestComponent& other) = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "AudioTestComponent"; }
    Persistent* CreateCopy() const override { return new AudioTestComponent(*this); }

    // Adds the component's translation catalogs.
    void Initialize() override;
    std::string Catalog() override;
    std::string ID() override;
};
