/*
 * Writes the category, caption and description of a waveform device, translating every text here.
 */
#include "audio/component/WaveformDeviceElement.h"

#include "common/Translator.h"
#include "common/xmldef.h"

void AddWaveformDeviceAttributes(XmlObject& element, bool catalog, const std::string& caption,
                                 const std::string& description) {
    // A catalog request leaves the element exactly as it came in.
    if (catalog) return;
    element.SetAttribute(xmldef::category, Translate("Multimedia"));
    element.SetAttribute(xmldef::caption, Translate(caption));
    element.SetAttribute(xmldef::description, Translate(description));
}
