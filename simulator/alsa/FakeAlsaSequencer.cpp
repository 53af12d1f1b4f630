/*
 * Plays the kernel's side of the ALSA sequencer for a client in the test bed. An ioctl goes from
 * HandleIoctl to Answer, which maps the argument record, has Serve fill it in place and completes
 * the call. A write goes through HandleWrite to Written, which cuts the bytes into events for
 * TakeEvent. Both paths share state under one mutex: events move lastTick, and a later status
 * request reports it. The client must create the queue before asking for its status, and start it
 * to see a tick other than 0.
 */
#include "simulator/alsa/FakeAlsaSequencer.h"

#include <cstring>
#include <errno.h>
#include <sound/asound.h>
#include <sound/asequencer.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include "common/StringUtils.h"

namespace {

// The client number the sequencer gives the component, after the system and synth clients.
constexpr int ownClient = 129;
// The port takes events, written directly or through a subscription, and offers none to read.
constexpr int synthPortCapabilities = SNDRV_SEQ_PORT_CAP_WRITE | SNDRV_SEQ_PORT_CAP_SUBS_WRITE;
constexpr int synthPortType =
    SNDRV_SEQ_PORT_TYPE_MIDI_GENERIC | SNDRV_SEQ_PORT_TYPE_SYNTH | SNDRV_SEQ_PORT_TYPE_SYNTHESIZER;

// Views the argument buffer as the record a request carries. Nothing checks the type here: Answer
// maps as many bytes as the request number encodes, so Record must be the type that request is
// defined with.
template <class Record>
Record& As(unsigned char* data) {
    return *reinterpret_cast<Record*>(data);
}

// Zero-fills the field and copies at most size - 1 characters, so the name is terminated even when
// cut: a 64-byte field keeps 63. The size must be at least 1.
void CopyName(char* to, std::size_t size, const std::string& name) {
    std::memset(to, 0, size);
    std::strncpy(to, name.c_str(), size - 1);
}

// The clients there are, in number order, and their ports.
struct KnownPort {
    int number;
    const char* name;
    unsigned int capability;
    unsigned int type;
};
struct KnownClient {
    int number;
    const char* name;
    snd_seq_client_type_t type;
    std::vector<KnownPort> ports;
};

// NextClient and NextPort take the first entry past the one asked about, so clients and each
// client's ports must stay in ascending order; one out of order would be skipped. The names are
// string literals, so they outlive the returned list.
std::vector<KnownClient> Clients(bool synth) {
    std::vector<KnownClient> clients = {
        {SNDRV_SEQ_CLIENT_SYSTEM,
         "System",
         KERNEL_CLIENT,
         {{SNDRV_SEQ_PORT_SYSTEM_TIMER, "Timer", SNDRV_SEQ_PORT_CAP_READ | SNDRV_SEQ_PORT_CAP_WRITE, 0},
          {SNDRV_SEQ_PORT_SYSTEM_ANNOUNCE, "Announce", SNDRV_SEQ_PORT_CAP_READ, 0}}}};
    if (synth)
        clients.push_back({FakeAlsaSequencer::synthClient,
                           "Bench Synth",
                           KERNEL_CLIENT,
                           {{0, "Bench Synth MIDI", synthPortCapabilities, synthPortType}}});
    return clients;
}

// The time is read as ticks, so events must be stamped in ticks, not real time. A type without a
// case of its own is logged by its number.
std::string EventText(const snd_seq_event& event) {
    const std::string to = strprintf(" at %u to %d:%d", event.time.tick, event.dest.client, event.dest.port);
    switch (event.type) {
        case SNDRV_SEQ_EVENT_NOTEON:
            return strprintf("note-on %d %d %d", event.data.note.channel, event.data.note.note,
                             event.data.note.velocity) +
                   to;
        case SNDRV_SEQ_EVENT_NOTEOFF:
            return strprintf("note-off %d %d %d", event.data.note.channel, event.data.note.note,
                             event.data.note.velocity) +
                   to;
        case SNDRV_SEQ_EVENT_PGMCHANGE:
            return strprintf("program %d %d", event.data.control.channel, event.data.control.value) + to;
        case SNDRV_SEQ_EVENT_CONTROLLER:
            return strprintf("controller %d %u %d", event.data.control.channel, event.data.control.param,
                             event.data.control.value) +
                   to;
        default: return strprintf("event %d", event.type) + to;
    }
}

}  // namespace

