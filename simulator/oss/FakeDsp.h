#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/machine/BenchNode.h"
#include "simulator/oss/DspCaptureSource.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _GObject GObject;

// An OSS audio node in the test bed (by default /dev/dsp) that a reader records from. Each open
// starts at the driver defaults (AFMT_U8, 1 channel, 8000 Hz); SNDCTL_DSP_SETFMT,
// SNDCTL_DSP_CHANNELS and SNDCTL_DSP_SPEED answer with what the fake grants (what was asked,
// unless a grant is set), SNDCTL_DSP_GETFMTS with the formats it can grant, SNDCTL_DSP_RESET and
// SNDCTL_DSP_SYNC succeed; anything else fails with ENOTTY, as a driver would. Reads are served
// from the installed DspCaptureSource (silence, byte 128, without one).
// Log, one entry each in order: "open", "setfmt 0x8 -> 0x8", "channels 2 -> 2",
// "speed 22050 -> 22050", "getfmts -> 0x18", "reset", "sync", "unknown 0x...", "close"; a
// request refused by a busy device is logged as "setfmt failed: EBUSY". Reads are not logged:
// Served() has what they returned. A close is noted by umockdev a moment after close() returns
// (see WaitUntilClosed).
// Made once per node and bed: umockdev cannot create a node again in a bed that had it.
class FakeDsp : public BenchNode {
public:
    // A grant of `askedFor` answers each request with the value it asked for.
    static constexpr int askedFor = -1;

    explicit FakeDsp(BenchTestbed& bed, const std::string& nodeName = "dsp");
    ~FakeDsp();

    // Not owned; must outlive its use. Null serves silence. Returns once no call into the
    // source it replaces is still running on umockdev's thread, so that source may go at once;
    // a source must therefore never call it from its own members.
    void SetSource(DspCaptureSource* source);
    // What the driver grants, whatever is asked; askedFor (the default) grants the request.
    void GrantSampleFormat(int format);
    void GrantChannels(int channels);
    void GrantRate(int rate);

    // Faults. The data of each recording ends after `bytes` bytes: later reads return 0.
    void EndDataAfter(std::size_t bytes);
    // Reads fail with `error` (EIO) once `bytes` bytes of the recording have been served.
    void FailReadsAfter(std::size_t bytes, int error);
    // Another program holds the device: every request and read fails with EBUSY. umockdev
    // cannot fail open() itself, so the reader learns it at its first request, as at an open.
    void SetBusy(bool busy);
    // The node's mode becomes 000: open fails with EACCES for a caller without the file
    // permission override (root keeps it unless the thread drops it, see DroppedFileOverride).
    // umockdev connects a reader to the fake even when its open is refused, so from now on
    // such connections are not taken for opens (nor logged).
    void DenyAccess();
    // Reads take as long as the bytes last at the granted format, as a real card paces them.
    void SetRealTimePacing(bool paced);

    std::vector<std::string> Requests() const;
    // Drops the requests noted so far.
    void ForgetRequests();
    // The bytes the reads of the latest recording returned, in order.
    std::vector<unsigned char> Served() const;
    // Opens not yet closed. umockdev learns of a close on its own thread, after close()
    // has returned to the reader: wait for it before reading the log's "close".
    int OpenReaders() const;
    // Waits until no reader has the node open; false when `bound` passed first.
    bool WaitUntilClosed(std::chrono::milliseconds bound) const;

private:
    struct Fault {
        std::size_t endAfter = static_cast<std::size_t>(-1);
        std::size_t failAfter = static_cast<std::size_t>(-1);
        int readError = 0;
        bool busy = false;
    };

    static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    static int HandleRead(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    static void ClientConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    static void ClientGone(void* self, GObject* client);
    void Answer(UMockdevIoctlClient* client);
    void AnswerRead(UMockdevIoctlClient* client);
    int Negotiate(unsigned long request, int& word, int& error);
    int Grant(const char* what, int asked, int granted, int& current);
    std::size_t Serve(GObject* client, unsigned char* buffer, std::size_t bytes, int& error);
    void Pace(std::size_t bytes) const;
    // False when the open is not taken for one (access denied).
    bool Opened(GObject* client);
    void Closed(GObject* client);

    mutable std::mutex mutex;  // the handler answers on umockdev's own thread
    // Held, before `mutex`, through every call into the source: the source is called outside
    // `mutex` (it may wait for a player) and SetSource must not let it go while it runs.
    std::mutex sourceCall;
    mutable std::condition_variable closed;
    DspCaptureSource* source = nullptr;
    int grantedFormat = askedFor;
    int grantedChannels = askedFor;
    int grantedRate = askedFor;
    Fault fault;
    bool paced = false;
    bool denied = false;
    DspFormat format{0, 0, 0};
    bool recording = false;
    GObject* recordingClient = nullptr;  // the reader whose reads began the recording
    int openReaders = 0;
    std::vector<GObject*> clients;
    std::size_t servedThisRecording = 0;
    std::vector<unsigned char> served;
    std::vector<std::string> requests;
};
