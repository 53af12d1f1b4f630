/*
 * Builds, names, copies, stores and runs one testable device together with the tests, diagnoses,
 * interfaces and properties hanging from it. Identification starts in IDElement, which writes the
 * fixed attributes and lets the concrete class fill in the rest through DoID; RunTest and
 * RunDiagnosis look up or walk the owned lists and report through the global component.
 * Identification outside a catalog and test runs happen inside an InitializedScope, so Initialize
 * comes first and Uninitialize follows even after an error. Owned lists hold raw pointers that the
 * destructor deletes, hence the care taken over duplicates when something is added.
 */
#include "device/Device.h"

#include <algorithm>
#include <utility>

#include "common/Debug.h"
#include "common/Persist.h"
#include "common/StringUtils.h"
#include "common/TickTimer.h"
#include "common/TimeUtils.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/xmldef.h"
#include "core/Exports.h"
#include "core/TestComponent.h"
#include "device/Property.h"
#include "test/Diagnosis.h"
#include "test/Test.h"

namespace {

// "card12" -> "card"; a name without a trailing number, or made only of digits, stays as it is.
std::string WithoutTrailingNumber(const std::string& name) {
    // Only digits at the very end are cut: for "x9y12" the last non-digit is at index 2, which
    // leaves "x9y".
    std::string::size_type last = name.find_last_not_of("0123456789");
    if (last == std::string::npos) return name;
    return name.substr(0, last + 1);
}

// The base name followed by the first number no device of the component uses yet.
std::string FirstFreeName(const std::string& base) {
    // Counting starts at 0 and fills gaps: with "card0" and "card2" listed, the result is "card1".
    // The name is not reserved, so a second device built before the first one is added gets the
    // same name, and AddDevice then refuses it. The caller must have checked that pTestComponent
    // is not null.
    for (unsigned long counter = 0;; ++counter) {
        std::string candidate = base + std::to_string(counter);
        if (!pTestComponent->FindDevice(candidate)) return candidate;
    }
}

template <class T>
void DeleteAll(std::vector<T*>& list) {
    for (T* element : list) delete element;
    list.clear();
}

// Copies made by each element's CreateCopy; an element whose copy is not of its kind is left out.
template <class T>
std::vector<T*> CopiesOf(const std::vector<T*>& list) {
    std::vector<T*> copies;
    for (const T* element : list) {
        // Null entries are dropped, so the copy can be shorter than the source but holds no null
        // pointer.
        if (!element) continue;
        Persistent* copy = element->CreateCopy();
        if (T* typed = dynamic_cast<T*>(copy))
            copies.push_back(typed);
        else
            delete copy;
    }
    return copies;
}

// Removes (and deletes) the first other entry of the same name; true when `added` is already listed.
template <class T>
bool ReplaceSameNamed(std::vector<T*>& list, T* added) {
    // This identity check must come before the name search, which would otherwise find the object
    // itself and delete it. On false the caller still has to append the new object, so a
    // replacement moves to the end of the list.
    if (std::find(list.begin(), list.end(), added) != list.end()) return true;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!*it || (*it)->GetName() != added->GetName()) continue;
        delete *it;
        list.erase(it);
        // The erase has invalidated the iterator, so the loop must stop here.
        break;
    }
    return false;
}

const char* RoleText(InterfaceRole role) {
    switch (role) {
        case parentRole: return xmldef::parent;
        case childRole: return xmldef::child;
        case siblingRole: return xmldef::sibling;
    }
    // Reached for a role value outside the three, which a loaded interface can carry; the caller
    // then leaves the attribute out.
    return nullptr;
}

// Uninitialize for every Initialize that succeeded: the normal path calls Release and lets its
// errors through; an error on the way leaves it to the destructor, so the hardware a device
// class claims is given back even when the step in between fails.
class InitializedScope {
public:
    // When Initialize raises, the object was never constructed and its destructor does not run, so
    // a failed claim gets no Uninitialize.
    explicit InitializedScope(Device& device) : device(&device) { device.Initialize(); }
    ~InitializedScope() {
        if (!device) return;
        try {
            // The destructor may be running while another error unwinds the stack; a second
            // exception leaving it would end the process.
            device->Uninitialize();
        } catch (...) {}
    }
    InitializedScope(const InitializedScope&) = delete;
    InitializedScope& operator=(const InitializedScope&) = delete;

