/*
 * Declares a device type that adds no data to Device, so copying and saving concern only what the
 * base holds.
 */
#pragma once
#include <string>

#include "device/Device.h"

// A waveform recorder; known only from saved components, never discovered.
class WaveInputDevice : public Device {
public:
    WaveInputDevice() = default;
    WaveInputDevice(const WaveInputDevice& other) = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "WaveInputDevice"; }
    // The copy is a new heap object, which the caller receives as a bare pointer.
    Persistent* CreateCopy() const override { return new WaveInputDevice(*this); }
    std::string GetClassName() const override;
    void DoID(XmlObject& element, bool catalog) override;
};
