/*
 * Turns XML command text into XML replies for a set of devices that the component owns.
 * ExecuteXMLCommand parses the text, DispatchCommand picks a handler by tag, and the device
 * handlers look their target up by name before passing the command on. Failures travel as
 * VokError: test and diagnosis handlers shape their own failed replies, and what escapes a handler
 * ends in ErrorReply. Events go out to the host through the registered callback, which must be set
 * before a catalog or id command can succeed.
 */
#include "core/TestComponent.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "common/Persist.h"
#include "common/StringUtils.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/xmldef.h"
#include "core/Exports.h"
#include "core/FileUtils.h"
#include "core/Version.h"
#include "device/Device.h"
#include "device/SearchDevice.h"
#include "test/Test.h"

std::string TestComponent::diagsWriteDirectory;

namespace {

// Clears the catalog flag however the catalog ends.
class CatalogScope {
public:
    // Keeps a reference, so the flag must outlive the scope; the end sets it to false whatever it
    // was before.
    explicit CatalogScope(bool& flag) : flag(flag) { flag = true; }
    ~CatalogScope() { flag = false; }

private:
    bool& flag;
};

XmlObject ParseCommand(const std::string& text) {
    try {
        return XmlObject(text);
    } catch (const VokError& error) {
        // Every parse error gets the same description here, with the parser's second text kept as
        // the detail.
        throw VokError("Invalid Command", error.GetText2(), "");
    }
}

bool TagIs(const XmlObject& command, const std::string& tag) { return compare_nocase(command.GetTag(), tag) == 0; }

}  // namespace

// Copies the devices themselves, since each component deletes its own. Null entries are skipped,
// and a copy the new set rejects as a duplicate is deleted at once because nothing else would own
// it.
TestComponent::TestComponent(const TestComponent& other)
    : Persistent(other),
      catalogInProcess(other.catalogInProcess),
      callback(other.callback),
      componentName(other.componentName) {
    for (const Device* device : other.devices) {
        if (!device) continue;
        Device* copy = dynamic_cast<Device*>(device->CreateCopy());
        if (copy && !devices.insert(copy).second) delete copy;
    }
}

TestComponent::~TestComponent() { PurgeDevices(); }

// One routine serves both directions, so the order here is the layout of the saved data: devices
// first, then the name. The callback is not part of it, and a loaded component needs it registered
// again.
void TestComponent::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    PersistOwnedPointers(stream, dir, devices);
    Persist(stream, dir, componentName);
}

std::string TestComponent::ExecuteXMLCommand(const std::string& commandText) {
    // Declared outside the try so that the handler can still use it; it stays empty when the text
    // does not parse.
    std::string componentFile;
    try {
        XmlObject command = ParseCommand(commandText);
        componentFile = command.GetAttributeValue(xmldef::component, "");
        return DispatchCommand(command, componentFile);
    } catch (const VokError& error) {
        // Only VokError is answered here; other exceptions pass to the caller, where the exported
        // function turns them into an internal error reply.
        return ErrorReply(error, componentFile);
    }
}

