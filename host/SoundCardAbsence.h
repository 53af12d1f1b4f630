#pragma once
#include <string>

#include "host/Identification.h"

// Why the machine shows the component no sound card, in a few words for the operator, from
// what can be seen the way the component looks: the OSS mixer node and what it answers, the
// ALSA cards' control nodes, the libraries the ALSA path opens. `backend` is the interface the
// component was told to take ("oss", "alsa"), empty when it chooses. Empty when none of
// these explains it (the debug output then tells more).
std::string WhyNoSoundCard(const std::string& backend);

// Has the identification's unknown-device error say why there is no sound card, when it lists
// none.
void ExplainMissingSoundCard(Identification& identification, const std::string& backend);
