#pragma once
#include "host/HostOptions.h"
#include "host/report/RunFacts.h"

// Where and when the runs start: now, in UTC, on this host.
RunContext StartingContext();

// Writes the --junit and --json files the options ask for, and the --report page when
// `withPage` (the page is the evidence: without the events followed it has none to show).
// Raises std::runtime_error when a file cannot be written.
void WriteRunReports(const HostOptions& options, const RunFacts& facts, bool withPage);

// The facts of a `run` that stopped before the component was asked anything, from the command
// line alone (DEVICE TEST and the NAME=VALUE pairs given).
RunFacts UnstartedRunFacts(const HostOptions& options, RunStop stop);
