/*
 * Answers the ioctls and reads of a simulated OSS capture node from state that the test sets
 * beforehand or while a reader runs. An open resets the format, ioctls negotiate it, and the first
 * read with room for data starts a recording, which ends at that reader's close or at the next
 * open. Callbacks arrive on umockdev's thread and are forwarded to member functions through the
 * self pointer. The lock sourceCall is taken before mutex and held across calls into the source,
 * while mutex covers only short accesses to the state, so setters and log getters need not wait
 * for a slow source.
 */
#include "simulator/oss/FakeDsp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/soundcard.h>
#include <sys/stat.h>
#include <thread>
#include <umockdev.h>

#include "common/StringUtils.h"
#include "simulator/machine/BenchGlib.h"

namespace {

constexpr unsigned char silence = 128;
// A driver's state after open: 8-bit unsigned mono at 8 kHz, as OSS defines it.
constexpr DspFormat openDefaults{AFMT_U8, 1, 8000};
constexpr int grantableFormats = AFMT_U8 | AFMT_S16_LE;
constexpr std::chrono::milliseconds closingReaderBound{500};

std::size_t BytesPerFrame(const DspFormat& format) {
    // Formats other than AFMT_U8 count as two bytes a sample, so 16-bit stereo gives 2 * 2 = 4.
    // Taking at least one channel keeps the result above zero, as Pace divides by it.
    std::size_t sampleBytes = format.sampleFormat == AFMT_U8 ? 1 : 2;
    return sampleBytes * static_cast<std::size_t>(std::max(format.channels, 1));
}

}  // namespace

FakeDsp::FakeDsp(BenchTestbed& bed, const std::string& nodeName)
    : BenchNode(bed, "/devices/virtual/sound/" + nodeName, "/dev/" + nodeName) {
    AddDevice("sound");
    AttachHandler({On("handle-ioctl", &FakeDsp::HandleIoctl), On("handle-read", &FakeDsp::HandleRead),
                   On("client-connected", &FakeDsp::ClientConnected)},
                  this, "the fake dsp");
}

FakeDsp::~FakeDsp() {
    // A reader that has just closed is told of on umockdev's thread a moment later; letting
    // that notice arrive keeps it from running into the teardown below.
    WaitUntilClosed(closingReaderBound);
    {
        // A reader that still holds the node must not reach this object once it is gone.
        std::lock_guard<std::mutex> lock(mutex);
        // Only accepted opens are in clients, and these are the ones ClientConnected gave a weak
        // reference, so the two stay paired.
        for (GObject* client : clients) g_object_weak_unref(client, &FakeDsp::ClientGone, this);
        clients.clear();
    }
    DetachHandler();
}

void FakeDsp::SetSource(DspCaptureSource* newSource) {
    // Waiting for sourceCall first is what lets a running BeginRecording, Read or EndRecording
    // finish before the pointer changes.
    std::lock_guard<std::mutex> calling(sourceCall);
    std::lock_guard<std::mutex> lock(mutex);
    source = newSource;
}

void FakeDsp::GrantSampleFormat(int value) {
    std::lock_guard<std::mutex> lock(mutex);
    grantedFormat = value;
}

void FakeDsp::GrantChannels(int value) {
    std::lock_guard<std::mutex> lock(mutex);
    grantedChannels = value;
}

void FakeDsp::GrantRate(int value) {
    std::lock_guard<std::mutex> lock(mutex);
    grantedRate = value;
}

void FakeDsp::EndDataAfter(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    // The limit counts from the start of a recording, not from this call. If 1000 bytes have been
    // served and the limit becomes 600, the next read returns 0.
    fault.endAfter = bytes;
}

void FakeDsp::FailReadsAfter(std::size_t bytes, int error) {
    std::lock_guard<std::mutex> lock(mutex);
    fault.failAfter = bytes;
    fault.readError = error;
}

void FakeDsp::SetBusy(bool busy) {
    std::lock_guard<std::mutex> lock(mutex);
    fault.busy = busy;
}

void FakeDsp::DenyAccess() {
    std::string node = bed.RootDirectory() + NodePath();
    // The mode changes before the flag is set, so a failed chmod throws and leaves opens being
    // counted as before.
    if (::chmod(node.c_str(), 0) != 0) throw std::runtime_error("cannot take the permissions of " + node);
    std::lock_guard<std::mutex> lock(mutex);
    denied = true;
}

void FakeDsp::SetRealTimePacing(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    paced = value;
}

std::vector<std::string> FakeDsp::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

void FakeDsp::ForgetRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    requests.clear();
}

