#pragma once
#include <cstdint>

// While it lives, the calling thread loses the capabilities that let root open any file
// whatever its mode (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so a node of mode 000 refuses it
// with EACCES as it refuses any user. Capabilities are per thread on Linux: the rest of the
// process keeps them. Does nothing for a caller that never had them.
class DroppedFileOverride {
public:
    DroppedFileOverride();
    ~DroppedFileOverride();
    DroppedFileOverride(const DroppedFileOverride&) = delete;
    DroppedFileOverride& operator=(const DroppedFileOverride&) = delete;

private:
    bool dropped = false;
    std::uint32_t savedEffective[2] = {0, 0};
};
