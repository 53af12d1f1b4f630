// Loading, initialising and unloading the component in this process, and saving and loading an
// identified component through the persistent file, with plain file I/O of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "benchmarks/BenchHardware.h"
#include "benchmarks/LoadedComponent.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// RTLD_NOLOAD yields a handle only if the library is already loaded. That handle adds a reference,
// so it is closed again to leave the count as it was.
bool IsStillLoaded() {
    void* handle = dlopen(ComponentLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

// The common library stays loaded in this process (the bench uses it too), so this is the
// component's own share; the fresh-process figure counts everything.
void BM_LoadInitializeUninitializeInProcess(benchmark::State& state) {
    for (auto _ : state) {
        // Made and destroyed inside the loop body, so both are part of the timed pass.
        ComponentBoundary boundary;
        boundary.Initialize(LoadedComponent::defaultConfiguration);
        boundary.Uninitialize(nullptr);
    }
    if (IsStillLoaded()) state.SkipWithError("dlclose left the component loaded; the figure would be a no-op");
}

// The path enters the attribute as it is, so it must hold no character that XML needs escaped.
std::string Configuration(const std::string& file) {
    return "<config persistentFilename=\"" + file + "\" component=\"vudozeraze.so\"/>";
}

long FileSize(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

// The test name is one that does not exist, so nothing is cancelled; "Test not found" is taken to
// mean that the device itself was found.
bool KnowsTheSoundCard(LoadedComponent& component) {
    const std::string reply = component.Execute("<cancelTest device=\"Audio0\" test=\"noSuchTest\"/>");
    return reply.find("Test not found") != std::string::npos;
}

void BM_SaveAndLoadIdentified(benchmark::State& state) {
    BenchHardware::Instance();
    TempDirectory directory;
    const std::string configuration = Configuration(directory.Path() + "/rodadev.dat");
    LoadedComponent component;
    // Identified before the loop, so that each save has a sound card to write.
    component.Execute("<id/>");
    for (auto _ : state) {
        // Saving comes first because the component is already initialised; each pass therefore
        // ends with a loaded component, ready for the next save.
        component.Boundary().Uninitialize(configuration.c_str());
        component.Boundary().Initialize(configuration.c_str());
    }
    // Done once after the loop, outside the timing, as only the last component made is sent a
    // command.
    component.RegisterCallback();
    if (!KnowsTheSoundCard(component)) state.SkipWithError("the loaded component lost the sound card");
    state.counters["file_bytes"] = static_cast<double>(FileSize(directory.Path() + "/rodadev.dat"));
}

bool WriteBytes(const std::string& path, const std::vector<char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first, so the file is closed even after a short write, and its result counts
    // because buffered bytes may fail only when flushed.
    return std::fclose(file) == 0 && written;
}

// Reads as many bytes as the vector already holds, so the caller sets the size; a shorter file
// gives false.
bool ReadBytes(const std::string& path, std::vector<char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return read;
}

// The file's own bytes written and read back: what saving and loading cost at the least.
void BM_SaveAndLoadFileBytes(benchmark::State& state) {
    BenchHardware::Instance();
    TempDirectory directory;
    const std::string path = directory.Path() + "/rodadev.dat";
    {
        // The inner scope destroys this component before timing starts, leaving only its saved
        // file.
        LoadedComponent component;
        component.Execute("<id/>");
        component.Boundary().Uninitialize(Configuration(path).c_str());
    }
    // A missing file reports -1, which would become an enormous size; it is raised to 0, and
    // ReadBytes then fails to open the file.
    std::vector<char> bytes(static_cast<std::size_t>(std::max(FileSize(path), 0L)));
    if (!ReadBytes(path, bytes)) state.SkipWithError("no saved component to copy");
    for (auto _ : state) {
        // Reading puts back the same bytes, so every pass writes identical content.
        if (WriteBytes(path, bytes) && ReadBytes(path, bytes)) continue;
        state.SkipWithError("file I/O failed");
        break;
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

// Real time is reported so that waiting, on file I/O for example, counts as well as processor
// time.
BENCHMARK(BM_LoadInitializeUninitializeInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveAndLoadIdentified)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveAndLoadFileBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();
