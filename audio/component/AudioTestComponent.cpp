/*
 * Builds two XML answers out of device objects. An identification purges the device set, refills
 * it with the speaker and whatever card discovery adds, then asks each member for its element, so
 * those objects stay with the component afterwards. A catalog describes one speaker and one card
 * built on the stack, so it leaves the set as it was and probes nothing here.
 */
#include "audio/component/AudioTestComponent.h"

#include <memory>

#include "audio/component/SoundCardDiscovery.h"
#include "audio/component/SystemSpeaker.h"
#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "common/Translator.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<AudioTestComponent> AudioTestComponentClassRegistrar;

void AudioTestComponent::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    TestComponent::ReadAndWrite(stream, dir, 0);
}

void AudioTestComponent::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void AudioTestComponent::Initialize() {
    TranslatorAddCatalog("sdl");
    TranslatorAddCatalog("rodadev");
}

std::string AudioTestComponent::ID() {
    PurgeDevices();
    auto* speaker = new SystemSpeaker(audioxml::intspk);
    speaker->SetCaption(Translate("Internal speaker"));
    // The set refuses an element it counts as a duplicate; the new speaker then has no holder and
    // has to be freed here.
    if (!devices.insert(speaker).second) delete speaker;
    IdentifySoundCards(devices);
    XmlObject result;
    result.SetTag(xmldef::idResult);
    for (Device* device : devices) result.AddObject(device->IDElement(false));
    return result.GetXmlString();
}

std::string AudioTestComponent::Catalog() {
    XmlObject result;
    result.SetTag(xmldef::catResult);
    SystemSpeaker speaker(audioxml::intspk);
    speaker.SetCaption(Translate("Internal speaker"));
    result.AddObject(speaker.IDElement(true));
    SoundCard card("Audio1");
    card.SetCaption(Translate("Audio device"));
    result.AddObject(card.IDElement(true));
    return result.GetXmlString();
}
