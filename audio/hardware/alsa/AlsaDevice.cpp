#include "audio/hardware/alsa/AlsaDevice.h"

#include <cctype>

#include "common/StringUtils.h"

namespace {

constexpr const char* sharedDevice = "default";

// The PCM plugins whose first argument is a card of the kernel's ("plughw:1,0",
// "sysdefault:CARD=Headset"): their card's control is "hw:" and that argument.
const char* const cardPlugins[] = {"hw", "plughw", "sysdefault", "front", "dmix", "dsnoop"};

bool IsCardPlugin(const std::string& plugin) {
    for (const char* known : cardPlugins)
        if (plugin == known) return true;
    return false;
}

// "1" or "CARD=Headset" from "1,0" or "CARD=Headset,DEV=0"; empty when there is none.
std::string CardArgument(const std::string& arguments) { return arguments.substr(0, arguments.find(',')); }

int CardNumber(const std::string& card) {
    std::string digits = card.rfind("CARD=", 0) == 0 ? card.substr(5) : card;
    if (digits.empty() || digits.size() > 2) return -1;
    for (unsigned char c : digits)
        if (!std::isdigit(c)) return -1;
    return std::stoi(digits);
}

}  // namespace

AlsaDevice AlsaDevice::OfCard(int index) {
    AlsaDevice device;
    device.control = strprintf("hw:%d", index);
    device.pcm = strprintf("plughw:%d,0", index);
    device.sharedPcm = sharedDevice;
    device.cardIndex = index;
    device.onKernelCard = true;
    return device;
}

AlsaDevice AlsaDevice::Named(const std::string& name) {
    AlsaDevice device;
    device.named = true;
    device.pcm = name;
    device.control = name;
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || !IsCardPlugin(name.substr(0, colon))) return device;
    const std::string card = CardArgument(name.substr(colon + 1));
    if (card.empty()) return device;
    device.control = "hw:" + card;
    device.cardIndex = CardNumber(card);
    device.onKernelCard = true;
    return device;
}
