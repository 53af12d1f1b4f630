#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "common/Persistent.h"
#include "common/XmlObject.h"
#include "device/DeviceSet.h"
#include "device/Interface.h"
#include "device/InterfaceRole.h"

class Test;
class Diagnosis;
class Property;

// One piece of hardware the component can test. Owns its tests, diagnoses and properties.
class Device : public Persistent {
public:
    // Every text empty; used when a saved device is read back.
    Device();
    // `numbered`: the trailing digits are replaced by the first number free in the component.
    Device(const std::string& name, bool numbered);
    // Deep copy of tests and diagnoses; properties are not copied, className is left empty.
    Device(const Device& other);
    Device& operator=(const Device&) = delete;
    ~Device() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // CopyFromPointer, GetRealClassName and CreateCopy belong to each concrete class.

    // className when set, else "device".
    virtual std::string GetClassName() const;
    // Claim and release the hardware around each identification and each test run.
    virtual void Initialize() {}
    virtual void Uninitialize() {}
    virtual void DeviceAction(XmlObject& command) { (void)command; }
    // Adds the concrete class's attributes, properties and tests to the element.
    virtual void DoID(XmlObject& element, bool catalog) = 0;

    const std::string& GetName() const { return name; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }
    void SetCaption(const std::string& text) { caption = text; }
    void SetDescription(const std::string& text) { description = text; }
    bool IsBusy() const { return busy; }
    void SetBusyFlag(bool flag) { busy = flag; }

    // Exact name match; null when there is none.
    Test* FindTest(const std::string& testName);
    const Test* FindTest(const std::string& testName) const;
    Diagnosis* FindDiagnosis(const std::string& diagnosisName);
    const std::vector<Test*>& GetTests() const { return tests; }
    const std::vector<Diagnosis*>& GetDiagnoses() const { return diagnoses; }
    const std::vector<Interface>& GetInterfaces() const { return interfaces; }
    const std::vector<Property*>& GetProperties() const { return properties; }

    void AddInterface(const std::string& name, const std::string& caption, const std::string& description,
                      const InterfaceRole& role);
    // Takes ownership; null is ignored.
    void AddProperty(Property* property);
    // Takes ownership, replacing (and deleting) an older test of the same name; null is ignored.
    void AddTest(Test* test);
    void AddDiagnosis(Diagnosis* diagnosis);
    void AddTestAndId(Test* test, XmlObject& element);

    // To the component's event log; nothing without a component.
    void WriteEventLog(std::string caption, std::string description);
    // The device element as XML text: IDElement(catalog) written out.
    std::string ID(bool catalog);
    // The device element; an error raised while identifying becomes its child.
    XmlObject IDElement(bool catalog);
    void AddPropertyListToXml(XmlObject& element);
    void AddInterfaceListToXml(XmlObject& element);

    // Runs the test the command names between Initialize and Uninitialize; "Test not found" when unknown.
    std::string RunTest(XmlObject& command);
    // Marks the named test cancelled; "Test not found" when unknown.
    void CancelTest(const XmlObject& command);
    // Runs every diagnosis and folds the results into one "diagnosisResult" element.
    std::string RunDiagnosis(XmlObject& command);

    // Name order, numbers compared by value ("x9" < "x10").
    bool operator<(const Device& other) const;

protected:
    std::string name;
    // Set by a running test that locks the device; read from the host's other threads too.
    std::atomic<bool> busy{false};
    std::string caption;
    std::string description;
    std::string className;
    std::vector<Test*> tests;
    std::vector<Interface> interfaces;
    std::vector<Diagnosis*> diagnoses;
    std::vector<Property*> properties;

private:
    // The steps of ID between Initialize and Uninitialize.
    void Identify(XmlObject& element, bool catalog);
    // Runs one diagnosis with its two events, appends its findings and returns its state.
    std::string RunOneDiagnosis(Diagnosis& diagnosis, XmlObject& command, const std::string& deviceText,
                                XmlObject& result);
    // The "diagUpdate" event of RunDiagnosis; nothing without a component.
    void SendDiagnosisProgress(std::size_t percent);
    // The caption, or the name when there is no caption.
    std::string DisplayName() const;
};
