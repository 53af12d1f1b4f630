#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "simulator/machine/BenchNode.h"
#include "simulator/machine/BenchTestbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// The /dev/console node of the test bed. Present, it answers the tone request KIOCSOUND and
// logs each count in order; other requests fail with ENOTTY. Refusing, it opens but fails the
// tone request with EPERM (a console that is not the caller's, as for a user who is not root
// on a virtual terminal) and logs nothing. Absent, the path exists but cannot be opened for
// writing, because the machines here do have a console of their own that the bed would
// otherwise fall through to.
class FakeConsole : public BenchNode {
public:
    enum class Presence { Present, Refusing, Absent };

    explicit FakeConsole(BenchTestbed& bed, Presence presence = Presence::Present);
    ~FakeConsole();

    // The KIOCSOUND counts received, in order.
    std::vector<unsigned long> ToneCounts() const;
    // Drops the counts so far.
    void ForgetToneCounts();

private:
    static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    void Answer(UMockdevIoctlClient* client);

    Presence presence;
    mutable std::mutex mutex;  // the handler answers on umockdev's own thread
    std::vector<unsigned long> toneCounts;
};
