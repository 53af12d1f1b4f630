#include "simulator/station/WavReader.h"

#include <string_view>

std::optional<ReferenceSignal> DecodeWav(const std::vector<unsigned char>& bytes, std::string* error) {
    return PcmWave::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::optional<ReferenceSignal> ReadWavFile(const std::string& path, std::string* error) {
    return PcmWave::Read(path, error);
}
