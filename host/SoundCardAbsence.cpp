/*
 * Finds out why no sound card was listed and words it for the operator. ExplainMissingSoundCard
 * does nothing once a sound card is listed; otherwise it prefers what NamedDeviceNotices collected
 * from the component's events and falls back on WhyNoSoundCard, which probes the OSS mixer or the
 * ALSA nodes and libraries. The probes return an empty string when they find no obstacle, and the
 * caller then gives a general answer. The notices have to be registered before the component
 * identifies its devices, or its reason is not heard.
 */
#include "host/SoundCardAbsence.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "audio/hardware/FileDescriptor.h"
#include "audio/hardware/probe/OssMixerInfo.h"
#include "common/xmldef.h"

namespace {

const char mixerNode[] = "/dev/mixer";
const char alsaNodes[] = "/dev/snd";
const char alsaControlPrefix[] = "controlC";
// The libraries the component's ALSA path opens when it is first used, by their sonames.
const std::pair<const char*, const char*> alsaLibraries[] = {{"alsa-lib", "libasound.so.2"},
                                                             {"libsoxr", "libsoxr.so.0"}};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The first ALSA control node ("/dev/snd/controlC0"); empty when there is none.
std::string FirstAlsaControl() {
    std::string first;
    DIR* listing = opendir(alsaNodes);
    if (!listing) return first;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        // Names compare as text, so controlC10 comes before controlC2, and the directory is cut
        // from first before comparing. readdir promises no order, hence the pass over the whole
        // listing.
        if (name.rfind(alsaControlPrefix, 0) == 0 && (first.empty() || name < first.substr(first.rfind('/') + 1)))
            first = std::string(alsaNodes) + "/" + name;
    }
    closedir(listing);
    return first;
}

std::string WhyOssFindsNone() {
    FileDescriptor mixer(open(mixerNode, O_RDONLY | O_CLOEXEC));
    if (!mixer.IsOpen()) return std::string(mixerNode) + " cannot be opened (" + std::strerror(errno) + ")";
    std::string name;
    if (!ReadOssMixerName(mixerNode, &name)) return std::string(mixerNode) + " does not tell its driver's name";
    if (name.empty()) return std::string("the OSS mixer ") + mixerNode + " names no driver";
    return "";
}

std::string WhyAlsaFindsNone(const std::string& control) {
    // A library that fails is reported before the control node is tried. dlclose gives back only
    // the reference taken here, so a copy the component has already loaded stays loaded.
    for (const auto& [library, soname] : alsaLibraries) {
        void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) return std::string(library) + " (" + soname + ") cannot be opened: " + dlerror();
        dlclose(handle);
    }
    FileDescriptor node(open(control.c_str(), O_RDWR | O_CLOEXEC));
    if (!node.IsOpen()) return control + " cannot be opened (" + std::strerror(errno) + ")";
    return "";
}

}  // namespace

std::string WhyNoSoundCard(const std::string& backend) {
    bool mixer = Exists(mixerNode);
    std::string control = FirstAlsaControl();
    // The component's own choice: OSS where the mixer is, else ALSA where a card is.
    std::string path = !backend.empty() ? backend : mixer || control.empty() ? "oss" : "alsa";
    // With no backend named, no mixer and controlC0 present, path is "alsa" and that node is
    // probed. With neither present path is "oss", which leads to the last line, the one that names
    // both.
    if (path == "alsa")
        return control.empty() ? "no ALSA card (no " + std::string(alsaNodes) + "/controlC*)"
                               : WhyAlsaFindsNone(control);
    if (mixer) return WhyOssFindsNone();
    if (!backend.empty()) return "no " + std::string(mixerNode);
    return "no " + std::string(mixerNode) + " (OSS) and no ALSA card (no " + alsaNodes + "/controlC*)";
}

NamedDeviceNotices::NamedDeviceNotices(ObserverList& observers, std::string device)
    : device(std::move(device)), registration(observers, *this) {}

void NamedDeviceNotices::Seen(const XmlObject& event, const std::string&) {
    if (device.empty() || event.GetTag() != xmldef::diagEvent) return;
    const std::string caption = event.GetAttributeValue(xmldef::caption, "");
    // The leading space makes the name match as a whole word: for device hw:1 the caption "Open
    // hw:1" matches from position 4, while "Open plughw:1" and a bare "hw:1" do not.
    const std::string ending = " " + device;
    if (caption.size() <= ending.size() || caption.compare(caption.size() - ending.size(), ending.size(), ending) != 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // A later entry replaces the earlier one, even with an empty description, which sends
    // ExplainMissingSoundCard back to WhyNoSoundCard.
    reason = event.GetAttributeValue(xmldef::description, "");
}

std::string NamedDeviceNotices::Reason() const {
    std::lock_guard<std::mutex> lock(mutex);
    return reason;
}

void ExplainMissingSoundCard(Identification& identification, const std::string& backend,
                             const NamedDeviceNotices& notices) {
    for (const XmlObject& device : identification.Devices())
        if (device.GetAttributeValue(xmldef::class_x, "") == "soundCard") return;
    const std::string reason = notices.Reason();
    if (!reason.empty()) {
        identification.SetAbsenceNote("no sound card: ALSA device " + notices.Device() + ": " + reason);
        return;
    }
    std::string why = WhyNoSoundCard(backend);
    identification.SetAbsenceNote("no sound card: " + (why.empty() ? "none was found (--debug tells more)" : why));
}
