/*
 * Matches the open file descriptors of other processes against one card's PCM node.
 * PcmDeviceHolders walks the numeric entries of /proc, HoldsNode reads the fd links of a process,
 * and CommandName supplies the label for a match. An fd directory that cannot be opened counts as
 * no match, so the list can be incomplete.
 */
#include "audio/hardware/alsa/AlsaDeviceHolders.h"

#include <cctype>
#include <climits>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "common/StringUtils.h"

namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

bool IsNumber(const char* text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    return true;
}

bool HoldsNode(const std::string& pid, const std::string& node) {
    const std::string fds = "/proc/" + pid + "/fd";
    Directory listing(::opendir(fds.c_str()), ::closedir);
    if (!listing) return false;
    while (dirent* entry = ::readdir(listing.get())) {
        char target[PATH_MAX] = {};
        const std::string link = fds + "/" + entry->d_name;
        // readlink adds no terminator and reports the length, so the comparison takes exactly that
        // many bytes.
        ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && node.compare(0, std::string::npos, target, static_cast<std::size_t>(length)) == 0)
            return true;
    }
    return false;
}

std::string CommandName(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

}  // namespace

std::string PcmDeviceHolders(int cardIndex, bool capture) {
    if (cardIndex < 0) return "";
    // Card 1 with capture gives /dev/snd/pcmC1D0c; the device number is fixed at 0.
    const std::string node = strprintf("/dev/snd/pcmC%dD0%c", cardIndex, capture ? 'c' : 'p');
    const std::string self = std::to_string(::getpid());
    Directory processes(::opendir("/proc"), ::closedir);
    if (!processes) return "";
    std::string holders;
    while (dirent* entry = ::readdir(processes.get())) {
        // The calling process is left out, so its own open handle is not reported.
        if (!IsNumber(entry->d_name) || self == entry->d_name || !HoldsNode(entry->d_name, node)) continue;
        if (!holders.empty()) holders += ", ";
        holders += CommandName(entry->d_name) + " (pid " + entry->d_name + ")";
    }
    return holders;
}
