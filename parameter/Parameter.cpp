/*
 * Keeps the texts that parameters share, storing them in a stream and putting them in the catalog
 * element. ToXml fills the type and default through virtual calls, so the derived class supplies
 * those two while the layout stays here.
 */
#include "parameter/Parameter.h"

#include <utility>

#include "common/Persist.h"
#include "common/xmldef.h"

Parameter::Parameter(const std::string& name, const std::string& caption, const std::string& description)
    : name(name), caption(caption), description(description) {}

void Parameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    // Reading and writing run the same sequence, so swapping two of these lines would load texts
    // stored earlier into the wrong fields.
    Persist(stream, dir, name);
    Persist(stream, dir, caption);
    Persist(stream, dir, description);
}

XmlObject Parameter::ToXml() {
    XmlObject element;
    element.SetTag(xmldef::parameter);
    element.AddAttribute(xmldef::name, name);
    element.AddAttribute(xmldef::caption, caption);
    element.AddAttribute(xmldef::description, description);
    element.AddAttribute(xmldef::type, GetType());
    element.AddAttribute(xmldef::defaultValue, GetDefaultValue());
    return element;
}

void Parameter::Set(std::string newName, std::string newCaption, std::string newDescription) {
    name = std::move(newName);
    caption = std::move(newCaption);
    description = std::move(newDescription);
}