FakeAlsaSequencer::FakeAlsaSequencer(BenchTestbed& bed, Synth synth)
    : BenchNode(bed, "/devices/virtual/sound/seq", "/dev/snd/seq"), synthPresent(synth == Synth::Present) {
    AddDevice("sound");
    // The members are initialised before this body runs, so a request arriving at once finds them
    // ready. The pointer given here comes back to the handlers as `self`.
    AttachHandler(
        {On("handle-ioctl", &FakeAlsaSequencer::HandleIoctl), On("handle-write", &FakeAlsaSequencer::HandleWrite)},
        this, "the fake ALSA sequencer");
}

FakeAlsaSequencer::~FakeAlsaSequencer() {
    // Detaching is done here because the base class's destructor runs only after the mutex and
    // logs are gone.
    DetachHandler();
    // What umockdev's thread wrote is seen here through the lock it wrote under; the round
    // trips through its socket are no synchronisation a race detector can see.
    std::lock_guard<std::mutex> settled(mutex);
}

// Returns a copy made under the lock, so the caller can go through it while more events arrive.
std::vector<std::string> FakeAlsaSequencer::Received() const {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

std::vector<std::string> FakeAlsaSequencer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

std::vector<unsigned long> FakeAlsaSequencer::UnknownRequests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return unknownRequests;
}

int FakeAlsaSequencer::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeAlsaSequencer*>(self)->Answer(client);
    return TRUE;
}

// Takes no lock itself, since Written does; a negative count becomes a failed write with EINVAL.
int FakeAlsaSequencer::HandleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    long written = static_cast<FakeAlsaSequencer*>(self)->Written(client);
    umockdev_ioctl_client_complete(client, written, written < 0 ? EINVAL : 0);
    return TRUE;
}

