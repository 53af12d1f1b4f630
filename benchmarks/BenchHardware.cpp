#include "benchmarks/BenchHardware.h"

namespace {

// The desktop the discovery tests use: host bridge, the audio function at 00:1f.3, Ethernet.
const char* const desktopDump = "audio-desktop.dump";

}  // namespace

BenchHardware& BenchHardware::Instance() {
    static BenchHardware hardware;
    return hardware;
}

BenchHardware::BenchHardware() : mixer(bed), dump(PciDump::OfFile(PciDump::DataFile(desktopDump))) {
    mixer.SetDriverName("Bench Audio Codec");
}
