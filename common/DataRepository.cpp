/*
 * Keeps one process-wide provider pointer in an atomic, so threads need no lock.
 */
#include "common/DataRepository.h"

#include <atomic>

namespace {
std::atomic<DataRepositoryProvider> provider{nullptr};
}

void setDataRepositoryProvider(DataRepositoryProvider newProvider) { provider = newProvider; }

DataRepositoryProvider getDataRepositoryProvider() { return provider; }
