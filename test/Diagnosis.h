#pragma once
#include <string>

#include "common/Persistent.h"
#include "common/XmlObject.h"

class Device;
class VokError;

// Base of a device-level check: examines its device once and reports findings (information,
// warnings, errors, suggested actions, text files) inside one "diagnosisResult" element.
// Concrete diagnoses implement DoDiagnosis and the class operations of Persistent.
class Diagnosis : public Persistent {
public:
    Diagnosis() = default;
    Diagnosis(const std::string& name, Device* device);
    // Copies every field; the device is shared, not copied.
    Diagnosis(const Diagnosis& other) = default;
    Diagnosis& operator=(const Diagnosis&) = delete;
    ~Diagnosis() override = default;

    // Name, device (a reference to an object of the same stream), caption, description.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Adds the findings to `result`; raising anything makes the diagnosis fail. The return value is not used.
    virtual bool DoDiagnosis(XmlObject& request, XmlObject& result) = 0;

    // Never raises: a missing device and every failure of the body become an error element with
    // the state failed. A body that returns leaves the state to the caller.
    XmlObject Run(XmlObject& request);

    const std::string& GetName() const { return name; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }
    Device* GetDevice() const { return device; }
    // Lets a device that copies its diagnoses point the copies at itself.
    void SetDevice(Device* examined) { device = examined; }

    // Finding operations. A null device means the diagnosis's own; with no device at all the
    // device name is the one of the request being run (empty outside Run), and without a
    // component the component name is the request's.
    void AddInfo(XmlObject& target, const std::string& caption, Device* device);
    void AddWarning(XmlObject& target, const std::string& caption, const std::string& description);
    // The caption is taken as it is; the text is translated.
    void AddError(XmlObject& target, const std::string& caption, const std::string& text, Device* device);
    // Raises VokError ("Invalid device action") when `action` cannot be an element name.
    void AddAction(XmlObject& target, const std::string& action, const std::string& caption, Device* device,
                   Device* subDevice);
    void AddFormattedTextFile(XmlObject& target, const std::string& filename);

protected:
    std::string name;
    Device* device = nullptr;
    std::string caption;
    std::string description;
    // Copied with the object and not stored; nothing reads it.
    bool flag = false;

private:
    void Fail(XmlObject& result, const VokError& error) const;
    // "<device>, <diagnosis>" (without the device part when there is no device).
    std::string FailureSubject() const;
    std::string ComponentName() const;
    std::string DeviceName(const Device* given) const;
    std::string DeviceClassName(const Device* given) const;

    // The names the request of the latest Run carried, for findings without device or component.
    std::string requestDevice;
    std::string requestComponent;
};
