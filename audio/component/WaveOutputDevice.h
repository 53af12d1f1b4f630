/*
 * Declares a device type without fields of its own, so a member added here would also need
 * handling in ReadAndWrite to be saved.
 */
#pragma once
#include <string>

#include "device/Device.h"

// A waveform player; known only from saved components, never discovered.
class WaveOutputDevice : public Device {
public:
    WaveOutputDevice() = default;
    WaveOutputDevice(const WaveOutputDevice& other) = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "WaveOutputDevice"; }
    // Goes through the copy constructor and hands the caller a new heap object.
    Persistent* CreateCopy() const override { return new WaveOutputDevice(*this); }
    std::string GetClassName() const override;
    void DoID(XmlObject& element, bool catalog) override;
};
