#pragma once
#include <string>

// The programs that hold a kernel PCM device open, for the error of a busy card:
// "pipewire (pid 812)", several joined with ", "; empty when none is found (another user's
// processes cannot be seen without privileges). `cardIndex` < 0 finds nothing.
std::string PcmDeviceHolders(int cardIndex, bool capture);
