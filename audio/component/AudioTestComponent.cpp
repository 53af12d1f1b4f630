#include "audio/component/AudioTestComponent.h"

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

std::string AudioTestComponent::Catalog() {
    XmlObject result;
    result.SetTag(xmldef::catResult);
    return result.GetXmlString();
}

std::string AudioTestComponent::ID() {
    PurgeDevices();
    XmlObject result;
    result.SetTag(xmldef::idResult);
    return result.GetXmlString();
}
