#pragma once
#include <sys/types.h>

// The id of a process that has ended, for names that say whose they are: a child that exits at
// once and is reaped (its number is free again, and nothing takes it within a test).
pid_t EndedProcessId();
