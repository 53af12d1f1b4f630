/*
 * Runs the base class's worker on a POSIX thread: StartThread passes this manager to PhoWrapper
 * and keeps the handle for a later cancel or join. The joinable flag decides whether a join is
 * due, so no worker is joined twice.
 */
#include "test/ThreadPhoManagerLinux.h"

ThreadPhoManagerLinux::ThreadPhoManagerLinux(EntryFunction entry) : ThreadPhoManager(entry) {}

// The wait comes first, before this object's type changes under a worker still calling it.
ThreadPhoManagerLinux::~ThreadPhoManagerLinux() {
    WaitForWorkerExit();
    if (joinable) pthread_join(handle, nullptr);
}

bool ThreadPhoManagerLinux::StartThread(void* startArgument) {
    pthread_attr_t attributes;
    pthread_attr_t* used = nullptr;
    bool prepared = true;
    if (attributeMask != 0) {
        prepared = pthread_attr_init(&attributes) == 0;
        if (prepared) used = &attributes;
        if (prepared && GetAttr(Detached))
            prepared = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
    }
    // Stored before pthread_create, because the new thread may read it at once.
    argument = startArgument;
    bool created = function && prepared && pthread_create(&handle, used, &PhoWrapper, this) == 0;
    if (used) pthread_attr_destroy(used);
    // Joining a detached thread is undefined, and a failed start leaves no thread to join.
    joinable = created && !GetAttr(Detached);
    return created;
}

bool ThreadPhoManagerLinux::CancelThread() { return pthread_cancel(handle) == 0; }

void ThreadPhoManagerLinux::WaitForThreadCompletion() {
    if (!joinable) return;
    pthread_join(handle, nullptr);
    joinable = false;
}

void ThreadPhoManagerLinux::ThreadExitEvent(void* result) { pthread_exit(result); }
