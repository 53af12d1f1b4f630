#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one reading of a RIFF WAVE file's chunks for every reader of sound files (the
// component's recordings and playback, the station's reference tones, the host's report): what
// its format chunk says and where its samples lie. The bounds every reader shares live here.
struct WaveLayout {
    // The most channels a file may name: the component records one or two, and a planted header
    // naming thousands once made a report chart line for each.
    static constexpr int maxChannels = 8;
    // The largest file read whole: far above any recording of the component's (seconds of 8-bit
    // stereo at 22050 Hz) and any reference tone.
    static constexpr long maxFileBytes = 16L << 20;

    // The format's own numbers, for the writers too.
    static constexpr unsigned pcmFormatTag = 1;
    static constexpr std::size_t riffHeaderSize = 12;
    static constexpr std::size_t chunkHeaderSize = 8;
    static constexpr std::size_t formatChunkSize = 16;

    int channels = 0;
    int rate = 0;
    // 8 (unsigned samples) or 16 (signed little-endian).
    int bitsPerSample = 0;
    // The data chunk's bytes that the file holds, within the bytes given to Parse.
    std::string_view data;
    // The data chunk names more bytes than follow it (a recorder stopped early): `data` is then
    // what there is.
    bool cutShort = false;
    // Where `data` begins in the bytes given to Parse, and the bytes its chunk header names: a
    // reader that parsed only the file's beginning reads the samples from there on itself.
    std::size_t dataOffset = 0;
    std::size_t dataBytesNamed = 0;

    // The samples of whole frames in `data`: the count the frame count allows.
    std::size_t SampleCount() const;

    // Nothing, with the reason in `error` (when given), for bytes that are no RIFF WAVE file, lack
    // a format chunk or a data chunk, are not 8- or 16-bit PCM, or name no rate, no channels or
    // more than maxChannels.
    static std::optional<WaveLayout> Parse(std::string_view bytes, std::string* error = nullptr);
    // A file's whole content; nothing, with the reason in `error`, when it cannot be opened or
    // is longer than maxFileBytes.
    static std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
};