void FakeAlsaSequencer::Answer(UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    const std::size_t size = _IOC_SIZE(request);
    GError* error = nullptr;
    // The request number encodes its record's size. A request of size 0 has no record and reaches
    // Serve with null data; a record that can't be mapped fails with EFAULT.
    UMockdevIoctlData* data =
        size ? umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error) : nullptr;
    if (size && !data) {
        if (error) g_error_free(error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    int result = 0;
    {
        // The lock covers only Serve, so the mutex is free again before the client gets its
        // answer.
        std::lock_guard<std::mutex> lock(mutex);
        result = Serve(request, data ? data->data : nullptr);
    }
    // Serve returns 0 or a negative errno; the client gets -1 and the positive errno, so -ENOENT
    // becomes -1 with ENOENT.
    umockdev_ioctl_client_complete(client, result < 0 ? -1 : 0, result < 0 ? -result : 0);
    if (data) g_object_unref(data);
}

// Called with the mutex held. The record is both question and answer, so a case reads its input
// fields before overwriting them.
int FakeAlsaSequencer::Serve(unsigned long request, unsigned char* data) {
    switch (request) {
        case SNDRV_SEQ_IOCTL_PVERSION: As<int>(data) = SNDRV_SEQ_VERSION; return 0;
        case SNDRV_SEQ_IOCTL_CLIENT_ID: As<int>(data) = ownClient; return 0;
        case SNDRV_SEQ_IOCTL_RUNNING_MODE:
        case SNDRV_SEQ_IOCTL_USER_PVERSION: return 0;
        case SNDRV_SEQ_IOCTL_SYSTEM_INFO: {
            auto& info = As<snd_seq_system_info>(data);
            std::memset(&info, 0, sizeof info);
            info.queues = 32;
            info.clients = 192;
            info.ports = 254;
            info.channels = 256;
            // The extra one is the component itself, which Clients leaves out: with the synth
            // present, 2 + 1 = 3.
            info.cur_clients = static_cast<int>(Clients(synthPresent).size()) + 1;
            info.cur_queues = queueCreated ? 1 : 0;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_CLIENT_INFO: {
            auto& info = As<snd_seq_client_info>(data);
            if (info.client != ownClient) return -ENOENT;
            info.type = USER_CLIENT;
            CopyName(info.name, sizeof info.name, clientName);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_CLIENT_INFO:
            clientName = As<snd_seq_client_info>(data).name;
            requests.push_back("client name " + clientName);
            return 0;
        case SNDRV_SEQ_IOCTL_QUERY_NEXT_CLIENT: return NextClient(data);
        case SNDRV_SEQ_IOCTL_QUERY_NEXT_PORT: return NextPort(data);
        case SNDRV_SEQ_IOCTL_CREATE_PORT: {
            auto& port = As<snd_seq_port_info>(data);
            port.addr.client = ownClient;
            port.addr.port = 0;
            requests.push_back(std::string("port ") + port.name);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_CREATE_QUEUE: {
            auto& queue = As<snd_seq_queue_info>(data);
            queue.queue = 0;
            queue.owner = ownClient;
            queueCreated = true;
            requests.push_back(std::string("queue ") + queue.name);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_QUEUE_TEMPO: {
            const auto& tempo = As<snd_seq_queue_tempo>(data);
            queueTempo = static_cast<int>(tempo.tempo);
            queuePpq = tempo.ppq;
            requests.push_back(strprintf("queue %d tempo %d ppq %d", tempo.queue, queueTempo, queuePpq));
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_QUEUE_STATUS: {
            auto& status = As<snd_seq_queue_status>(data);
            // Only queue 0 exists, and only once it has been created.
            if (!queueCreated || status.queue != 0) return -EINVAL;
            // The bench plays in simulated time: a started queue is at its last event already.
            status.tick = queueStarted ? lastTick : 0;
            // Nothing clears queueStarted, so a started queue stays running; a client sees the end
            // of its playing by the tick.
            status.running = queueStarted ? 1 : 0;
            return 0;
        }
        default: unknownRequests.push_back(request); return -ENOTTY;
    }
}

// Finds the lowest client number above the given one: -1 gives 0, 0 gives 128 when the synth is
// present, and 128 ends the walk with ENOENT.
int FakeAlsaSequencer::NextClient(unsigned char* data) const {
    auto& info = As<snd_seq_client_info>(data);
    for (const KnownClient& client : Clients(synthPresent)) {
        if (client.number <= info.client) continue;
        info.client = client.number;
        info.type = client.type;
        CopyName(info.name, sizeof info.name, client.name);
        info.num_ports = static_cast<int>(client.ports.size());
        return 0;
    }
    return -ENOENT;
}

int FakeAlsaSequencer::NextPort(unsigned char* data) const {
    auto& info = As<snd_seq_port_info>(data);
    // The port number is a byte: the -1 a query starts from arrives as 255, after which comes 0.
    const int from = static_cast<unsigned char>(info.addr.port + 1);
    for (const KnownClient& client : Clients(synthPresent)) {
        // The walk stays within the client asked about; an unknown client or one with no further
        // port ends in ENOENT.
        if (client.number != info.addr.client) continue;
        for (const KnownPort& port : client.ports) {
            if (port.number < from) continue;
            info.addr.port = static_cast<unsigned char>(port.number);
            CopyName(info.name, sizeof info.name, port.name);
            info.capability = port.capability;
            info.type = port.type;
            info.midi_channels = port.type ? 16 : 0;
            return 0;
        }
    }
    return -ENOENT;
}

long FakeAlsaSequencer::Written(UMockdevIoctlClient* client) {
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    if (!buffer) return -1;
    const unsigned char* bytes = buffer->data;
    const std::size_t length = buffer->data_len;
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t at = 0;
    while (at + sizeof(snd_seq_event) <= length) {
        snd_seq_event event;
        // Copied out because an event after variable-length data may start at an unaligned offset.
        std::memcpy(&event, bytes + at, sizeof event);
        at += sizeof event;
        // A variable-length event's data follows it.
        if ((event.flags & SNDRV_SEQ_EVENT_LENGTH_MASK) == SNDRV_SEQ_EVENT_LENGTH_VARIABLE) at += event.data.ext.len;
        // Only the fixed part is handed on; the data after it was skipped to reach the next event.
        TakeEvent(reinterpret_cast<const unsigned char*>(&event));
    }
    return static_cast<long>(length);
}

void FakeAlsaSequencer::TakeEvent(const unsigned char* raw) {
    snd_seq_event event;
    std::memcpy(&event, raw, sizeof event);
    // Start and tempo events for the system timer control the queue, so they go to the requests
    // and leave lastTick alone.
    const bool toTimer = event.dest.client == SNDRV_SEQ_CLIENT_SYSTEM && event.dest.port == SNDRV_SEQ_PORT_SYSTEM_TIMER;
    if (toTimer && event.type == SNDRV_SEQ_EVENT_START) {
        queueStarted = true;
        requests.push_back(strprintf("start queue %d", event.data.queue.queue));
        return;
    }
    if (toTimer && event.type == SNDRV_SEQ_EVENT_TEMPO) {
        requests.push_back(strprintf("tempo %d at %u", event.data.queue.param.value, event.time.tick));
        return;
    }
    // Keeps the highest tick, as events may be written out of order: 96, 480, 240 leaves 480.
    if (event.time.tick > lastTick) lastTick = event.time.tick;
    received.push_back(EventText(event));
}
