/*
 * Carries an error's texts, key, code and cross references, and writes them as one XML element
 * through XmlObject. References collect in the order of the CrossReference calls and are written
 * as children in that order.
 */
#include "common/VokError.h"

#include "common/XmlObject.h"
#include "common/xmldef.h"

// The description also serves as the base's caption and as the first key; a later SetKey leaves
// both of those unchanged.
VokError::VokError(const std::string& description, const std::string& text2, const std::string& text3)
    : VokWarning(description, description), text2(text2), text3(text3), key(description) {}

std::string VokError::GetTagName() const { return xmldef::error; }

void VokError::CrossReference(const std::string& className, const std::string& item) {
    references.emplace_back(className, item);
}

std::string VokError::GetXml() const {
    XmlObject element;
    element.SetTag(GetTagName());
    element.SetAttribute(xmldef::description, description);
    element.SetAttribute(xmldef::detail, text3);
    element.SetAttribute(xmldef::key, key);
    if (!errorCode.empty()) element.SetAttribute(xmldef::errorCode, errorCode);
    element.SetContent(text2);
    for (const auto& reference : references) {
        XmlObject child;
        child.SetTag(xmldef::crossReference);
        child.SetAttribute(xmldef::class_x, reference.first);
        child.SetAttribute(xmldef::name, reference.second);
        element.AddObject(child);
    }
    return element.GetXmlString();
}