std::vector<unsigned char> FakeDsp::Served() const {
    std::lock_guard<std::mutex> lock(mutex);
    return served;
}

int FakeDsp::OpenReaders() const {
    std::lock_guard<std::mutex> lock(mutex);
    return openReaders;
}

bool FakeDsp::WaitUntilClosed(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested before any waiting, so this returns true at once when no reader is
    // open.
    return closed.wait_for(lock, bound, [this] { return openReaders == 0; });
}

int FakeDsp::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    // Returning TRUE tells umockdev that the request was handled here, so every path through
    // Answer must complete the client.
    static_cast<FakeDsp*>(self)->Answer(client);
    return TRUE;
}

int FakeDsp::HandleRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeDsp*>(self)->AnswerRead(client);
    return TRUE;
}

void FakeDsp::ClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    // This umockdev emits neither "client-vanished" nor a change of "connected": it lets the
    // client object go when the reader closes its descriptor.
    if (static_cast<FakeDsp*>(self)->Opened(G_OBJECT(client)))
        g_object_weak_ref(G_OBJECT(client), &FakeDsp::ClientGone, self);
}

void FakeDsp::ClientGone(void* self, GObject* client) { static_cast<FakeDsp*>(self)->Closed(client); }

bool FakeDsp::Opened(GObject* client) {
    // Held until EndRecording returns, so that SetSource cannot release the source in between.
    std::lock_guard<std::mutex> calling(sourceCall);
    DspCaptureSource* ending = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (denied) return false;
        clients.push_back(client);
        requests.push_back("open");
        ++openReaders;
        // There is one format for the whole node, not one per reader, so an open also resets what
        // an earlier reader negotiated.
        format = openDefaults;
        // umockdev may tell of the last reader's close only after this open: its recording
        // ends here, and its late close ends nothing.
        if (recording) ending = source;
        recording = false;
        recordingClient = nullptr;
        servedThisRecording = 0;
    }
    // Called without mutex, so the source may take its time or query the log of this object.
    if (ending) ending->EndRecording();
    return true;
}

void FakeDsp::Closed(GObject* client) {
    {
        std::lock_guard<std::mutex> calling(sourceCall);
        DspCaptureSource* ending = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto known = std::find(clients.begin(), clients.end(), client);
            // A client that is not listed was never counted, so it must not lower openReaders or
            // log a close.
            if (known == clients.end()) return;
            clients.erase(known);
            // A reader that never read, or whose recording a later open already ended, closes
            // without an EndRecording call.
            if (recording && recordingClient == client) {
                ending = source;
                recording = false;
                recordingClient = nullptr;
            }
        }
        if (ending) ending->EndRecording();
    }
    {
        // Only now is the reader gone for those who wait for it: its recording has ended.
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back("close");
        --openReaders;
    }
    closed.notify_all();
}

void FakeDsp::Answer(UMockdevIoctlClient* client) {
    unsigned long request = umockdev_ioctl_client_get_request(client);
    // These two are answered before the argument is resolved, because they carry no int to read or
    // write back.
    if (request == SNDCTL_DSP_RESET || request == SNDCTL_DSP_SYNC) {
        std::lock_guard<std::mutex> lock(mutex);
        bool busy = fault.busy;
        requests.push_back(std::string(request == SNDCTL_DSP_RESET ? "reset" : "sync") +
                           (busy ? " failed: EBUSY" : ""));
        umockdev_ioctl_client_complete(client, busy ? -1 : 0, busy ? EBUSY : 0);
        return;
    }
    GError* resolveError = nullptr;
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(int), &resolveError);
    if (!data) {
        if (resolveError) g_error_free(resolveError);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    int word = 0;
    std::memcpy(&word, data->data, sizeof word);
    int error = 0;
    int result = Negotiate(request, word, error);
    // The caller's int is overwritten only on success, so a refused request leaves its value as it
    // was.
    if (result == 0) std::memcpy(data->data, &word, sizeof word);
    umockdev_ioctl_client_complete(client, result, error);
    g_object_unref(data);
}

