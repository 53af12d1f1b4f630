/*
 * Presents the PC speaker as a device with a fixed port text and one XML entry per speaker test,
 * and passes tones on to the beep call.
 */
#include "audio/component/SystemSpeaker.h"

#include "audio/component/TestCatalog.h"
#include "audio/component/audioxml.h"
#include "audio/hardware/probe/Speaker.h"
#include "common/Translator.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"
#include "test/Test.h"

ClassRegistrar<SystemSpeaker> SystemSpeakerClassRegistrar;

SystemSpeaker::SystemSpeaker(const std::string& name) : Device(name, true) {}

void SystemSpeaker::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Device::ReadAndWrite(stream, dir, 0);
}

void SystemSpeaker::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

std::string SystemSpeaker::GetClassName() const { return audioxml::systemSpeaker; }

// The catalog flag is ignored, so a catalog request and an identification get the same element.
void SystemSpeaker::DoID(XmlObject& element, bool) {
    element.SetAttribute(xmldef::category, Translate("Multimedia"));
    // Fixed text: the speaker's port is never read.
    element.AddProperty(audioxml::spkaddr, Translate("Port address"), "61h", xafTechnical);
    // The order of the creators becomes the order of the test entries in the XML.
    for (SpeakerTestCreator create : SpeakerTestCreators()) {
        Test* test = create(this);
        AddTest(test);
        element.AddObject(test->GetXmlElement());
    }
}

void SystemSpeaker::pctone(int frequency) { (void)beep(frequency); }
