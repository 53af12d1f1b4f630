#pragma once
#include <pthread.h>

// The POSIX identity of the calling thread.
pthread_t GetThreadID();
