#include "test/Thread.h"

#include "test/ThreadPhoManager.h"

namespace {

void* spawner(void* thread) {
    static_cast<Thread*>(thread)->go();
    return nullptr;
}

}  // namespace

// Cancelling rather than waiting: a run() blocked on the operator would otherwise hold the
// owner for as long as nobody answers.
Thread::~Thread() {
    stop();
    delete manager;
}

bool Thread::start() {
    if (manager) return false;
    manager = ThreadPhoManager::Create(&spawner);
    return manager->Execute(this);
}

void Thread::go() {
    run();
    finished = true;
}

bool Thread::cancel() { return manager && manager->Cancel(); }

void Thread::stop() {
    if (!manager) return;
    if (!finished) manager->Cancel();
    manager->WaitForWorkerExit();
}
