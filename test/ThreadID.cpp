/*
 * Reads the caller's handle straight from pthread_self, which cannot fail.
 */
#include "test/ThreadID.h"

pthread_t GetThreadID() { return pthread_self(); }
