/*
 * Describes the waveform recorder as a device, leaving its attributes to the helper it shares with
 * the player.
 */
#include "audio/component/WaveInputDevice.h"

#include "audio/component/WaveformDeviceElement.h"
#include "audio/component/audioxml.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<WaveInputDevice> WaveInputDeviceClassRegistrar;

// The base class is given version 0, whatever version the caller passes.
void WaveInputDevice::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Device::ReadAndWrite(stream, dir, 0);
}

void WaveInputDevice::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

std::string WaveInputDevice::GetClassName() const { return audioxml::waveformRecorder; }

void WaveInputDevice::DoID(XmlObject& element, bool catalog) {
    AddWaveformDeviceAttributes(element, catalog, "Waveform recorder", "Tests waveform recorder");
}
