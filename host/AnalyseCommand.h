#pragma once
#include "host/HostOptions.h"

// rodadev-host analyse FILE.wav: the recording's analysis (RecordingAnalysis) as text on
// standard output, or as JSON into --json's file ("-": standard output). Loads no component.
// The exit status: 0 when the file was analysed, 64 when it is no readable 8- or 16-bit PCM WAV
// file, 1 when the JSON cannot be written.
int AnalyseCommand(const HostOptions& options);
