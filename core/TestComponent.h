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

    // No devices, no callback, no name.
    TestComponent() = default;
    // Copies every device; a device that cannot be copied or whose name repeats is left out.
    TestComponent(const TestComponent& other);
    TestComponent& operator=(const TestComponent&) = delete;
    // Deletes every device; null entries are skipped.
    ~TestComponent() override;

    // The device set, then the component name; a damaged stream raises the stream's VokError.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    // Set-up after creation or load; nothing here, a component's own may raise VokError.
    virtual void Initialize() {}
    // Clean-up before destruction; nothing here, a component's own must not raise.
    virtual void Uninitialize() {}
    // One command in, its reply out; a VokError becomes an error reply, not an exception.
    virtual std::string ExecuteXMLCommand(const std::string& commandText);
    // The device's result element; an unknown device or a VokError gives a "failed" result.
    virtual std::string RunTest(XmlObject& command);
    // Marks the run canceled; an unknown device gives a result element with "Device not found".
    virtual std::string CancelTest(const XmlObject& command);
    // The device's diagnosis reply; an unknown device or a VokError gives a "failed" one.
    virtual std::string RunDiagnosis(XmlObject& command);
    // Passes the action to the named device; nothing when there is no such device.
    virtual void DeviceAction(XmlObject& command);
    // Nothing here; a component's own learns of the host's run and must not raise.
    virtual void DiagRunBegin(const XmlObject& diagRun) { (void)diagRun; }
    virtual void DiagRunEnd(const XmlObject& diagRun) { (void)diagRun; }
    // Every device class with its tests and parameters; raises VokError when it cannot be built.
    virtual std::string Catalog() = 0;
    // Replaces the devices with the ones found on this machine; what is not found is left out.
    virtual std::string ID() = 0;
    // Appends the identification element of every device of `deviceSet` to `parent`; null entries are skipped.
    virtual void QueryAll(XmlObject& parent, DeviceSet& deviceSet);

    // The host's callback; null removes it, and events then raise instead of being sent.
    void SetCallback(EventCallback newCallback) { callback = newCallback; }
    // Null when none is registered.
    EventCallback GetCallback() const { return callback; }
    // The name events carry; empty until set.
    void SetComponentName(const std::string& name) { componentName = name; }
    std::string GetComponentName() const { return componentName; }
    // True only while a catalog command is being answered.
    bool CatalogInProcess() const { return catalogInProcess; }
    // The owned devices; begin equals end when there are none.
    DeviceSet::iterator BeginDevices() { return devices.begin(); }
    DeviceSet::iterator EndDevices() { return devices.end(); }
    const DeviceSet& GetDevices() const { return devices; }

    // Sends one event and returns the host's reply ("" for a null one); raises "Event callback
    // not registered!" without a callback.
    std::string SendEventNotification(const std::string& xml);
    // Sends a "diagEvent" with this caption and description; raises as SendEventNotification does.
    void WriteEventLog(const std::string& caption, const std::string& description);
    // TARVEXWRITEDIR without one trailing slash when it names an existing path, else ".".
    static std::string GetDiagsWriteDirectory();

    // The device whose name compares equal, or null.
    Device* FindDevice(const std::string& name);
    // Takes ownership; false (and the device is not taken) for null or a name already in use.
    bool AddDevice(Device* device);
    // Deletes every device; nothing when there are none.
    void PurgeDevices();

protected:
    // The reply to one parsed command; an unknown tag raises "Invalid Command".
    std::string DispatchCommand(XmlObject& command, const std::string& componentFile);
    // The error element for `error`, logged as an event when a callback is registered.
    std::string ErrorReply(const class VokError& error, const std::string& componentFile);

    bool catalogInProcess = false;
    DeviceSet devices;
    EventCallback callback = nullptr;
    std::string componentName;
};
