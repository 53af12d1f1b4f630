#pragma once

// The diagnostics version this component reports and leaves in its failure marker.
inline constexpr char diagnosticsVersion[] = "8.3.0.3320A (x86_64)";
inline constexpr char diagVersionReply[] = "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>";
inline constexpr char versionBanner[] = "TarvexVersion 8.3.0.3320A (x86_64)";
