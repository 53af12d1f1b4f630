#pragma once
#include <ostream>
#include <string>

#include "common/XmlObject.h"
#include "host/Identification.h"

// Writes an identification or catalog reply for a person: each device with its caption,
// description and properties, each test with its caption, flags and parameters (name, type,
// default, range or options). Brief listings keep to the device and test lines.
class ListingPrinter {
public:
    ListingPrinter(std::ostream& out, bool brief);
    void Print(const Identification& listing) const;

private:
    void PrintDevice(const XmlObject& device) const;
    void PrintDeviceFacts(const XmlObject& device) const;
    void PrintChildFact(const XmlObject& child) const;
    void PrintTest(const XmlObject& test) const;
    // `test` names the test the parameter belongs to.
    void PrintParameter(const XmlObject& parameter, const std::string& test) const;

    std::ostream& out;
    bool brief;
};
