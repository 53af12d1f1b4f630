#pragma once
#include <vector>

#include "simulator/machine/PciDump.h"

// The PCI functions of the simulated audio PC every bench shares: a host bridge at 00:00.0 and
// an audio function whose IDs (vendor, device, subsystem) the PCI database names.
namespace simulatedaudiopc {

// The host bridge at 00:00.0; never an audio function.
PciDumpFunction HostBridge();
// The audio function at bus:device.function, 00:1f.3 where the PC has it.
PciDumpFunction AudioFunction(int bus = 0, int device = 0x1f, int function = 3);
// The whole PC: the bridge, then the audio function at 00:1f.3.
std::vector<PciDumpFunction> Functions();

}  // namespace simulatedaudiopc
