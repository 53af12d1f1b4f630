#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tests/bench/TempDirectory.h"

// A "play" program put first on PATH for the object's lifetime (PATH is restored afterwards).
// Each run appends its arguments (after the program name) to a log as one line, so a test
// sees the exact argument vector, blanks and all. It can take its time and fail on request;
// it writes its line only after its pause, so a caller that did not wait finds no line yet.
class FakePlayer {
public:
    struct Options {
        int exitStatus = 0;
        // Pause before the run is logged and the player ends.
        double seconds = 0;
        // false: PATH holds only an empty directory, so no player can be found at all.
        bool installed = true;
    };

    FakePlayer();
    explicit FakePlayer(const Options& options);
    ~FakePlayer();
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    // One entry per finished run: its arguments, in order.
    std::vector<std::vector<std::string>> Runs() const;

private:
    void InstallScript(const Options& options) const;

    TempDirectory directory;
    std::string logPath;
    std::optional<std::string> previousPath;
};
