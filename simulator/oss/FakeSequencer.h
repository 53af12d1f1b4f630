#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "simulator/machine/BenchNode.h"
#include "simulator/machine/BenchTestbed.h"

// The /dev/sequencer node of the test bed: a pty in raw mode, whose other side a thread of
// the bench drains all the time, so that writers never block on a full pty and every byte
// written arrives unchanged and in order.
class FakeSequencer : public BenchNode {
public:
    explicit FakeSequencer(BenchTestbed& bed);
    ~FakeSequencer();

    // The bytes received so far, once at least `expected` have arrived or `timeout` has passed;
    // the pty hands bytes over a little after the writer has written them.
    std::vector<unsigned char> Received(std::size_t expected,
                                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const;

    // The bytes received once none is still on its way through the pty (none readable, and
    // none arriving for a moment), or once `timeout` has passed. For a log taken after the
    // writer is done, whatever the count.
    std::vector<unsigned char> Settled(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const;

    // Drops the bytes received so far.
    void Forget();

private:
    void Drain();
    // Bytes the pty holds that the reader has not taken; call with `mutex` held.
    int Readable() const;

    int master;
    // The pty's slave side, held open for as long as the bench runs.
    int keeper = -1;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<unsigned char> bytes;
    std::thread reader;
};