    void Release() {
        Device* owner = device;
        // Cleared before the call, so that an Uninitialize that raises is not called again by the
        // destructor.
        device = nullptr;
        owner->Uninitialize();
    }

private:
    Device* device;
};

// A translated "...%s..." is used only when it still takes exactly the one text it is given.
std::string FormatWithText(const std::string& untranslated, const std::string& text) {
    std::string format = Translate(untranslated);
    int conversions = 0;
    // Stepping by two skips the character after each percent sign, so "%%" counts as literal text.
    // Anything else, such as "%d", "%5s" or a lone "%" at the end, pushes the count to at least 2,
    // from where it can no longer come back to 1. "%d %s" ends at 3 and is rejected.
    for (std::string::size_type at = format.find('%'); at != std::string::npos; at = format.find('%', at + 2)) {
        char next = at + 1 < format.size() ? format[at + 1] : '\0';
        if (next == 's')
            ++conversions;
        else if (next != '%')
            conversions = 2;
    }
    // The untranslated text is used without a check, so callers must pass one with a single "%s".
    if (conversions != 1) format = untranslated;
    return strprintf(format.c_str(), text.c_str());
}

}  // namespace

Device::Device() = default;

Device::Device(const std::string& deviceName, bool numbered)
    : name(deviceName), caption("Device"), description("Device") {
    if (!numbered) return;
    name = WithoutTrailingNumber(deviceName);
    // While a catalog is answered, or without a component, the bare base name stays: "card12"
    // becomes "card". Otherwise it becomes "card0" or the next free number.
    if (pTestComponent && !pTestComponent->CatalogInProcess()) name = FirstFreeName(name);
    if (name != deviceName) dbgprintf("Device name changed from %s to %s\n", deviceName.c_str(), name.c_str());
}

Device::Device(const Device& other)
    : Persistent(other),
      name(other.name),
      busy(other.busy.load()),
      caption(other.caption),
      description(other.description),
      tests(CopiesOf(other.tests)),
      interfaces(other.interfaces),
      diagnoses(CopiesOf(other.diagnoses)) {
    // A copied diagnosis examines the copy, not the device it was copied from.
    for (Diagnosis* diagnosis : diagnoses)
        if (diagnosis->GetDevice() == &other) diagnosis->SetDevice(this);
}

Device::~Device() {
    DeleteAll(tests);
    DeleteAll(diagnoses);
    DeleteAll(properties);
}

// The order of these calls is the stored layout, for reading and writing alike, so moving or
// inserting one makes existing data unreadable. Properties and className are not stored.
void Device::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Persist(stream, dir, name);
    bool busyFlag = busy;
    Persist(stream, dir, busyFlag);
    // Assigned on reading only; storing the local back after a write could undo a change made by
    // another thread in between.
    if (dir == readDirection) busy = busyFlag;
    Persist(stream, dir, caption);
    Persist(stream, dir, description);
    PersistOwnedPointers(stream, dir, tests);
    PersistObjects(stream, dir, interfaces);
    PersistOwnedPointers(stream, dir, diagnoses);
}

std::string Device::GetClassName() const { return className.empty() ? std::string(xmldef::device) : className; }

// DeviceSet sorts by this, so a device's name must not change while it is in a set, or lookups can
// miss it.
bool Device::operator<(const Device& other) const { return strnumcmp(name, other.name) < 0; }

Test* Device::FindTest(const std::string& testName) {
    return const_cast<Test*>(static_cast<const Device*>(this)->FindTest(testName));
}

const Test* Device::FindTest(const std::string& testName) const {
    for (const Test* test : tests)
        if (test && test->GetName() == testName) return test;
    return nullptr;
}

