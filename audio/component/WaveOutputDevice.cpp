/*
 * Describes the waveform player as a device; only the class name and the two texts set it apart
 * from the recorder.
 */
#include "audio/component/WaveOutputDevice.h"

#include "audio/component/WaveformDeviceElement.h"
#include "audio/component/audioxml.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<WaveOutputDevice> WaveOutputDeviceClassRegistrar;

// The caller's version is dropped and the base class gets 0.
void WaveOutputDevice::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Device::ReadAndWrite(stream, dir, 0);
}

void WaveOutputDevice::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

std::string WaveOutputDevice::GetClassName() const { return audioxml::waveformPlayer; }

void WaveOutputDevice::DoID(XmlObject& element, bool catalog) {
    AddWaveformDeviceAttributes(element, catalog, "Waveform player", "Tests waveform player");
}
