#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// What the sound-server station puts into its loop, each by the server's own means (see
// scripts/sound-server-station.sh, which does the work: the station exists once, for a person
// and for the tests alike). The script's `faults` is the list; these name its faults for the
// tests' tables, in its order, and SoundServerStationScript checks that the two agree.
enum class ServerFault {
    None,
    DeadLeft,
    DeadRight,
    MutedLoop,
    TrebleLoss,
    Distortion,
    Hum,
    // Directories and variables for a client, but no server at all. The last.
    NoServer,
};

// The fault's name as the script takes it ("dead-left"); "healthy" for None.
const char* ServerFaultName(ServerFault fault);

// The audio stack the station runs, in the order of the script's `stacks`.
enum class ServerStack {
    // PipeWire, WirePlumber and pipewire-pulse; alsa-lib through pipewire-alsa.
    PipeWire,
    // PulseAudio 16.1 from its unpacked package; alsa-lib through alsa-plugins' pulse PCM.
    PulseAudio,
    // jackd2's dummy driver with its loopback ports; alsa-lib through alsa-plugins' jack PCM.
    Jack,
};

// The stack's name as the script takes it ("pipewire").
const char* ServerStackName(ServerStack stack);

// A private sound server whose cable loops alsa-lib's "default" playback back into its capture
// (PipeWire or PulseAudio: a null sink "station" between the default sink and source; JACK: its
// loopback ports), for a test that plays into "default" and records from it in real time. Started in the constructor (bounded: the script gives up after a few seconds),
// ended with everything it started, and its directory removed, in the destructor.
class SoundServerStation {
public:
    struct Options {
        ServerFault fault = ServerFault::None;
        // The loop hisses at about -30 dBFS as a live input does; false: digital silence.
        bool hiss = true;
        ServerStack stack = ServerStack::PipeWire;
        // JACK's period in frames; the other stacks choose their own.
        int period = 1024;
    };

    // The faults the script lists (`sound-server-station.sh faults`), by name and in its order;
    // not its options, such as "silent". Throws std::runtime_error when the script cannot say.
    static std::vector<std::string> Faults();
    // The stacks the script runs (`sound-server-station.sh stacks`), by name and in its order.
    static std::vector<std::string> Stacks();

    // Throws std::runtime_error with the script's own words when the station does not start.
    explicit SoundServerStation(const Options& options);
    explicit SoundServerStation(ServerFault fault = ServerFault::None, ServerStack stack = ServerStack::PipeWire);
    ~SoundServerStation();
    SoundServerStation(const SoundServerStation&) = delete;
    SoundServerStation& operator=(const SoundServerStation&) = delete;

    // "NAME=VALUE" for a child that should be this station's client (runtime directory, home,
    // the server's address); no ALSA_CONFIG_PATH: "default" is the machine's pipewire-alsa on
    // PipeWire, and the stack's own from the ~/.asoundrc in the station's home otherwise.
    const std::vector<std::string>& ClientEnvironment() const { return environment; }
    const std::string& Directory() const { return directory; }
    // How long the start took, until the loop was ready.
    std::chrono::milliseconds StartTime() const { return startTime; }
    // True while a process the station started has not ended (none for NoServer).
    bool Running() const;
    // The process group the station's script runs everything in; 0 for NoServer.
    pid_t Group() const { return group; }
    // That group and any a server made for itself (jackd): every process the station started
    // runs in one of them.
    const std::vector<pid_t>& Groups() const { return groups; }
    // True while a process of `group` runs; one that ended and waits to be reaped does not count.
    static bool GroupRuns(pid_t group);
    // Every running process with this station's client environment: its server and whatever a
    // client it was given to started, so a test can see that nothing outlives a run.
    std::vector<pid_t> ProcessesWithItsEnvironment() const;
    // Kills every process of the station at once, as a crash would.
    void KillServer();
    // The same after `delay`, from a thread of the station's own; the destructor waits for it.
    void KillServerAfter(std::chrono::milliseconds delay);
    // Stops every process of the station (SIGSTOP to its group), as a server that hangs: it
    // answers nothing until ThawServer. The destructor thaws a frozen station before it ends it.
    void FreezeServer();
    // The same after `delay`, from the station's own thread; the destructor waits for it.
    void FreezeServerAfter(std::chrono::milliseconds delay);
    // Lets a frozen station go on (SIGCONT to its group).
    void ThawServer();
    // Runs `command` with /bin/sh as the station's client; its standard output and error go to
    // `output`. Returns the exit status, -1 when it did not end normally.
    int RunClient(const std::string& command, std::string& output) const;

private:
    void Start(const Options& options);
    void Stop();
    // Runs `action` after `delay` on the station's thread, unless the station ends first.
    void After(std::chrono::milliseconds delay, void (SoundServerStation::*action)());
    void Signal(int signalNumber);

    std::string directory;
    std::vector<std::string> environment;
    pid_t group = 0;
    std::vector<pid_t> groups;
    std::chrono::milliseconds startTime{0};
    std::thread delayed;
    std::mutex mutex;
    std::condition_variable stopping;
    bool ending = false;
    std::atomic<bool> frozen{false};
};