Diagnosis* Device::FindDiagnosis(const std::string& diagnosisName) {
    for (Diagnosis* diagnosis : diagnoses)
        if (diagnosis && diagnosis->GetName() == diagnosisName) return diagnosis;
    return nullptr;
}

void Device::AddInterface(const std::string& interfaceName, const std::string& interfaceCaption,
                          const std::string& interfaceDescription, const InterfaceRole& role) {
    interfaces.emplace_back(interfaceName, interfaceCaption, interfaceDescription, role);
}

void Device::AddProperty(Property* property) {
    if (property) properties.push_back(property);
}

void Device::AddTest(Test* test) {
    if (!test) return;
    // Listing the same object twice would delete it twice.
    if (ReplaceSameNamed(tests, test)) return;
    // Runs once for each newly listed test; adding a listed object again returns earlier and
    // leaves its parameters alone.
    test->SetParameters();
    tests.push_back(test);
}

void Device::AddDiagnosis(Diagnosis* diagnosis) {
    if (!diagnosis || ReplaceSameNamed(diagnoses, diagnosis)) return;
    diagnoses.push_back(diagnosis);
}

void Device::AddTestAndId(Test* test, XmlObject& element) {
    if (!test) return;
    // Listing comes first, so SetParameters has already run when the element is built.
    AddTest(test);
    element.AddObject(test->GetXmlElement());
}

void Device::WriteEventLog(std::string eventCaption, std::string eventDescription) {
    if (pTestComponent) pTestComponent->WriteEventLog(eventCaption, eventDescription);
}

std::string Device::ID(bool catalog) { return IDElement(catalog).GetXmlString(); }

XmlObject Device::IDElement(bool catalog) {
    XmlObject element;
    element.SetTag(xmldef::device);
    element.SetAttribute(xmldef::name, name);
    element.SetAttribute(xmldef::class_x, GetClassName());
    element.SetAttribute(xmldef::caption, caption);
    element.SetAttribute(xmldef::description, description);
    try {
        if (catalog) {
            // A catalog describes the class without claiming hardware, so Initialize is not
            // called.
            Identify(element, catalog);
        } else {
            InitializedScope claimed(*this);
            Identify(element, catalog);
            // Released inside the try block, so a VokError from Uninitialize also ends up in the
            // element. Whatever was added before an error stays there, and exceptions of other
            // types pass on to the caller.
            claimed.Release();
        }
    } catch (VokError& error) {
        error.CrossReference(GetClassName(), "ID");
        element.AddObject(XmlObject(error.GetXml()));
    }
    return element;
}

void Device::Identify(XmlObject& element, bool catalog) {
    // DoID has to run first: it may add the properties, interfaces and diagnoses that the
    // following lines write out or count.
    DoID(element, catalog);
    AddPropertyListToXml(element);
    AddInterfaceListToXml(element);
    std::string eventText = caption.empty() ? name : caption;
    // The description is appended only when it adds something: "Sound card" with "Codec" gives
    // "Sound card - Codec", while "Device" with "Device" stays "Device".
    if (!description.empty() && eventText.find(description) == std::string::npos) eventText += " - " + description;
    element.SetAttribute(xmldef::diagnosable, diagnoses.empty() ? "0" : "1");
    WriteEventLog(Translate("Device Discovered"), eventText);
}

void Device::AddPropertyListToXml(XmlObject& element) {
    for (const Property* property : properties)
        if (property) element.AddProperty(property->GetName(), property->GetCaption(), property->GetValue(), 0);
}

void Device::AddInterfaceListToXml(XmlObject& element) {
    for (const Interface& relation : interfaces) {
        XmlObject child;
        child.SetTag(xmldef::interface_x);
        child.SetAttribute(xmldef::name, relation.GetName());
        child.SetAttribute(xmldef::caption, relation.GetCaption());
        child.SetAttribute(xmldef::description, relation.GetDescription());
        if (const char* role = RoleText(relation.GetRole())) child.SetAttribute(xmldef::role, role);
        element.AddObject(std::move(child));
    }
}

