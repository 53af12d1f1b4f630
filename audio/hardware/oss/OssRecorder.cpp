/*
 * Records 8-bit sound from an OSS device with blocking reads. Capture opens the device, lets
 * Negotiate settle the sample format, channels and rate, then has ReadAll fill a buffer whose size
 * is fixed beforehand by the requested time. Nothing is converted here, so a device that grants
 * other settings is refused; failures leave as a VokError that names the device.
 */
#include "audio/hardware/oss/OssRecorder.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "audio/hardware/FileDescriptor.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

namespace {

// Reads come in pieces of this many frames, so a cancel is noticed within about 20 ms.
constexpr std::size_t framesPerRead = OssRecorder::sampleRate / 50;

std::string FormatName(int format) {
    switch (format) {
        case AFMT_U8: return "8-bit unsigned (AFMT_U8)";
        case AFMT_S8: return "8-bit signed (AFMT_S8)";
        case AFMT_S16_LE: return "16-bit signed little-endian (AFMT_S16_LE)";
        case AFMT_S16_BE: return "16-bit signed big-endian (AFMT_S16_BE)";
        case AFMT_U16_LE: return "16-bit unsigned little-endian (AFMT_U16_LE)";
        case AFMT_MU_LAW: return "mu-law (AFMT_MU_LAW)";
        case AFMT_A_LAW: return "A-law (AFMT_A_LAW)";
        default: return strprintf("format 0x%x", static_cast<unsigned int>(format));
    }
}

// One SNDCTL_DSP_* request with its value; returns what the driver granted.
int Request(int fd, unsigned long request, const char* name, int value, const std::string& device) {
    // The driver overwrites this word with what it really set, which may differ from the request
    // although the call succeeds.
    int word = value;
    while (::ioctl(fd, request, &word) < 0) {
        if (errno == EINTR) continue;
        throw VokError("Cannot set up the sound device for recording", device + " " + name, std::strerror(errno));
    }
    return word;
}

[[noreturn]] void RefuseGrant(const std::string& what, const std::string& device) {
    throw VokError("Recording format not supported", "the driver of " + device + " granted " + what, "");
}

}  // namespace

OssRecorder::OssRecorder(std::string devicePath) : devicePath(std::move(devicePath)) {}

bool OssRecorder::DevicePresent() const { return ::access(devicePath.c_str(), F_OK) == 0; }

std::vector<unsigned char> OssRecorder::Capture(int milliseconds, int channels) const {
    FileDescriptor device(::open(devicePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!device.IsOpen())
        throw VokError("Cannot open the sound device for recording", devicePath, std::strerror(errno));
    Negotiate(device.Get(), channels);
    // One byte per sample, so frames times channels is also the size in bytes.
    std::vector<unsigned char> captured(FramesFor(milliseconds) * static_cast<std::size_t>(channels));
    ReadAll(device.Get(), captured, channels);
    return captured;
}

void OssRecorder::Negotiate(int fd, int channels) const {
    // OSS wants the format set first, then the channels, then the rate, since the later choices
    // can depend on the earlier.
    int format = Request(fd, SNDCTL_DSP_SETFMT, "SNDCTL_DSP_SETFMT", AFMT_U8, devicePath);
    if (format != AFMT_U8) RefuseGrant(FormatName(format) + " for " + FormatName(AFMT_U8), devicePath);
    int granted = Request(fd, SNDCTL_DSP_CHANNELS, "SNDCTL_DSP_CHANNELS", channels, devicePath);
    if (granted != channels) RefuseGrant(strprintf("%d channels for %d", granted, channels), devicePath);
    int rate = Request(fd, SNDCTL_DSP_SPEED, "SNDCTL_DSP_SPEED", sampleRate, devicePath);
    // Even a near miss is refused: samples taken at 22058 Hz would be stored as 22050 Hz ones and
    // play off pitch.
    if (rate != sampleRate) RefuseGrant(strprintf("%d Hz for %d Hz", rate, sampleRate), devicePath);
}

void OssRecorder::ReadAll(int fd, std::vector<unsigned char>& captured, int channels) const {
    // 441 frames, so 441 bytes for one channel and 882 for two.
    std::size_t piece = framesPerRead * static_cast<std::size_t>(channels);
    std::size_t done = 0;
    while (done < captured.size()) {
        StopWhenCanceled();
        // May return less than asked; `done` moves by the real count and the loop asks for the
        // rest.
        ssize_t count = ::read(fd, captured.data() + done, std::min(piece, captured.size() - done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            throw VokError("Recording failed", devicePath,
                           strprintf("%s (%zu of %zu bytes read)", std::strerror(errno), done, captured.size()));
        // Zero means end of file; going on would loop without ever filling the buffer.
        if (count == 0)
            throw VokError("Recording ended early", devicePath,
                           strprintf("%zu of %zu bytes read", done, captured.size()));
        done += static_cast<std::size_t>(count);
    }
}
