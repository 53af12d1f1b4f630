/*
 * Plays an OSS mixer by answering its ioctls from stored levels, a recording source mask and a
 * driver name. Answer resolves the caller's memory, dispatches on the request number under the
 * lock, copies the resulting word back and completes the client. Tests set state and read the log
 * through the public methods, which take the same lock because the handler runs on umockdev's
 * thread. The private helpers do not lock and rely on Answer holding the mutex.
 */
#include "simulator/oss/FakeMixer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/soundcard.h>
#include <umockdev.h>

#include "common/StringUtils.h"
#include "simulator/machine/BenchGlib.h"

namespace {

constexpr unsigned long channelMask = 0xFFUL;
// A level request is one of these bases with the channel in its low byte, so 0xC0044D03 writes
// channel 3. The recording source requests have the same form with 0xFF as the low byte.
constexpr unsigned long writeBase = 0xC0044D00UL;
constexpr unsigned long readBase = 0x80044D00UL;
constexpr unsigned long writeRecordingSources = 0xC0044DFFUL;
constexpr unsigned long readRecordingSources = 0x80044DFFUL;
constexpr unsigned long mixerInfo = 0x805C4D65UL;
// The size is part of the request number, where 0x5C is 92, so a record of another size would not
// match mixerInfo.
static_assert(sizeof(mixer_info) == 92, "SOUND_MIXER_INFO carries a 92-byte record");

// Copies `text` into a fixed field, zero-filled, with no terminating zero when it fills it.
void CopyField(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

}  // namespace

FakeMixer::FakeMixer(BenchTestbed& bed, const std::string& nodeName)
    : BenchNode(bed, "/devices/virtual/sound/" + nodeName, "/dev/" + nodeName) {
    // All channels exist until SetPresentChannels narrows them. This is done before the handler is
    // attached, as requests may arrive from then on.
    present.set();
    AddDevice("sound");
    AttachHandler({On("handle-ioctl", &FakeMixer::HandleIoctl)}, this, "the fake mixer");
}

FakeMixer::~FakeMixer() {
    DetachHandler();
    // What umockdev's thread wrote is seen here through the lock it wrote under; the round
    // trips through its socket are no synchronisation a race detector can see.
    std::lock_guard<std::mutex> settled(mutex);
}

void FakeMixer::SetDriverName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    driverName = name;
}

void FakeMixer::SetPresentChannels(const std::vector<int>& channels) {
    std::lock_guard<std::mutex> lock(mutex);
    // The list replaces the earlier set instead of adding to it. Stored levels are kept, so a
    // channel made present again still has its old one.
    present.reset();
    for (int channel : channels) present.set(static_cast<std::size_t>(channel));
}

void FakeMixer::SetLevel(int channel, int word) {
    std::lock_guard<std::mutex> lock(mutex);
    // Stored as given: unlike a write through the node, this neither clamps the sides, nor logs,
    // nor raises the modify counter.
    levels[channel] = word;
}

int FakeMixer::Level(int channel) const {
    std::lock_guard<std::mutex> lock(mutex);
    return levels[channel];
}

unsigned int FakeMixer::RecordingSources() const {
    std::lock_guard<std::mutex> lock(mutex);
    return recordingSources;
}

std::vector<std::string> FakeMixer::Writes() const {
    std::lock_guard<std::mutex> lock(mutex);
    return writes;
}

void FakeMixer::ClearWrites() {
    std::lock_guard<std::mutex> lock(mutex);
    writes.clear();
}

std::vector<unsigned long> FakeMixer::UnknownRequests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return unknownRequests;
}

int FakeMixer::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeMixer*>(self)->Answer(client);
    return TRUE;
}

void FakeMixer::Answer(UMockdevIoctlClient* client) {
    unsigned long request = umockdev_ioctl_client_get_request(client);
    bool isInfo = request == mixerInfo;
    GError* resolveError = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0,
                                                          isInfo ? sizeof(mixer_info) : sizeof(int), &resolveError);
    if (!data) {
        if (resolveError) g_error_free(resolveError);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    int word = 0;
    std::memcpy(&word, data->data, sizeof word);
    int result = -1;
    // The default outcome for requests that no branch below recognises.
    int error = ENOTTY;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int channel = static_cast<int>(request & channelMask);
        // The recording source requests must be tested before the level ranges: masking off the
        // low byte of 0xC0044DFF gives writeBase, so it would otherwise be taken as a write to
        // channel 255.
        if (request == writeRecordingSources) {
            result = WriteRecordingSources(word);
        } else if (request == readRecordingSources) {
            word = static_cast<int>(recordingSources);
            result = 0;
        } else if (isInfo) {
            FillInfo(data->data);
            result = 0;
        } else if ((request & ~channelMask) == writeBase) {
            // A write to a channel number out of range still comes here, to be logged as rejected
            // and fail with EINVAL. A read out of range fails the next condition and ends as an
            // unknown request with ENOTTY.
            result = WriteLevel(channel, word, error);
        } else if ((request & ~channelMask) == readBase && channel < channelCount) {
            result = ReadLevel(channel, word, error);
        } else {
            // Includes the device, record and stereo masks and the capabilities, never asked for.
            unknownRequests.push_back(request);
        }
    }
    // FillInfo has already written the info record in place, and copying the word would overwrite
    // its first bytes with what the caller sent.
    if (result == 0 && !isInfo) std::memcpy(data->data, &word, sizeof word);
    umockdev_ioctl_client_complete(client, result, result == 0 ? 0 : error);
    g_object_unref(data);
}

int FakeMixer::WriteLevel(int channel, int& word, int& error) {
    bool accepted = channel < channelCount && present.test(static_cast<std::size_t>(channel));
    // Logged before the outcome is applied, so the entry shows the value asked for and not the
    // clamped one.
    writes.push_back(
        strprintf("write ch=%d value=0x%x%s", channel, static_cast<unsigned int>(word), accepted ? "" : " rejected"));
    if (!accepted) {
        error = EINVAL;
        return -1;
    }
    // A driver keeps percentages of 0..100 per side and reports what it kept.
    int left = std::min(word & 0xFF, 100);
    int right = std::min((word >> 8) & 0xFF, 100);
    // Left is the low byte and right the next one. Asking 0x7850 means left 80 and right 120, so
    // right becomes 100 and 0x6450 is stored and handed back through word.
    levels[channel] = word = right << 8 | left;
    ++modifyCounter;
    return 0;
}

int FakeMixer::ReadLevel(int channel, int& word, int& error) {
    // Answer has already checked the channel against channelCount, so only presence is left to
    // test.
    if (!present.test(static_cast<std::size_t>(channel))) {
        error = EINVAL;
        return -1;
    }
    word = levels[channel];
    return 0;
}

int FakeMixer::WriteRecordingSources(int mask) {
    writes.push_back(strprintf("recsrc mask=0x%x", static_cast<unsigned int>(mask)));
    // The mask is kept as asked, without comparing it to the channels present, and a later read
    // returns the same bits.
    recordingSources = static_cast<unsigned int>(mask);
    ++modifyCounter;
    return 0;
}

void FakeMixer::FillInfo(unsigned char* record) const {
    mixer_info info;
    // Zeroing the whole record first keeps stray stack bytes in fields not set below from reaching
    // the caller.
    std::memset(&info, 0, sizeof info);
    CopyField(info.id, sizeof info.id, driverId);
    CopyField(info.name, sizeof info.name, driverName);
    info.modify_counter = modifyCounter;
    // The record is built in a local and copied as bytes, so the caller's buffer need not be
    // aligned for mixer_info.
    std::memcpy(record, &info, sizeof info);
}
