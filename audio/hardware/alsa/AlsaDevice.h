#pragma once
#include <string>

// Where one ALSA sound card is reached: its control (mixer and card information) and the PCM
// its sound goes through. A card found by discovery is "hw:N" and "plughw:N,0", with the
// shared "default" to fall back on when another program holds the card; a device the operator
// named ("default", "pulse", "hw:1", "plughw:CARD=Headset") is used as it is, and its control
// is the card behind it ("hw:CARD=Headset") or, for a server's device, the device itself.
struct AlsaDevice {
    std::string control;
    std::string pcm;
    // Empty: no fallback, the busy device's error stands.
    std::string sharedPcm;
    // The kernel's card number when known (for its nodes under /dev/snd), else -1.
    int cardIndex = -1;
    // Named by the configuration, not found by discovery.
    bool named = false;
    // Reached through a plugin of a kernel card ("hw:1", "plughw:CARD=Headset"), whose control
    // is always there with the card; false for a server's or another plugin's device.
    bool onKernelCard = false;

    static AlsaDevice OfCard(int index);
    // An empty name gives an empty device, which opens nothing.
    static AlsaDevice Named(const std::string& name);
};
