#pragma once
#include <string>

#include "common/XmlObject.h"

// The identification attributes shared by the waveform player and recorder; nothing in the catalog.
void AddWaveformDeviceAttributes(XmlObject& element, bool catalog, const std::string& caption,
                                 const std::string& description);
