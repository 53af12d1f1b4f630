/*
 * Keeps the first-seen values of mixer elements while at least one run is under way and writes
 * them back when the last run ends. BeginRun and EndRun count the runs, Keep fills the shared list
 * through Read, and EndRun empties it through Write. Keep has to be called before an element is
 * changed, since it stores whatever the element holds at that moment.
 */
#include "audio/hardware/alsa/AlsaSavedElements.h"

#include <algorithm>

#include "audio/hardware/alsa/AlsaDirection.h"
#include "common/Debug.h"

namespace {

constexpr int captureIndex = 1;

snd_mixer_selem_channel_id_t Channel(int channel) { return static_cast<snd_mixer_selem_channel_id_t>(channel); }

}  // namespace

void AlsaSavedElements::BeginRun() {
    std::lock_guard<std::mutex> lock(mutex);
    ++runs;
}

void AlsaSavedElements::Keep(snd_mixer_elem_t* elem) {
    if (!elem) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (runs == 0) return;
    // The index belongs to the key because elements of one mixer may share a name.
    Key key{snd_mixer_selem_get_name(elem), snd_mixer_selem_get_index(elem)};
    auto found = std::find_if(saved.begin(), saved.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == saved.end()) saved.emplace_back(key, Read(elem));
}

bool AlsaSavedElements::EndRun(const std::string& device) {
    std::vector<std::pair<Key, Values>> restoring;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With two overlapping runs the first end takes the count from 2 to 1 and restores
        // nothing; the second reaches 0 and goes on.
        if (runs == 0 || --runs > 0) return false;
        // Swapping under the lock leaves the list empty for the next run and lets the slow mixer
        // writes happen unlocked.
        restoring.swap(saved);
    }
    if (restoring.empty()) return true;
    AlsaMixerHandle mixer(device);
    // Each pass covers all elements before the next begins: with inputs A on and B off, B's off is
    // written first and A's on afterwards, so no later write can undo A.
    for (bool lastPass : {false, true})
        for (const auto& [key, values] : restoring)
            if (snd_mixer_elem_t* elem = mixer.Find(key.first, key.second)) Write(elem, values, lastPass);
    dbgprintf("[alsa] %s: %zu mixer element(s) put back as the run found them\n", device.c_str(), restoring.size());
    return true;
}

AlsaSavedElements::Values AlsaSavedElements::Read(snd_mixer_elem_t* elem) {
    Values values;
    for (int direction = 0; direction < 2; ++direction) {
        const AlsaDirection& calls = alsaDirections[direction];
        const bool volume = calls.hasVolume(elem), onOff = calls.hasSwitch(elem);
        for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            if (!calls.hasChannel(elem, Channel(channel))) continue;
            long level = 0;
            int on = 0;
            if (volume && calls.getVolume(elem, Channel(channel), &level) == 0)
                values.volumes[direction].emplace_back(channel, level);
            if (onOff && calls.getSwitch(elem, Channel(channel), &on) == 0)
                values.switches[direction].emplace_back(channel, on);
        }
    }
    if (snd_mixer_selem_is_enumerated(elem)) {
        unsigned int item = 0;
        for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            // Channels are asked from 0 up, and the first refusal is taken as the end of them.
            if (snd_mixer_selem_get_enum_item(elem, Channel(channel), &item) < 0) break;
            values.items.emplace_back(channel, item);
        }
    }
    return values;
}

void AlsaSavedElements::Write(snd_mixer_elem_t* elem, const Values& values, bool lastPass) {
    for (int direction = 0; direction < 2; ++direction) {
        const AlsaDirection& calls = alsaDirections[direction];
        // Each switch is written in exactly one pass: playback switches and capture switches that
        // were off in the first, capture switches that were on in the last.
        for (const auto& [channel, on] : values.switches[direction])
            if (lastPass == (direction == captureIndex && on)) calls.setSwitch(elem, Channel(channel), on);
        if (lastPass) continue;
        for (const auto& [channel, level] : values.volumes[direction]) calls.setVolume(elem, Channel(channel), level);
    }
    if (lastPass) return;
    for (const auto& [channel, item] : values.items) snd_mixer_selem_set_enum_item(elem, Channel(channel), item);
}
