#pragma once

// Resident set of this process in KiB, from /proc/self/statm; -1 when it cannot be read.
long ResidentKiB();
