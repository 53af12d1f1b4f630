#pragma once
#include <optional>
#include <string>
#include <vector>

// Everything the command line asked for. Paths are absolute: the host changes its working
// directory to the media directory before it loads the component.
struct HostOptions {
    std::string library;
    // Empty: stay in the directory the host was started in.
    std::string mediaDirectory;
    // Empty: the component's texts stay untranslated.
    std::string catalogDirectory;
    std::string persistFile;
    bool debug = false;
    bool simulate = false;
    std::string benchLog;
    // Not given: the bench's own name; given empty: a mixer that names no driver (no sound card).
    std::optional<std::string> benchDriver;
    // "oss" or "alsa": the sound interface the component must take; empty lets it choose.
    std::string backend;
    // The ALSA device the component must use ("default", "hw:1"); empty lets it find the card.
    std::string device;
    // Faults put into the simulated loopback station, by name.
    std::vector<std::string> benchFaults;
    // --bench-fault help: list the faults instead of running a command.
    bool benchFaultHelp = false;
    // The simulated OSS machine's recordings hear the external player's measured start-up gap.
    bool benchPlayerGap = false;
    // The simulated ALSA machine's cards from a real machine's amixer dump.
    std::string benchLayout;
    bool xml = false;
    bool brief = false;
    bool verbose = false;
    bool help = false;
    // --version: the host's own version, then the component's (the version command).
    bool version = false;
    // Menu numbers for the prompts (1 is the first choice), in the order the prompts come.
    std::vector<int> answers;
    std::optional<int> retries;
    // The host's own limits on the recordings' analysis (and the loop's latency), which fail a
    // run the component's test passed: THD+N in dB, glitches per run, latency in ms.
    std::optional<double> maxThdnDb;
    std::optional<int> maxGlitches;
    std::optional<double> maxLatencyMs;
    int loops = 1;
    std::string junitFile;
    // With run: the result file; with analyse: where the analysis goes as JSON ("-": standard
    // output).
    std::string jsonFile;
    // analyse --frequency: the tone the recording holds; not given: its strongest.
    std::optional<double> analyseFrequency;
    // Empty: recordings are not kept on disk.
    std::string keepRecordingsDirectory;
    std::string reportFile;
    // The command and its arguments.
    std::vector<std::string> words;
};