int FakeDsp::Negotiate(unsigned long request, int& word, int& error) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string name = request == SNDCTL_DSP_SETFMT     ? "setfmt"
                       : request == SNDCTL_DSP_CHANNELS ? "channels"
                       : request == SNDCTL_DSP_SPEED    ? "speed"
                       : request == SNDCTL_DSP_GETFMTS  ? "getfmts"
                                                        : "";
    // This test precedes the busy test, so an unknown request gets ENOTTY even while the device is
    // busy.
    if (name.empty()) {
        requests.push_back(strprintf("unknown 0x%lx", request));
        error = ENOTTY;
        return -1;
    }
    if (fault.busy) {
        requests.push_back(name + " failed: EBUSY");
        error = EBUSY;
        return -1;
    }
    if (request == SNDCTL_DSP_GETFMTS) {
        word = grantableFormats;
        requests.push_back(strprintf("getfmts -> 0x%x", static_cast<unsigned int>(word)));
        return 0;
    }
    if (request == SNDCTL_DSP_SETFMT) {
        // AFMT_QUERY (0) only asks for the current format.
        int granted = word == AFMT_QUERY ? format.sampleFormat : grantedFormat;
        word = Grant("setfmt 0x%x -> 0x%x", word, granted, format.sampleFormat);
    } else if (request == SNDCTL_DSP_CHANNELS) {
        word = Grant("channels %d -> %d", word, grantedChannels, format.channels);
    } else {
        word = Grant("speed %d -> %d", word, grantedRate, format.rate);
    }
    return 0;
}

int FakeDsp::Grant(const char* what, int asked, int granted, int& current) {
    // The granted value becomes the format that later reads and pacing use. With a rate grant of
    // 22050, asking for 44100 stores, logs and returns 22050.
    current = granted == askedFor ? asked : granted;
    requests.push_back(strprintf(what, asked, current));
    return current;
}

void FakeDsp::AnswerRead(UMockdevIoctlClient* client) {
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    std::size_t wanted = buffer && buffer->data_len > 0 ? static_cast<std::size_t>(buffer->data_len) : 0;
    int error = 0;
    // A read of no bytes skips Serve, so it starts no recording, meets no fault and completes with
    // 0.
    std::size_t filled = wanted ? Serve(G_OBJECT(client), buffer->data, wanted, error) : 0;
    if (error) {
        umockdev_ioctl_client_complete(client, -1, error);
        return;
    }
    // The sleep comes after Serve has released both locks and before the completion, so it delays
    // the reader without blocking the setters.
    Pace(filled);
    umockdev_ioctl_client_complete(client, static_cast<long>(filled), 0);
}

std::size_t FakeDsp::Serve(GObject* client, unsigned char* buffer, std::size_t bytes, int& error) {
    std::lock_guard<std::mutex> calling(sourceCall);
    DspCaptureSource* reading = nullptr;
    DspFormat granted{};
    bool begins = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (fault.busy) error = EBUSY;
        // When the device is busy and the failure point is also reached, the read error replaces
        // EBUSY. The default failAfter is the largest size_t, which in practice is never reached.
        if (servedThisRecording >= fault.failAfter) error = fault.readError;
        if (error) return 0;
        begins = !recording;
        // The bytes of the previous recording stay readable through Served until a new recording's
        // first read, not just until the next open.
        if (begins) served.clear();
        recording = true;
        recordingClient = client;
        // Cuts the read at the nearer limit. With endAfter 10000 and 8192 served, a read of 4096
        // gets 1808 bytes and the next gets 0; with failAfter 10000 the next one fails instead.
        // The inner min stops the unsigned subtraction from wrapping when the end is already
        // passed, and the check above does the same for failAfter.
        bytes = std::min({bytes, fault.endAfter - std::min(fault.endAfter, servedThisRecording),
                          fault.failAfter - servedThisRecording});
        reading = source;
        granted = format;
    }
    // The source may take its time (it can wait for a player); the test's own calls go on.
    if (begins && reading) reading->BeginRecording(granted);
    // Without a source the whole allowance is filled with silence. With one, its own count
    // replaces this value, and it is not asked at all when the allowance is 0.
    std::size_t filled = bytes;
    if (reading)
        filled = bytes ? reading->Read(granted, buffer, bytes) : 0;
    else
        std::memset(buffer, silence, bytes);
    std::lock_guard<std::mutex> lock(mutex);
    // Counts the bytes delivered, not those requested, so the fault limits stay exact when the
    // source returns less.
    servedThisRecording += filled;
    served.insert(served.end(), buffer, buffer + filled);
    return filled;
}

void FakeDsp::Pace(std::size_t bytes) const {
    DspFormat granted{};
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!paced) return;
        granted = format;
    }
    // A granted rate may be zero or negative, which would make the division below meaningless, so
    // such reads are not delayed.
    if (granted.rate <= 0) return;
    // Whole frames only: 8820 bytes of 16-bit stereo are 2205 frames, which last 0.1 seconds at
    // 22050 Hz.
    double seconds = static_cast<double>(bytes / BytesPerFrame(granted)) / granted.rate;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
