#pragma once
// The parts of an identification reply the discovery tests look at.
#include <string>
#include <vector>

#include "common/XmlObject.h"

inline std::vector<XmlObject> Devices(const std::string& reply) { return XmlObject(reply).FindObjects("device"); }

// Each property of `device` as "name=value", in order.
inline std::vector<std::string> PropertyValues(const XmlObject& device) {
    std::vector<std::string> values;
    for (const XmlObject& property : device.FindObjects("property"))
        values.push_back(property.GetAttributeValue("name", "") + "=" + property.GetAttributeValue("value", ""));
    return values;
}
