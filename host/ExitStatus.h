#pragma once

// What rodadev-host tells its caller, as shells and CI systems read it.
namespace exitstatus {
inline constexpr int passed = 0;
inline constexpr int failed = 1;
// The run did not come to a verdict: the operator canceled it, or the device was busy (or the
// working directory, where another host runs tests).
inline constexpr int canceled = 2;
// The command line was wrong (EX_USAGE of sysexits.h).
inline constexpr int usage = 64;
}  // namespace exitstatus
