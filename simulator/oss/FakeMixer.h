#pragma once
#include <bitset>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/machine/BenchNode.h"
#include "simulator/machine/BenchTestbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// An OSS mixer node in the test bed (by default /dev/mixer): 25 channels of level words that
// MIXER_WRITE stores and MIXER_READ returns, the recording-source mask, and SOUND_MIXER_INFO.
// Requests for a channel the card lacks fail with EINVAL, unknown requests with ENOTTY, as a
// driver would. Every write is logged in order: "write ch=4 value=0x283c",
// "recsrc mask=0x400000", with " rejected" added when the card refused it.
// For "no mixer", do not create one: the machines here have no mixer node of their own.
class FakeMixer : public BenchNode {
public:
    static constexpr int channelCount = 25;

    explicit FakeMixer(BenchTestbed& bed, const std::string& nodeName = "mixer");
    ~FakeMixer();

    // The driver name that SOUND_MIXER_INFO reports; a text that fills its field (32 bytes) is
    // given without a terminating zero, as drivers may.
    void SetDriverName(const std::string& name);
    // Only these channels exist on the card; all 25 at first.
    void SetPresentChannels(const std::vector<int>& channels);

    void SetLevel(int channel, int word);
    int Level(int channel) const;
    unsigned int RecordingSources() const;

    std::vector<std::string> Writes() const;
    void ClearWrites();
    // Requests other than level reads and writes, the recording-source mask and the info
    // record; they fail with ENOTTY.
    std::vector<unsigned long> UnknownRequests() const;

private:
    static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    void Answer(UMockdevIoctlClient* client);
    int WriteLevel(int channel, int& word, int& error);
    int ReadLevel(int channel, int& word, int& error);
    int WriteRecordingSources(int mask);
    void FillInfo(unsigned char* record) const;

    mutable std::mutex mutex;  // the handler answers on umockdev's own thread
    int levels[channelCount] = {};
    std::bitset<channelCount> present;
    unsigned int recordingSources = 0;
    int modifyCounter = 0;
    std::string driverName = "Bench Mixer";
    std::string driverId = "BENCH";
    std::vector<std::string> writes;
    std::vector<unsigned long> unknownRequests;
};
