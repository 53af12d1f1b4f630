#include "audio/hardware/probe/OssMixerInfo.h"

#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>

#include "audio/hardware/FileDescriptor.h"
#include "common/Debug.h"

namespace {

// The driver's identification record of the OSS mixer interface (92 bytes).
struct MixerInfo {
    char id[16];
    char name[32];
    int modifyCounter;
    int reserved[10];
};
static_assert(sizeof(MixerInfo) == 92, "SOUND_MIXER_INFO exchanges a 92-byte record");

constexpr unsigned long soundMixerInfo = 0x805C4D65UL;

}  // namespace

bool ReadOssMixerName(const std::string& path, std::string* name) {
    FileDescriptor mixer(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!mixer.IsOpen()) return false;
    MixerInfo info;
    std::memset(&info, 0, sizeof info);
    if (::ioctl(mixer.Get(), soundMixerInfo, &info) == -1) return false;
    // A driver need not end its name with a zero byte within the field.
    *name = std::string(info.name, strnlen(info.name, sizeof info.name));
    dbgprintf("[driver] name: %s\n", name->c_str());
    return true;
}
