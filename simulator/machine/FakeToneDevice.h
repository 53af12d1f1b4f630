#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "simulator/machine/BenchNode.h"
#include "simulator/machine/BenchTestbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// A kernel input event node (/dev/input/eventN) in the test bed. It reports its sound
// capabilities through EVIOCGBIT: SND_BELL and SND_TONE when it is the PC speaker, only SND_BELL
// when it is a keyboard with a beeper. It logs the value of every EV_SND/SND_TONE event written to it.
class FakeToneDevice : public BenchNode {
public:
    enum class Kind { Speaker, Keyboard };

    FakeToneDevice(BenchTestbed& bed, int eventNumber, Kind kind = Kind::Speaker);
    ~FakeToneDevice();
    // Values of the tone events received, in order (a frequency, or 0 to stop).
    std::vector<int> Tones() const;
    // Events written that were not tone events.
    int OtherEvents() const;

private:
    static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    static int HandleWrite(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    void AnswerIoctl(UMockdevIoctlClient* client);
    void AnswerWrite(UMockdevIoctlClient* client);

    Kind kind;
    mutable std::mutex mutex;  // the handler answers on umockdev's own thread
    std::vector<int> tones;
    int otherEvents = 0;
};
