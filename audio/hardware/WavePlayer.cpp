#include "audio/hardware/WavePlayer.h"

#include <mutex>

#include "audio/hardware/PlayerProcess.h"
#include "test/RunCancelMark.h"

namespace {

// The player left running by StartWavePlayer. A static object, so unloading the library also
// stops it.
struct BackgroundPlayer {
    std::mutex mutex;
    PlayerProcess process;
};

BackgroundPlayer& Background() {
    static BackgroundPlayer player;
    return player;
}

}  // namespace

void RunWavePlayer(const std::string& file) {
    PlayerProcess player;
    // A cancelled run stops its player rather than listen to the file to its end.
    if (player.Start(file) && !player.WaitUnless([] { return RunCancelMark::Raised(); })) player.Stop();
}

void StartWavePlayer(const std::string& file) {
    BackgroundPlayer& background = Background();
    std::lock_guard<std::mutex> lock(background.mutex);
    background.process.Start(file);
}

void StopWavePlayer() {
    BackgroundPlayer& background = Background();
    std::lock_guard<std::mutex> lock(background.mutex);
    background.process.Stop();
}
