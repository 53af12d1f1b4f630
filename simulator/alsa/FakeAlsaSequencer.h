#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "simulator/machine/BenchNode.h"
#include "simulator/machine/BenchTestbed.h"

typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// The ALSA sequencer node "/dev/snd/seq" of the test bed, answering the requests alsa-lib's
// sequencer layer makes for a client that looks for a synth port and plays a file to it: the
// protocol version and client number, the clients and ports there are (the system client and,
// unless told otherwise, one synth client), its own client's name, port, queue and tempo, and
// the queue's status. The events written to it are taken apart and logged in order as the
// synth would receive them ("note-on 0 60 100 at 96 to 128:0"); a queue that has been started
// has played, in simulated time, everything scheduled on it. Any other request fails with
// ENOTTY and is noted.
class FakeAlsaSequencer : public BenchNode {
public:
    enum class Synth { Present, Absent };
    static constexpr int synthClient = 128;

    explicit FakeAlsaSequencer(BenchTestbed& bed, Synth synth = Synth::Present);
    ~FakeAlsaSequencer();

    // What the synth port received, in order.
    std::vector<std::string> Received() const;
    // Everything else that was written or asked: "client name rodadev", "queue 0 tempo 500000 ppq 96",
    // "start queue 0".
    std::vector<std::string> Requests() const;
    std::vector<unsigned long> UnknownRequests() const;

private:
    static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    static int HandleWrite(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    void Answer(UMockdevIoctlClient* client);
    long Written(UMockdevIoctlClient* client);
    int Serve(unsigned long request, unsigned char* data);
    int NextClient(unsigned char* data) const;
    int NextPort(unsigned char* data) const;
    void TakeEvent(const unsigned char* event);

    bool synthPresent;
    mutable std::mutex mutex;  // the handler answers on umockdev's own thread
    std::string clientName = "Client-129";
    int queueTempo = 500000;
    int queuePpq = 96;
    bool queueCreated = false;
    bool queueStarted = false;
    unsigned int lastTick = 0;
    std::vector<std::string> received;
    std::vector<std::string> requests;
    std::vector<unsigned long> unknownRequests;
};
