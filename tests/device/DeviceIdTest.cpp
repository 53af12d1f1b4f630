/*
 * Checks the XML element with which a Device identifies itself and the "Device Discovered" event
 * that goes with it. ID writes the identity attributes, claims the hardware unless a catalog is
 * wanted, lets the concrete device add its part, and appends properties and interfaces. A VokError
 * on the way ends up as an error child of the element, while other exceptions reach the caller; in
 * both cases hardware that was claimed is released. The onID hook and the failInitialize switch of
 * the bench device let the cases break this path at a chosen step.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/xmldef.h"
#include "device/Property.h"
#include "tests/device/BenchComponent.h"
#include "tests/device/FakeDevices.h"

namespace {

class DeviceId : public WithBenchComponent {
protected:
    // Every call runs a complete identification, with its hardware claim and its event, so a
    // second call in a test adds to the counters and to the recorded events.
    XmlObject Identify(bool catalog = false) { return XmlObject(device.ID(catalog)); }
    std::vector<XmlObject> DiscoveredEvents() const { return Events(xmldef::diagEvent); }

    BenchDevice device{"card7", false};
};

}  // namespace

TEST_F(DeviceId, IdentityAttributesComeFirstInOrder) {
    device.SetCaption("Sound Card");
    device.SetDescription("Multimedia audio controller");
    XmlObject element = Identify();
    EXPECT_EQ(element.GetTag(), xmldef::device);
    // The identity comes first, then bench, and diagnosable closes the row. When Initialize fails,
    // the row ends after description.
    EXPECT_EQ(AttributeNamesOf(element), (std::vector<std::string>{xmldef::name, xmldef::class_x, xmldef::caption,
                                                                   xmldef::description, "bench", xmldef::diagnosable}));
    EXPECT_EQ(element.GetAttributeValue(xmldef::name), "card7");
    EXPECT_EQ(element.GetAttributeValue(xmldef::class_x), "benchDevice");
    EXPECT_EQ(element.GetAttributeValue(xmldef::caption), "Sound Card");
    EXPECT_EQ(element.GetAttributeValue(xmldef::description), "Multimedia audio controller");
}

TEST_F(DeviceId, IdentificationClaimsTheHardwareButTheCatalogDoesNot) {
    Identify(false);
    EXPECT_EQ(device.initializeCalls, 1);
    EXPECT_EQ(device.uninitializeCalls, 1);
    EXPECT_FALSE(device.catalogSeen);
    Identify(true);
    // The counters are running totals. Still 1 after the second call means that the catalog
    // request claimed nothing.
    EXPECT_EQ(device.initializeCalls, 1);
    EXPECT_EQ(device.uninitializeCalls, 1);
    EXPECT_TRUE(device.catalogSeen);
}

namespace {

// One combination of caption and description with the event text it must give; the label serves as
// the test name.
struct EventTextCase {
    const char* label;
    std::string caption;
    std::string description;
    std::string expected;
};

class DeviceDiscoveredEvent : public DeviceId, public ::testing::WithParamInterface<EventTextCase> {};

}  // namespace

// The text starts with the caption, or with the name if there is no caption. The description
// follows after a dash unless it is empty or already contained in that first part: "Sound Card"
// and "Creative" are joined, but "Creative Sound Card" already holds "Creative" and stays as it
// is.
TEST_P(DeviceDiscoveredEvent, NamesTheDeviceOnce) {
    device.SetCaption(GetParam().caption);
    device.SetDescription(GetParam().description);
    // The returned element is not needed here; the call is made for the event it sends.
    Identify();
    std::vector<XmlObject> events = DiscoveredEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::component), "rodadev");
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::caption), "Device Discovered");
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::description), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Device, DeviceDiscoveredEvent,
    ::testing::Values(EventTextCase{"captionAndDescription", "Sound Card", "Creative", "Sound Card - Creative"},
                      EventTextCase{"emptyCaptionGivesName", "", "Creative", "card7 - Creative"},
                      EventTextCase{"descriptionInCaption", "Creative Sound Card", "Creative", "Creative Sound Card"},
                      EventTextCase{"descriptionIsName", "", "card7", "card7"},
                      EventTextCase{"noDescription", "Sound Card", "", "Sound Card"},
                      EventTextCase{"nothingButName", "", "", "card7"}),
    [](const ::testing::TestParamInfo<EventTextCase>& info) { return info.param.label; });

// The attribute is worked out anew at each identification, so a diagnosis added between two calls
// changes it from 0 to 1.
TEST_F(DeviceId, DiagnosableTellsWhetherThereIsADiagnosis) {
    EXPECT_EQ(Identify().GetAttributeValue(xmldef::diagnosable), "0");
    device.AddDiagnosis(new BenchDiagnosis("mixerCheck", &device));
    EXPECT_EQ(Identify().GetAttributeValue(xmldef::diagnosable), "1");
}

TEST_F(DeviceId, AnErrorInInitializeLeavesOnlyTheIdentityAndTheError) {
    // Without the error this interface would appear as a child, so its absence below shows that
    // the later steps were skipped.
    device.AddInterface("pci0", "PCI bus", "", parentRole);
    device.failInitialize = true;
    XmlObject element = Identify();
    EXPECT_EQ(AttributeNamesOf(element),
              (std::vector<std::string>{xmldef::name, xmldef::class_x, xmldef::caption, xmldef::description}));
    ASSERT_EQ(ChildTagsOf(element), std::vector<std::string>{xmldef::error});
    const XmlObject& error = element.GetObjects()[0];
    EXPECT_EQ(error.GetAttributeValue(xmldef::description), "Bench hardware busy");
    std::vector<XmlObject> references = error.FindObjects(xmldef::crossReference);
    ASSERT_EQ(references.size(), 1u);
    // The error refers back to where it arose, by the class name of the device and the name of the
    // step, ID.
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::class_x), "benchDevice");
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::name), "ID");
    EXPECT_TRUE(DiscoveredEvents().empty());
    // A claim that failed must not be released, so Uninitialize is not called.
    EXPECT_EQ(device.uninitializeCalls, 0);
}

TEST_F(DeviceId, AnErrorAfterInitializeStillReleasesTheHardware) {
    // The hook runs after Initialize has succeeded, so this error, unlike a failed claim, has to
    // be followed by a release.
    device.onID = [](XmlObject&) { throw VokError("Mixer not answering", "", ""); };
    XmlObject element = Identify();
    EXPECT_EQ(ChildTagsOf(element), std::vector<std::string>{xmldef::error});
    EXPECT_TRUE(DiscoveredEvents().empty());
    EXPECT_EQ(device.initializeCalls, 1);
    EXPECT_EQ(device.uninitializeCalls, 1);
}

// A VokError alone is turned into an error child here; a standard exception goes on to the caller.
// The release must therefore not depend on which kind was raised.
TEST_F(DeviceId, OtherErrorsPassThroughAndReleaseTheHardware) {
    device.onID = [](XmlObject&) { throw std::runtime_error("out of memory"); };
    EXPECT_THROW(device.ID(false), std::runtime_error);
    EXPECT_EQ(device.uninitializeCalls, 1);
}

TEST_F(DeviceId, AnEventThatCannotBeSentBecomesTheErrorChild) {
    // With a component but no callback, sending the event raises an error. ID reports it inside
    // the element, so the caller still receives the identification.
    component.SetCallback(nullptr);
    XmlObject element = Identify();
    ASSERT_EQ(element.FindObjects(xmldef::error).size(), 1u);
    EXPECT_EQ(element.FindObjects(xmldef::error)[0].GetAttributeValue(xmldef::description),
              "Event callback not registered!");
}

// A missing component is not an error, in contrast to a component without a callback: the event is
// left out and the element has no error child.
TEST(DeviceIdWithoutComponent, SendsNoEventAndSucceeds) {
    ASSERT_EQ(pTestComponent, nullptr);
    BenchDevice device("speaker", false);
    XmlObject element(device.ID(false));
    EXPECT_TRUE(element.FindObjects(xmldef::error).empty());
    EXPECT_EQ(element.GetAttributeValue(xmldef::diagnosable), "0");
}

TEST_F(DeviceId, PropertiesAndInterfacesFollowWhatDoIdAdded) {
    // The hook adds a child of its own to show the order: the device's additions first, then
    // properties, then interfaces.
    device.onID = [](XmlObject& element) { element.AddObject(XmlObject("<test name=\"toneTest\"/>")); };
    device.AddProperty(new Property("irq", "Interrupt", "5"));
    // A null property is ignored and leaves no child.
    device.AddProperty(nullptr);
    device.AddInterface("pci0", "PCI bus", "Host bridge", parentRole);
    device.AddInterface("speaker0", "Speaker", "", childRole);
    device.AddInterface("mixer0", "Mixer", "", siblingRole);
    // The value 7 stands for none of the three roles used above. The interface is still written,
    // but without a role attribute.
    device.AddInterface("odd", "Unknown relation", "", static_cast<InterfaceRole>(7));
    XmlObject element = Identify();
    EXPECT_EQ(ChildTagsOf(element),
              (std::vector<std::string>{xmldef::test, xmldef::property, xmldef::interface_x, xmldef::interface_x,
                                        xmldef::interface_x, xmldef::interface_x}));
    const XmlObject& property = element.GetObjects()[1];
    EXPECT_EQ(property.GetAttributeValue(xmldef::name), "irq");
    EXPECT_EQ(property.GetAttributeValue(xmldef::caption), "Interrupt");
    EXPECT_EQ(property.GetAttributeValue(xmldef::value), "5");
    EXPECT_EQ(property.GetAttributeValue(xmldef::category), "0");
    const XmlObject& parent = element.GetObjects()[2];
    EXPECT_EQ(AttributeNamesOf(parent),
              (std::vector<std::string>{xmldef::name, xmldef::caption, xmldef::description, xmldef::role}));
    EXPECT_EQ(parent.GetAttributeValue(xmldef::description), "Host bridge");
    std::vector<std::string> roles;
    // The second argument of GetAttributeValue is returned when the attribute is absent, so
    // "(none)" tells a missing role from an empty one.
    for (const XmlObject& relation : element.FindObjects(xmldef::interface_x))
        roles.push_back(relation.GetAttributeValue(xmldef::role, "(none)"));
    EXPECT_EQ(roles, (std::vector<std::string>{xmldef::parent, xmldef::child, xmldef::sibling, "(none)"}));
}

TEST(DeviceClassName, DefaultsToTheDeviceTag) {
    // GetClassName is deliberately not overridden, so the answer comes from Device itself.
    // BenchDevice, by contrast, reports benchDevice.
    class PlainDevice : public Device {
    public:
        void DoID(XmlObject&, bool) override {}
        void CopyFromPointer(const Persistent*) override {}
        // This is the C++ class name under which the class registry creates objects, separate from
        // the name that GetClassName gives for the XML.
        std::string GetRealClassName() const override { return "PlainDevice"; }
        Persistent* CreateCopy() const override { return nullptr; }
    } plain;
    EXPECT_EQ(plain.GetClassName(), xmldef::device);
}
