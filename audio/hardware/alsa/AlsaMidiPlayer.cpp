/*
 * Plays a MIDI file by handing its events, stamped with ticks, to an ALSA sequencer queue that
 * does the timing. The sequencer is opened and a synth port found before the file is read, so a
 * missing device is reported ahead of a bad file. Tempo changes travel on the same queue as the
 * notes. Once everything is sent, the queue's position is polled until the last tick, and leaving
 * closes the client.
 */
#include "audio/hardware/alsa/AlsaMidiPlayer.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio/hardware/alsa/AlsaDiagnostics.h"
#include "audio/hardware/alsa/MidiFile.h"
#include "common/Debug.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"

namespace {

constexpr const char* notAvailable = "MIDI playback not available";
constexpr unsigned int writablePort = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned int synthPort = SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER;
// 120 beats a minute until the file says otherwise.
constexpr unsigned int defaultTempo = 500000;

class Sequencer {
public:
    Sequencer() {
        RouteAlsaMessagesToDebug();
        int error = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0);
        // A throw here skips the destructor, so a sequencer that never opened is not closed.
        if (error < 0) throw VokError(notAvailable, "no ALSA sequencer (/dev/snd/seq)", snd_strerror(error));
    }
    ~Sequencer() { snd_seq_close(seq); }
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;
    snd_seq_t* Get() const { return seq; }

private:
    snd_seq_t* seq = nullptr;
};

snd_seq_addr_t FirstSynthPort(snd_seq_t* seq) {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // The query returns the next client above the one given, so -1 starts it at client 0; the port
    // search restarts the same way for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            // Both capabilities are required, while either of the two synth types is enough.
            if ((snd_seq_port_info_get_capability(port) & writablePort) != writablePort) continue;
            if (!(snd_seq_port_info_get_type(port) & synthPort)) continue;
            // Returned by value, because the port info lives on this function's stack.
            return *snd_seq_port_info_get_addr(port);
        }
    }
    throw VokError(notAvailable, "no synth port on the ALSA sequencer", "");
}

MidiFile ReadMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<MidiFile> midi = MidiFile::Parse(bytes);
    // Reading through the buffer iterators leaves the stream's state alone, so it is false here
    // only if the file did not open.
    if (!midi) throw VokError("Cannot play the MIDI file", path, in ? "not a standard MIDI file" : "cannot be read");
    return *midi;
}

void Schedule(snd_seq_t* seq, int queue, int port, snd_seq_addr_t to, const MidiFile::Event& event) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, port);
    // The 0 makes the tick absolute, counted from the queue's start.
    snd_seq_ev_schedule_tick(&ev, queue, 0, event.tick);
    const unsigned char* b = event.bytes.data();
    if (b[0] == 0xFF) {
        // The tempo is 24 bits, high byte first: 07 A1 20 gives 500000 microseconds a quarter
        // note. The event must hold at least five bytes.
        unsigned int tempo = static_cast<unsigned int>(b[2] << 16 | b[3] << 8 | b[4]);
        snd_seq_ev_set_queue_tempo(&ev, queue, tempo);
        snd_seq_ev_set_dest(&ev, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_TIMER);
    } else {
        snd_midi_event_t* encoder = nullptr;
        if (snd_midi_event_new(16, &encoder) < 0) return;
        snd_midi_event_encode(encoder, b, static_cast<long>(event.bytes.size()), &ev);
        snd_midi_event_free(encoder);
        // Set after encoding, so that time and source do not depend on what the encoder leaves in
        // the event.
        snd_seq_ev_schedule_tick(&ev, queue, 0, event.tick);
        snd_seq_ev_set_source(&ev, port);
        snd_seq_ev_set_dest(&ev, to.client, to.port);
    }
    snd_seq_event_output(seq, &ev);
}

// Compares ticks rather than elapsed time, so tempo changes need no arithmetic here. A failed
// status query also ends the wait.
void WaitForTick(snd_seq_t* seq, int queue, unsigned int lastTick) {
    snd_seq_queue_status_t* status = nullptr;
    snd_seq_queue_status_alloca(&status);
    for (;;) {
        // A cancelled run stops the song where it is; closing the sequencer drops the rest.
        if (RunCancelMark::Raised()) return;
        if (snd_seq_get_queue_status(seq, queue, status) < 0) return;
        if (snd_seq_queue_status_get_tick_time(status) >= lastTick) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

void PlayMidiOnSequencer(const std::string& file) {
    Sequencer sequencer;
    snd_seq_t* seq = sequencer.Get();
    snd_seq_addr_t to = FirstSynthPort(seq);
    MidiFile midi = ReadMidi(file);
    snd_seq_set_client_name(seq, "rodadev");
    int port = snd_seq_create_simple_port(seq, "MIDI play test", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_APPLICATION);
    int queue = snd_seq_alloc_named_queue(seq, "rodadev");
    if (port < 0 || queue < 0) throw VokError(notAvailable, "the ALSA sequencer refused a port or queue", "");
    snd_seq_queue_tempo_t* tempo = nullptr;
    snd_seq_queue_tempo_alloca(&tempo);
    snd_seq_queue_tempo_set_tempo(tempo, defaultTempo);
    // Tempo and resolution together fix a tick's length: 500000 microseconds at 500 ticks a
    // quarter is 1 ms. The resolution has to be set before the queue runs.
    snd_seq_queue_tempo_set_ppq(tempo, midi.ticksPerQuarter);
    snd_seq_set_queue_tempo(seq, queue, tempo);
    dbgprintf("[alsa] MIDI %s to sequencer port %d:%d, %zu events\n", file.c_str(), to.client, to.port,
              midi.events.size());
    // The start command is buffered like the notes and goes out ahead of them.
    snd_seq_start_queue(seq, queue, nullptr);
    for (const MidiFile::Event& event : midi.events) Schedule(seq, queue, port, to, event);
    // Sends what is still buffered; without it a short song's start command might never leave, and
    // the wait below would not end.
    snd_seq_drain_output(seq);
    WaitForTick(seq, queue, midi.LastTick());
}
