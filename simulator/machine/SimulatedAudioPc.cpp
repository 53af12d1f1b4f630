/*
 * Fills in PciDumpFunction records for a fixed two-function bus; fields not set here keep the
 * struct's defaults, such as the 64-byte length.
 */
#include "simulator/machine/SimulatedAudioPc.h"

namespace simulatedaudiopc {

PciDumpFunction HostBridge() {
    PciDumpFunction bridge;
    bridge.vendor = 0x8086;
    bridge.deviceId = 0x3e30;
    // The subclass stays 0, giving class 0600, a host bridge.
    bridge.baseClass = 0x06;
    return bridge;
}

PciDumpFunction AudioFunction(int bus, int device, int function) {
    PciDumpFunction audio;
    audio.bus = bus;
    audio.device = device;
    audio.function = function;
    audio.vendor = 0x8086;
    audio.deviceId = 0xa3f0;
    // Class 0403 is a high definition audio device.
    audio.baseClass = 0x04;
    audio.subClass = 0x03;
    audio.subsystemVendor = 0x1028;
    audio.subsystem = 0x0b87;
    return audio;
}

std::vector<PciDumpFunction> Functions() { return {HostBridge(), AudioFunction()}; }

}  // namespace simulatedaudiopc
