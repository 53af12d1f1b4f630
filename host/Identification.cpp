/*
 * Parses a reply once, keeps its device elements, and answers lookups by name with a linear
 * search. The results point into the stored devices, so they are valid only while this object
 * lives. Where a name occurs twice, the first in reply order wins.
 */
#include "host/Identification.h"

#include <stdexcept>

#include "common/xmldef.h"
#include "host/UsageError.h"
#include "host/report/ComponentReply.h"

Identification::Identification(const std::string& reply) {
    XmlObject root = ParseReply(reply);
    // An error reply is refused here, so it cannot pass for a listing with no devices.
    if (IsErrorReply(root)) throw std::runtime_error("the component answered with an error: " + DescribeError(root));
    devices = root.FindObjects(xmldef::device);
}

// A device without a name attribute counts as named "", so an empty name can match it.
const XmlObject* Identification::FindDevice(const std::string& name) const {
    for (const XmlObject& device : devices)
        if (device.GetAttributeValue(xmldef::name, "") == name) return &device;
    return nullptr;
}

const XmlObject& Identification::RequireDevice(const std::string& name) const {
    if (const XmlObject* device = FindDevice(name)) return *device;
    // With devices a and b and the note "no sound card", asking for x gives "unknown device 'x'
    // (identified: a, b; no sound card)"; with no devices the list reads "none".
    std::string known;
    for (const std::string& each : DeviceNames()) known += (known.empty() ? "" : ", ") + each;
    std::string note = absenceNote.empty() ? "" : "; " + absenceNote;
    throw UsageError("unknown device '" + name + "' (identified: " + (known.empty() ? "none" : known) + note + ")");
}

const XmlObject* Identification::FindTest(const XmlObject& device, const std::string& name) {
    return FindChild(device, xmldef::test, name);
}

const XmlObject* Identification::FindParameter(const XmlObject& test, const std::string& name) {
    return FindChild(test, xmldef::parameter, name);
}

std::vector<std::string> Identification::DeviceNames() const {
    std::vector<std::string> names;
    for (const XmlObject& device : devices) names.push_back(device.GetAttributeValue(xmldef::name, ""));
    return names;
}

std::vector<std::string> Identification::ChildNames(const XmlObject& element, const std::string& tag) {
    std::vector<std::string> names;
    for (const XmlObject& child : element.GetObjects())
        if (child.GetTag() == tag) names.push_back(child.GetAttributeValue(xmldef::name, ""));
    return names;
}

// Looks at direct children only, and the tag must match too, so a parameter never answers for a
// test of the same name.
const XmlObject* Identification::FindChild(const XmlObject& element, const std::string& tag, const std::string& name) {
    for (const XmlObject& child : element.GetObjects())
        if (child.GetTag() == tag && child.GetAttributeValue(xmldef::name, "") == name) return &child;
    return nullptr;
}
