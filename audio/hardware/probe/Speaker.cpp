#include "audio/hardware/probe/Speaker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "audio/hardware/FileDescriptor.h"
#include "common/Debug.h"

const char consoleDevice[] = "/dev/console";

namespace {

// KIOCSOUND of <linux/kd.h>: the argument is the timer divisor, 0 gates the speaker off.
constexpr unsigned long consoleToneRequest = 0x4B2F;
constexpr int speakerTimerRate = 1190000;

const char inputDirectory[] = "/dev/input";
const char inputByPathDirectory[] = "/dev/input/by-path";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Entries of `directory` that `accept` likes, as full paths in name order.
template <class Predicate>
std::vector<std::string> DirectoryEntries(const std::string& directory, Predicate accept) {
    std::vector<std::string> paths;
    DIR* listing = ::opendir(directory.c_str());
    if (!listing) return paths;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (accept(name)) paths.push_back(directory + "/" + name);
    }
    ::closedir(listing);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The PC speaker's own node first (the kernel names it "...-event-spkr"), then every event node.
std::vector<std::string> ToneDeviceCandidates() {
    std::vector<std::string> candidates =
        DirectoryEntries(inputByPathDirectory, [](const std::string& name) { return EndsWith(name, "-event-spkr"); });
    std::vector<std::string> events =
        DirectoryEntries(inputDirectory, [](const std::string& name) { return StartsWith(name, "event"); });
    candidates.insert(candidates.end(), events.begin(), events.end());
    return candidates;
}

bool CanSoundTone(int fd) {
    unsigned char soundBits[(SND_MAX + 8) / 8] = {};
    if (::ioctl(fd, EVIOCGBIT(EV_SND, sizeof soundBits), soundBits) < 0) return false;
    return (soundBits[SND_TONE / 8] >> (SND_TONE % 8)) & 1;
}

bool WriteToneEvent(int fd, int frequency) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = frequency;
    for (;;) {
        ssize_t written = ::write(fd, &event, sizeof event);
        if (written < 0 && errno == EINTR) continue;
        return written == static_cast<ssize_t>(sizeof event);
    }
}

// Sounds the tone on the first input device that reports it can; false when none does.
bool BeepThroughInputDevice(int frequency) {
    for (const std::string& path : ToneDeviceCandidates()) {
        FileDescriptor device(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (!device.IsOpen() || !CanSoundTone(device.Get())) continue;
        if (WriteToneEvent(device.Get(), frequency)) return true;
    }
    return false;
}

// Sends the tone count to the console; empty when it took it, else why not.
std::string ConsoleTone(int count) {
    FileDescriptor console(::open(consoleDevice, O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!console.IsOpen()) return std::string(consoleDevice) + " cannot be opened (" + std::strerror(errno) + ")";
    if (::ioctl(console.Get(), consoleToneRequest, static_cast<unsigned long>(count)) == 0) return "";
    return std::string(consoleDevice) + " refuses the tone request (" + std::strerror(errno) + ")";
}

}  // namespace

int SpeakerToneCount(int frequency) {
    if (frequency <= 0) return 0;
    return speakerTimerRate / frequency;
}

int beep(int frequency) {
    int count = SpeakerToneCount(frequency);
    if (ConsoleTone(count).empty()) return 0;
    // The input device takes the frequency itself; keep silence where the console would.
    if (BeepThroughInputDevice(count == 0 ? 0 : frequency)) return 0;
    dbgprintf("beep: neither %s nor a tone-capable input device is available\n", consoleDevice);
    return 1;
}

std::string WhySpeakerCannotSound() {
    std::string refusal = ConsoleTone(0);
    if (refusal.empty() || BeepThroughInputDevice(0)) return "";
    return refusal + " and no input device can sound a tone";
}