std::string TestComponent::DispatchCommand(XmlObject& command, const std::string& componentFile) {
    if (TagIs(command, xmldef::catalog)) {
        CatalogScope scope(catalogInProcess);
        // Throws when no callback is registered, so the command then ends in an error reply before
        // any catalog is built. The scope still clears the flag on that path.
        WriteEventLog(Translate("Building Catalog"), "");
        return Catalog();
    }
    if (TagIs(command, xmldef::id)) {
        WriteEventLog(Translate("Device Discovery Started"), "");
        return ID();
    }
    if (TagIs(command, xmldef::runTest)) {
        std::string reply = RunTest(command);
        // Searches the whole reply text, case-sensitively, so the word counts wherever it occurs.
        // RunTest turns a VokError into a reply, and this is how such a failure still reaches the
        // marker.
        if (reply.find("failed") != std::string::npos) CreateTestComponentFailureLogFile(componentFile);
        return reply;
    }
    if (TagIs(command, xmldef::cancelTest)) return CancelTest(command);
    if (TagIs(command, xmldef::runDiagnosis)) return RunDiagnosis(command);
    if (TagIs(command, xmldef::deviceAction)) {
        DeviceAction(command);
        return "";
    }
    if (TagIs(command, xmldef::getDiagVersion)) return diagVersionReply;
    if (TagIs(command, xmldef::diagRunBegin) || TagIs(command, xmldef::diagRunEnd)) {
        // A begin or end command without this inner element is accepted and answered with an empty
        // reply, not an error.
        const XmlObject* diagRun = command.FindFirstMatch(xmldef::diagRun, "");
        if (diagRun && TagIs(command, xmldef::diagRunBegin))
            DiagRunBegin(*diagRun);
        else if (diagRun)
            DiagRunEnd(*diagRun);
        return "";
    }
    throw VokError("Invalid Command", command.GetTag(), "");
}

std::string TestComponent::ErrorReply(const VokError& error, const std::string& componentFile) {
    // The error is turned into XML and parsed back so that its code, key and content can be read
    // separately for the event text.
    XmlObject element(error.GetXml());
    std::string description = element.GetAttributeValue(xmldef::errorCode, "") + " - " +
                              element.GetAttributeValue(xmldef::key, "") + ";" + element.GetContent();
    // Without a callback the event would only raise a second error inside this handler.
    if (callback) {
        try {
            WriteEventLog(Translate("Error"), description);
        } catch (const VokError&) {}
    }
    CreateTestComponentFailureLogFile(componentFile);
    return element.GetXmlString();
}

std::string TestComponent::SendEventNotification(const std::string& xml) {
    // Copied once, so the pointer tested is the pointer called.
    EventCallback target = callback;
    if (!target) throw VokError("Event callback not registered!", "", "");
    char* reply = target(xml.c_str());
    if (!reply) return "";
    std::string answer(reply);
    // The host hands its reply over and must have allocated it with new[]; a null reply counts as
    // an empty answer.
    delete[] reply;
    return answer;
}

void TestComponent::WriteEventLog(const std::string& caption, const std::string& description) {
    XmlObject event;
    event.SetTag(xmldef::diagEvent);
    event.SetAttribute(xmldef::component, componentName);
    event.SetAttribute(xmldef::caption, caption);
    event.SetAttribute(xmldef::description, description);
    SendEventNotification(event.GetXmlString());
}

// The first call settles the directory for the whole process, and later changes to the environment
// have no effect. The mutex keeps two threads from settling it at once. An unset, empty or
// unopenable value gives "."; "/tmp/out/" is kept as "/tmp/out".
std::string TestComponent::GetDiagsWriteDirectory() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (!diagsWriteDirectory.empty()) return diagsWriteDirectory;
    std::string directory;
    const char* value = std::getenv("TARVEXWRITEDIR");
    if (value && *value) {
        directory = value;
        if (directory.back() == '/') directory.pop_back();
        if (!FileExists(directory)) directory.clear();
    }
    diagsWriteDirectory = directory.empty() ? "." : directory;
    return diagsWriteDirectory;
}

// Request handlers

