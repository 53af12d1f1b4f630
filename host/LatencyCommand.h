#pragma once
#include "host/HostOptions.h"

// rodadev-host latency: the round-trip latency of the loop on the ALSA device --device
// ("default" when not given), LoopLatency's text on standard output, or its JSON into --json's
// file ("-": standard output). Loads no component.
// The exit status: 0 when every channel heard the probe in every reading, 1 when one did not
// ("no signal"), when the device or alsa-lib failed, or when the JSON cannot be written.
int LatencyCommand(const HostOptions& options);
