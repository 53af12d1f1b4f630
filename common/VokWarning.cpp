/*
 * Holds a caption and a description and writes both as attributes of one XML element.
 */
#include "common/VokWarning.h"

#include "common/XmlObject.h"
#include "common/xmldef.h"

VokWarning::VokWarning(const std::string& caption, const std::string& description)
    : caption(caption), description(description) {}

std::string VokWarning::GetTagName() const { return xmldef::warning; }

std::string VokWarning::GetXml() const {
    XmlObject element;
    // A virtual call: a derived class overriding only GetTagName keeps this layout under its own
    // tag.
    element.SetTag(GetTagName());
    element.SetAttribute(xmldef::caption, caption);
    element.SetAttribute(xmldef::description, description);
    return element.GetXmlString();
}
