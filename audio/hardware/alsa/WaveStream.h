#pragma once
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// A PCM WAV file (8-bit unsigned or 16-bit signed, as WaveLayout reads its header) read a piece
// at a time: a player holds only what it is about to play, however long the file. Only what is
// measured needs a bound on its length; a sound that is played does not.
class WaveStream {
public:
    // Nothing, with the reason in `error`, when the file cannot be opened or is no such file.
    static std::optional<WaveStream> Open(const std::string& path, std::string& error);

    int Channels() const { return channels; }
    int Rate() const { return rate; }
    // The next whole frames, at most `frames`, as interleaved values in -1 .. 1; empty at the
    // end of the data, or where the file ends before its data chunk says or cannot be read on.
    std::vector<float> Next(std::size_t frames);
    // True once Next has given the last frames there are.
    bool Ended() const { return left == 0; }

private:
    WaveStream() = default;

    std::ifstream file;
    int channels = 1;
    int rate = 0;
    int bitsPerSample = 16;
    // The bytes of whole frames still to read.
    std::uint64_t left = 0;
};