std::string Device::RunTest(XmlObject& command) {
    std::string testName = command.GetAttributeValue(xmldef::test, "");
    Test* test = FindTest(testName);
    // An unknown name is turned down before Initialize, so the hardware is not touched for it.
    if (!test) {
        VokError error("Test not found", testName, "");
        error.CrossReference("frontEnd", "frontEnd");
        throw error;
    }
    std::string testText = test->GetCaption().empty() ? test->GetName() : test->GetCaption();
    std::string runText = DisplayName() + " - " + testText;
    WriteEventLog(Translate("Test Started"), runText);

    InitializedScope claimed(*this);
    std::string resultText = test->Run(command);
    // Released before the result is reported; if Uninitialize raises, the caller gets that error
    // instead of the result, and no closing event is sent.
    claimed.Release();

    // Parsed only for the event's state and content; the caller receives the test's text
    // unchanged.
    XmlObject result(resultText);
    std::string state = result.GetAttributeValue(xmldef::currentState, "");
    WriteEventLog(Translate("Test") + " " + Translate(state), runText + ";" + result.GetContent());
    return resultText;
}

void Device::CancelTest(const XmlObject& command) {
    std::string testName = command.GetAttributeValue(xmldef::test, "");
    Test* test = FindTest(testName);
    if (!test) throw VokError("Test not found", testName, "");
    test->Cancel();
}

std::string Device::RunDiagnosis(XmlObject& command) {
    std::string deviceText = DisplayName();
    XmlObject result;
    result.SetTag(xmldef::diagnosisResult);
    result.SetAttribute(xmldef::device, name);
    result.SetAttribute(xmldef::caption, FormatWithText("Device Diagnosis for %s", deviceText));
    TickTimer timer;
    bool allPassed = true;
    bool anyUnavailable = false;
    // With three entries the progress events carry 33, 66 and 100. A null entry sends none but
    // still counts in the total, and an empty list skips the loop, so nothing is divided by zero.
    for (std::size_t i = 0; i < diagnoses.size(); ++i) {
        if (!diagnoses[i]) continue;
        std::string state = RunOneDiagnosis(*diagnoses[i], command, deviceText, result);
        // A missing or unfamiliar state counts as a failure too.
        if (state != xmldef::passed) allPassed = false;
        if (state == xmldef::unavailable) anyUnavailable = true;
        SendDiagnosisProgress((i * 100 + 100) / diagnoses.size());
    }
    // Unavailable outranks failed: one unavailable and one failed diagnosis give "unavailable". A
    // device without diagnoses reports "passed".
    if (anyUnavailable)
        result.SetAttribute(xmldef::currentState, xmldef::unavailable);
    else
        result.SetAttribute(xmldef::currentState, allPassed ? xmldef::passed : xmldef::failed);
    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
    return result.GetXmlString();
}

std::string Device::RunOneDiagnosis(Diagnosis& diagnosis, XmlObject& command, const std::string& deviceText,
                                    XmlObject& result) {
    std::string diagnosisText = diagnosis.GetCaption().empty() ? diagnosis.GetName() : diagnosis.GetCaption();
    std::string runText = deviceText + " - " + diagnosisText;
    WriteEventLog(Translate("Diagnosis Started"), runText);
    XmlObject found = diagnosis.Run(command);
    // Only the children are carried over, so the findings of all diagnoses sit side by side in one
    // result; the state travels separately as the return value. An error from Run goes through
    // RunDiagnosis to its caller, and the results gathered so far are lost.
    for (const XmlObject& child : found.GetObjects()) result.AddObject(child);
    WriteEventLog(Translate("Diagnosis Finished"), runText);
    return found.GetAttributeValue(xmldef::currentState, "");
}

void Device::SendDiagnosisProgress(std::size_t percent) {
    if (!pTestComponent) return;
    XmlObject update;
    update.SetTag(xmldef::diagUpdate);
    update.SetAttribute(xmldef::device, name);
    update.SetAttribute(xmldef::percentComplete, static_cast<unsigned long>(percent));
    pTestComponent->SendEventNotification(update.GetXmlString());
}

std::string Device::DisplayName() const { return caption.empty() ? name : caption; }
