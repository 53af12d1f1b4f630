#pragma once

// The simulated bench needs umockdev's preload library in the process from its start. When
// LD_PRELOAD lacks it, this puts it in front and runs the program again, with the same
// arguments, in place of this one; it returns only when the library is already there.
// Raises std::runtime_error when the program cannot be run again.
void RelaunchUnderPreload(char** argv);
