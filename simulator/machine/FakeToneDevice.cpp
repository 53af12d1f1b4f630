/*
 * Plays an evdev node through umockdev: requests reach the static handlers, which pass them to the
 * object handed over as self. AnswerIoctl builds capability masks from the kind alone, while
 * AnswerWrite cuts the written bytes into events and sorts them into tones and otherEvents. Those
 * two results are shared with the reading thread, so they are touched only under the mutex.
 */
#include "simulator/machine/FakeToneDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/input.h>
#include <umockdev.h>

#include "common/StringUtils.h"
#include "simulator/machine/BenchGlib.h"

namespace {

// EVIOCGBIT carries the event type in its request number as 0x20 plus the type: 0x20 asks which
// types exist, 0x32 asks for the EV_SND codes (EV_SND is 0x12). The size is left out of the match
// because the caller picks its buffer length.
bool IsCapabilityRequest(unsigned long request, int eventType) {
    return _IOC_TYPE(request) == 'E' && _IOC_DIR(request) == _IOC_READ &&
           _IOC_NR(request) == static_cast<unsigned long>(0x20 + eventType);
}

void SetBit(unsigned char* bits, std::size_t size, int bit) {
    // EV_SND, bit 18, lands in byte 2 as 0x04. A bit beyond a short buffer is dropped.
    if (static_cast<std::size_t>(bit / 8) < size) bits[bit / 8] |= static_cast<unsigned char>(1 << (bit % 8));
}

}  // namespace

FakeToneDevice::FakeToneDevice(BenchTestbed& bed, int eventNumber, Kind kind)
    : BenchNode(
          bed,
          strprintf("/devices/platform/bench-input%d/input/input%d/event%d", eventNumber, eventNumber, eventNumber),
          strprintf("/dev/input/event%d", eventNumber)),
      kind(kind) {
    AddDevice("input");
    AttachHandler({On("handle-ioctl", &FakeToneDevice::HandleIoctl), On("handle-write", &FakeToneDevice::HandleWrite)},
                  this, "the fake input device");
}

FakeToneDevice::~FakeToneDevice() {
    // Detaching comes first because the callbacks hold a plain pointer to this object.
    DetachHandler();
    // What umockdev's thread wrote is seen here through the lock it wrote under; the round
    // trips through its socket are no synchronisation a race detector can see.
    std::lock_guard<std::mutex> settled(mutex);
}

std::vector<int> FakeToneDevice::Tones() const {
    std::lock_guard<std::mutex> lock(mutex);
    return tones;
}

int FakeToneDevice::OtherEvents() const {
    std::lock_guard<std::mutex> lock(mutex);
    return otherEvents;
}

int FakeToneDevice::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeToneDevice*>(self)->AnswerIoctl(client);
    return TRUE;
}

int FakeToneDevice::HandleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeToneDevice*>(self)->AnswerWrite(client);
    return TRUE;
}

void FakeToneDevice::AnswerIoctl(UMockdevIoctlClient* client) {
    unsigned long request = umockdev_ioctl_client_get_request(client);
    bool types = IsCapabilityRequest(request, 0);
    if (!types && !IsCapabilityRequest(request, EV_SND)) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    std::size_t size = _IOC_SIZE(request);
    GError* error = nullptr;
    UMockdevIoctlData* bits = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    if (!bits) {
        if (error) g_error_free(error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    // SetBit only adds bits, so whatever the caller's buffer held must be cleared first.
    std::memset(bits->data, 0, size);
    // The PC speaker rings the bell and sounds tones; a keyboard with a beeper only rings.
    SetBit(bits->data, size, types ? EV_SND : SND_BELL);
    // The sound mask is thus 0x06 for a speaker and 0x02 for a keyboard.
    if (!types && kind == Kind::Speaker) SetBit(bits->data, size, SND_TONE);
    // evdev answers with the number of bytes it filled.
    umockdev_ioctl_client_complete(client, static_cast<long>(size), 0);
    g_object_unref(bits);
}

void FakeToneDevice::AnswerWrite(UMockdevIoctlClient* client) {
    UMockdevIoctlData* data = umockdev_ioctl_client_get_arg(client);
    std::size_t length = data->data_len;
    // Only whole events pass, so the copy loop below never reads beyond the data.
    if (length == 0 || length % sizeof(input_event) != 0) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t offset = 0; offset < length; offset += sizeof(input_event)) {
            input_event event;
            std::memcpy(&event, data->data + offset, sizeof event);
            if (event.type == EV_SND && event.code == SND_TONE)
                tones.push_back(event.value);
            else
                ++otherEvents;
        }
    }
    // Completed once the events are stored, so a caller whose write has returned finds them in
    // Tones.
    umockdev_ioctl_client_complete(client, static_cast<long>(length), 0);
}
