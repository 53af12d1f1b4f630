#pragma once
#include <string>
#include <utility>
#include <vector>

#include "common/XmlObject.h"

// The devices of an identification or catalog reply, with their tests and parameters, looked
// up by name as the host's operator names them.
class Identification {
public:
    // Raises std::runtime_error for a reply that is not XML or is the component's error.
    explicit Identification(const std::string& reply);

    const std::vector<XmlObject>& Devices() const { return devices; }
    // Null when there is none of that name.
    const XmlObject* FindDevice(const std::string& name) const;
    // The device of that name; raises UsageError naming the devices there are.
    const XmlObject& RequireDevice(const std::string& name) const;
    static const XmlObject* FindTest(const XmlObject& device, const std::string& name);
    static const XmlObject* FindParameter(const XmlObject& test, const std::string& name);

    std::vector<std::string> DeviceNames() const;
    // Why a kind of device is missing ("no sound card: ..."), said by RequireDevice's error and
    // by AbsenceNote; empty (the default) says nothing.
    void SetAbsenceNote(std::string note) { absenceNote = std::move(note); }
    const std::string& AbsenceNote() const { return absenceNote; }
    // The names of the direct children tagged `tag` ("test", "parameter").
    static std::vector<std::string> ChildNames(const XmlObject& element, const std::string& tag);

private:
    static const XmlObject* FindChild(const XmlObject& element, const std::string& tag, const std::string& name);

    std::vector<XmlObject> devices;
    std::string absenceNote;
};
