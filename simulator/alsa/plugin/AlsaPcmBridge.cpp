/*
 * Keeps the process's endpoint in one atomic pointer, so threads can swap and read it without a
 * lock.
 */
#include "simulator/alsa/plugin/AlsaPcmBridge.h"

#include <atomic>

namespace {
std::atomic<AlsaPcmEndpoint*> endpoint{nullptr};
}

void SetAlsaPcmEndpoint(AlsaPcmEndpoint* installed) { endpoint = installed; }

AlsaPcmEndpoint* CurrentAlsaPcmEndpoint() { return endpoint.load(); }
