#pragma once
#include <string>

#include "common/Persistent.h"
#include "common/XmlObject.h"
#include "device/DeviceSet.h"

// The host's callback: receives one event as XML text; its reply (allocated with new[]) is
// the component's to release.
using EventCallback = char* (*)(const char*);

// The component core: owns the discovered devices, holds the host's callback and dispatches
// each XML command. The single object lives in pTestComponent.
class TestComponent : public Persistent {
public:
    // Write directory cache; empty until GetDiagsWriteDirectory has run once.
    static std::string diagsWriteDirectory;

    TestComponent() = default;
    TestComponent(const TestComponent& other);
    TestComponent& operator=(const TestComponent&) = delete;
    // Deletes every device.
    ~TestComponent() override;

    // The device set, then the component name.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    virtual void Initialize() {}
    virtual void Uninitialize() {}
    // One command in, its reply out; a VokError becomes an error reply, not an exception.
    virtual std::string ExecuteXMLCommand(const std::string& commandText);
    virtual std::string RunTest(XmlObject& command);
    virtual std::string CancelTest(const XmlObject& command);
    virtual std::string RunDiagnosis(XmlObject& command);
    virtual void DeviceAction(XmlObject& command);
    virtual void DiagRunBegin(const XmlObject& diagRun) { (void)diagRun; }
    virtual void DiagRunEnd(const XmlObject& diagRun) { (void)diagRun; }
    // Every device class with its tests and parameters.
    virtual std::string Catalog() = 0;
    // Replaces the devices with the ones found on this machine.
    virtual std::string ID() = 0;
    // Appends the identification element of every device of `deviceSet` to `parent`.
    virtual void QueryAll(XmlObject& parent, DeviceSet& deviceSet);

    void SetCallback(EventCallback newCallback) { callback = newCallback; }
    EventCallback GetCallback() const { return callback; }
    void SetComponentName(const std::string& name) { componentName = name; }
    std::string GetComponentName() const { return componentName; }
    bool CatalogInProcess() const { return catalogInProcess; }
    DeviceSet::iterator BeginDevices() { return devices.begin(); }
    DeviceSet::iterator EndDevices() { return devices.end(); }
    const DeviceSet& GetDevices() const { return devices; }

    // Sends one event and returns the host's reply; raises "Event callback not registered!" without a callback.
    std::string SendEventNotification(const std::string& xml);
    void WriteEventLog(const std::string& caption, const std::string& description);
    // TARVEXWRITEDIR without one trailing slash when it names an existing path, else ".".
    static std::string GetDiagsWriteDirectory();

    // The device whose name compares equal, or null.
    Device* FindDevice(const std::string& name);
    // Takes ownership; false (and the device is not taken) when the name is already in use.
    bool AddDevice(Device* device);
    void PurgeDevices();

protected:
    std::string DispatchCommand(XmlObject& command, const std::string& componentFile);
    std::string ErrorReply(const class VokError& error, const std::string& componentFile);

    bool catalogInProcess = false;
    DeviceSet devices;
    EventCallback callback = nullptr;
    std::string componentName;
};
