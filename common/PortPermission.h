#pragma once

// How the port code asks the kernel for the right to reach a port: ioperm, unless a test
// puts in its own (a test must never reach the real ports of the machine it runs on).
using PortPermissionRequest = int (*)(unsigned long first, unsigned long count, int enable);

// Replaces the request (null: ioperm again) and forgets what was granted or refused so far.
void SetPortPermissionRequest(PortPermissionRequest request);