namespace {

struct RequestNames {
    std::string device;
    std::string test;
};

RequestNames ReadNames(const XmlObject& command) {
    return {command.GetAttributeValue(xmldef::device, ""), command.GetAttributeValue(xmldef::test, "")};
}

// What a failed request's reply looks like: its tag and type, which of the request's names it
// repeats (in this order), and whether it says "failed".
struct FailedReplyShape {
    const char* tag;
    const char* type;
    std::vector<const char*> names;
    bool stated;
};

const FailedReplyShape failedTest{xmldef::testResult, nullptr, {xmldef::device, xmldef::test, xmldef::component}, true};
const FailedReplyShape failedCancel{
    xmldef::testResult, nullptr, {xmldef::device, xmldef::test, xmldef::component}, false};
const FailedReplyShape failedDiagnosis{
    xmldef::diagOutput, xmldef::diagnosisResult, {xmldef::component, xmldef::device}, true};

// The reply to a request that did not reach its device: the request's names and the error.
std::string FailedReply(const FailedReplyShape& shape, const XmlObject& command, const VokError& error) {
    XmlObject reply;
    reply.SetTag(shape.tag);
    if (shape.type) reply.SetAttribute(xmldef::type, shape.type);
    // A name the request lacked is still repeated, as an empty attribute.
    for (const char* name : shape.names) reply.SetAttribute(name, command.GetAttributeValue(name, ""));
    if (shape.stated) reply.SetAttribute(xmldef::currentState, xmldef::failed);
    reply.AddObject(XmlObject(error.GetXml()));
    return reply.GetXmlString();
}

VokError DeviceNotFound(const std::string& deviceName) {
    VokError error("Device not found", deviceName, "");
    error.CrossReference("frontEnd", "frontEnd");
    return error;
}

}  // namespace

// A missing device and a VokError raised by the device's own run take the same path into a failed
// reply, so neither reaches ErrorReply.
std::string TestComponent::RunTest(XmlObject& command) {
    RequestNames names = ReadNames(command);
    try {
        Device* device = FindDevice(names.device);
        if (!device) throw DeviceNotFound(names.device);
        return device->RunTest(command);
    } catch (const VokError& error) {
        return FailedReply(failedTest, command, error);
    }
}

std::string TestComponent::CancelTest(const XmlObject& command) {
    RequestNames names = ReadNames(command);
    Device* device = FindDevice(names.device);
    // Returned directly instead of thrown. A VokError from the device's CancelTest is not caught
    // here and goes to ErrorReply.
    if (!device) return FailedReply(failedCancel, command, VokError("Device not found", names.device, ""));
    XmlObject reply;
    reply.SetTag(xmldef::diagOutput);
    device->CancelTest(command);
    // Loop and record number are read after the cancel and added only if the device knows the
    // test; the reply reports success either way.
    if (const Test* test = device->FindTest(names.test)) {
        reply.SetAttribute(xmldef::loop, test->GetLoop());
        reply.SetAttribute(xmldef::recordNum, test->GetRecordNum());
    }
    reply.SetAttribute(xmldef::type, xmldef::cancelTest);
    reply.SetAttribute(xmldef::status, Translate("Success"));
    return reply.GetXmlString();
}

std::string TestComponent::RunDiagnosis(XmlObject& command) {
    RequestNames names = ReadNames(command);
    try {
        Device* device = FindDevice(names.device);
        if (!device) throw DeviceNotFound(names.device);
        return device->RunDiagnosis(command);
    } catch (const VokError& error) {
        return FailedReply(failedDiagnosis, command, error);
    }
}

void TestComponent::DeviceAction(XmlObject& command) {
    // An unknown device is ignored without an error, and the host gets the same empty reply as for
    // a known one.
    if (Device* device = FindDevice(command.GetAttributeValue(xmldef::device, ""))) device->DeviceAction(command);
}

Device* TestComponent::FindDevice(const std::string& name) {
    SearchDevice probe(name);
    auto found = devices.find(&probe);
    return found == devices.end() ? nullptr : *found;
}

// True means the set now owns the device and will delete it. On false, for null or a device equal
// to one already held, ownership stays with the caller.
bool TestComponent::AddDevice(Device* device) { return device && devices.insert(device).second; }

// The set is emptied before the first delete, so a lookup made while devices are being destroyed
// finds none of them.
void TestComponent::PurgeDevices() {
    DeviceSet doomed;
    doomed.swap(devices);
    for (Device* device : doomed) delete device;
}

void TestComponent::QueryAll(XmlObject& parent, DeviceSet& deviceSet) {
    for (Device* device : deviceSet)
        if (device) parent.AddObject(XmlObject(device->ID(false)));
}
