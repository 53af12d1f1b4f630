#include "test/Diagnosis.h"

#include <exception>

#include "common/Persist.h"
#include "common/TickTimer.h"
#include "common/TimeUtils.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/VokWarning.h"
#include "common/xmldef.h"
#include "core/Exports.h"
#include "core/TestComponent.h"
#include "device/Device.h"
#include "test/ForeignException.h"

namespace {

XmlObject TaggedElement(const std::string& tag) {
    XmlObject element;
    element.SetTag(tag);
    return element;
}

// The serialiser writes tags as they are, so an action text becomes a tag only when it is a name.
bool IsElementName(const std::string& text) {
    if (text.empty()) return false;
    // Digits, "-" and "." are accepted only after the first character: "test-2" passes, "2test" is
    // refused at index 0. Letters outside ASCII are refused too.
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!letter && !(i > 0 && later)) return false;
    }
    return true;
}

// Used for failures that carry plain text or nothing; the text goes into the detail, and the error
// is attributed to the front end instead of a device.
VokError InternalError(const std::string& detail) {
    VokError error(internalErrorDescription, detail, "");
    error.CrossReference("frontEnd", "frontEnd");
    return error;
}

}  // namespace

Diagnosis::Diagnosis(const std::string& name, Device* device) : name(name), device(device) {}

// The request's names are left out because they belong to a single run and the next Run sets them
// again.
void Diagnosis::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Persist(stream, dir, name);
    PersistSharedPointer(stream, dir, device);
    Persist(stream, dir, caption);
    Persist(stream, dir, description);
}

XmlObject Diagnosis::Run(XmlObject& request) {
    TickTimer timer;
    XmlObject result = TaggedElement("diagnosisResult");
    requestComponent = request.GetAttributeValue(xmldef::component, "");
    requestDevice = request.GetAttributeValue(xmldef::device, "");
    // The labels are set before the body runs, so a failed result still tells which component,
    // device and diagnosis it belongs to.
    result.SetAttribute(xmldef::component, ComponentName());
    result.SetAttribute(xmldef::device, DeviceName(nullptr));
    result.SetAttribute(xmldef::diagnosis, name);
    try {
        // Raised inside the try so that a missing device takes the same path as a failing body;
        // the handler then has no device to name and uses "frontEnd".
        if (!device) throw VokError("Device not found", "", "");
        DoDiagnosis(request, result);
    } catch (VokError& error) {
        if (device)
            error.CrossReference(device->GetClassName(), name);
        else
            error.CrossReference("frontEnd", "frontEnd");
        Fail(result, error);
    } catch (const char* message) {
        // A null pointer can be thrown as a message; it counts as an empty text, because appending
        // null to a string is undefined.
        Fail(result, InternalError(FailureSubject() + ", " + (message ? message : "")));
    } catch (const std::string& message) {
        Fail(result, InternalError(FailureSubject() + ", " + message));
    } catch (const std::exception& exception) {
        Fail(result, InternalError(FailureSubject() + ", " + exception.what()));
    } catch (...) {
        // A thread being cancelled must be allowed to unwind.
        if (IsForeignException()) throw;
        Fail(result, InternalError(FailureSubject()));
    }
    // Placed after the handlers so that failed runs report their elapsed time as well.
    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
    return result;
}

void Diagnosis::Fail(XmlObject& result, const VokError& error) const {
    // The error is appended, so findings the body added before it failed stay in the result.
    result.AddObject(XmlObject(error.GetXml()));
    result.SetAttribute(xmldef::currentState, xmldef::failed);
}

// For a device "Disk" and a diagnosis "Surface" this gives "Disk, Surface", and Run appends the
// message after another comma.
std::string Diagnosis::FailureSubject() const { return device ? device->GetName() + ", " + name : name; }

std::string Diagnosis::ComponentName() const {
    // The global test component takes precedence; the request's name counts only while there is
    // none.
    return pTestComponent ? pTestComponent->GetComponentName() : requestComponent;
}

std::string Diagnosis::DeviceName(const Device* given) const {
    // A device passed by the caller wins over the diagnosis's own, so a finding can be about
    // another device.
    const Device* examined = given ? given : device;
    return examined ? examined->GetName() : requestDevice;
}

std::string Diagnosis::DeviceClassName(const Device* given) const {
    const Device* examined = given ? given : device;
    return examined ? examined->GetClassName() : std::string("frontEnd");
}

void Diagnosis::AddInfo(XmlObject& target, const std::string& infoCaption, Device* about) {
    XmlObject info = TaggedElement(xmldef::info);
    info.SetAttribute(xmldef::component, ComponentName());
    info.SetAttribute(xmldef::device, DeviceName(about));
    info.SetAttribute(xmldef::caption, infoCaption);
    target.AddObject(info);
}

void Diagnosis::AddWarning(XmlObject& target, const std::string& warningCaption,
                           const std::string& warningDescription) {
    VokWarning warning(Translate(warningCaption), Translate(warningDescription));
    target.AddObject(XmlObject(warning.GetXml()));
}

void Diagnosis::AddError(XmlObject& target, const std::string& errorCaption, const std::string& text, Device* about) {
    VokError error(errorCaption, Translate(text), "");
    // The same choice as in DeviceClassName, repeated so that both halves of the cross reference
    // agree: either a device class with this diagnosis's name, or "frontEnd" twice.
    const Device* examined = about ? about : device;
    // Without any device the finding is placed as every other deviceless error is.
    error.CrossReference(DeviceClassName(about), examined ? name : std::string("frontEnd"));
    target.AddObject(XmlObject(error.GetXml()));
}

void Diagnosis::AddAction(XmlObject& target, const std::string& action, const std::string& actionCaption, Device* about,
                          Device* subDevice) {
    if (!IsElementName(action)) throw VokError("Invalid device action", action, "");
    XmlObject element = TaggedElement(xmldef::deviceAction);
    element.SetAttribute(xmldef::caption, actionCaption);
    element.SetAttribute(xmldef::component, ComponentName());
    element.SetAttribute(xmldef::device, DeviceName(about));
    if (subDevice) element.SetAttribute(xmldef::subDevice, subDevice->GetName());
    element.AddObject(TaggedElement(action));
    target.AddObject(element);
}

void Diagnosis::AddFormattedTextFile(XmlObject& target, const std::string& filename) {
    XmlObject file = TaggedElement(xmldef::formattedTextFile);
    file.SetAttribute(xmldef::filename, filename);
    target.AddObject(file);
}
