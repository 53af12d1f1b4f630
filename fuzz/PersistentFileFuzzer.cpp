// The persistent file reader: Initialize with the input as the file named by
// "persistentFilename". Whatever the file holds, the library must come up with a working
// component (the one saved, or a fresh one), and saving that component and loading the save
// again must give the same file: nothing half-read survives into a component.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzBench.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzHost.h"
#include "tests/harness/ComponentBoundary.h"

namespace {

constexpr char versionReply[] = "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>";

FuzzBench* bench = nullptr;

std::string Config(const std::string& file) {
    return "<config component=\"vudozeraze.so\" persistentFilename=\"" + file + "\"/>";
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    FuzzCheck(in.is_open(), "saving writes the file", path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads `from`, checks the component works, and saves it to `to`.
void LoadAndSave(const std::string& from, const std::string& to) {
    ComponentBoundary& component = bench->Component();
    bench->Start(Config(from));
    FuzzCheck(component.IsInitialized(), "Initialize always leaves a component", from);
    FuzzCheck(component.Execute("<getDiagVersion/>") == versionReply, "the loaded component answers", from);
    component.Uninitialize(Config(to).c_str());
    FuzzCheck(!component.IsInitialized(), "Uninitialize destroys the component", to);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bench = new FuzzBench();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = bench->Directory() + "/input.sav";
    const std::string first = bench->Directory() + "/first.sav";
    const std::string second = bench->Directory() + "/second.sav";
    WriteFile(input, data, size);
    LoadAndSave(input, first);
    LoadAndSave(first, second);
    FuzzCheck(ReadFile(first) == ReadFile(second), "a saved component loads back as it was saved", input);
    // An input that does not read back is moved aside as input.sav.damaged.
    for (const std::string& path : {input, input + ".damaged", first, second}) std::remove(path.c_str());
    return 0;
}
