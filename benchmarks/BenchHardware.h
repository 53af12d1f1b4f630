#pragma once
#include <string>

#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/PciDump.h"
#include "simulator/oss/FakeMixer.h"

// The simulated machine every benchmark shares: the bench's desktop PCI dump and a fake mixer
// in one umockdev bed. Made once per process, since umockdev cannot make a node twice in a
// bed. Child processes inherit it: the dump through VOKCOMMON_PCI_DUMP, the mixer through the
// bed's directory in UMOCKDEV_DIR, whose ioctls this process keeps answering.
class BenchHardware {
public:
    // Raises std::runtime_error when the process does not run with umockdev's preload library.
    static BenchHardware& Instance();
    BenchHardware(const BenchHardware&) = delete;
    BenchHardware& operator=(const BenchHardware&) = delete;

    const std::string& DumpPath() const { return dump.Path(); }

private:
    BenchHardware();

    BenchTestbed bed;
    FakeMixer mixer;
    PciDump dump;
};
