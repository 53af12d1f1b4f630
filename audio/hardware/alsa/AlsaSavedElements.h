#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "audio/hardware/alsa/AlsaMixerHandle.h"

// The user's mixer as a run found it: each simple element a run is about to change is saved
// (its volumes and switches of both directions, its enumerated items) the first time, and the
// run's end puts every saved element back, whatever the run's verdict, so that a measurement
// leaves the desktop's sound at its level and unmuted. Runs may overlap (tests that do not lock
// the card); the first to begin saves and the last to end puts back. Outside a run nothing is
// saved. Thread-safe.
//
// The saved values live only in this process: a host killed outright (SIGKILL, a crash) leaves
// the mixer as the test had set it.
class AlsaSavedElements {
public:
    void BeginRun();
    // Saves the element's values unless this run saved them already; nothing outside a run or
    // for a null element.
    void Keep(snd_mixer_elem_t* elem);
    // The last run to end writes the saved values back through the control `device` ("hw:0")
    // and forgets them; an element gone meanwhile is skipped. Nothing when no run is under way.
    // Returns whether this was the last run.
    bool EndRun(const std::string& device);

private:
    struct Values {
        // Per direction (playback, capture): the channels' volumes and switches.
        std::vector<std::pair<int, long>> volumes[2];
        std::vector<std::pair<int, int>> switches[2];
        std::vector<std::pair<int, unsigned int>> items;
    };
    using Key = std::pair<std::string, unsigned int>;  // the element's name and index

    static Values Read(snd_mixer_elem_t* elem);
    // Everything but the capture switches that were on, or (`lastPass`) only those: on a card
    // whose inputs exclude each other, switching one on switches the others off, so the input
    // that was chosen goes last.
    static void Write(snd_mixer_elem_t* elem, const Values& values, bool lastPass);

    std::mutex mutex;
    int runs = 0;
    std::vector<std::pair<Key, Values>> saved;  // in the order first touched
};
