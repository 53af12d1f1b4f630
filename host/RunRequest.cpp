#include "host/RunRequest.h"

#include "common/xmldef.h"
#include "host/UsageError.h"

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

std::vector<std::string> OptionNames(const XmlObject& parameter) {
    std::vector<std::string> names;
    for (const XmlObject& item : parameter.FindObjects(xmldef::textItem))
        names.push_back(item.GetAttributeValue(xmldef::name, ""));
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names)
        if (each == name) return true;
    return false;
}

}  // namespace

RunRequest::RunRequest(const Identification& identification, const std::string& component,
                       const std::vector<std::string>& arguments, std::optional<int> retries) {
    const XmlObject& device = identification.RequireDevice(arguments.at(0));
    const XmlObject& test = FindTest(device, arguments.at(1));
    subject = {component, arguments[0], device.GetAttributeValue(xmldef::caption, ""), arguments[1],
               test.GetAttributeValue(xmldef::caption, "")};
    for (const XmlObject& parameter : test.FindObjects(xmldef::parameter))
        defaults[parameter.GetAttributeValue(xmldef::name, "")] = parameter.GetAttributeValue(xmldef::defaultValue, "");
    for (std::size_t i = 2; i < arguments.size(); ++i) AddAssignment(test, arguments[i]);
    if (!retries) return;
    for (const auto& assignment : assignments)
        if (assignment.first == xmldef::retries) throw UsageError("retries given twice (--retries and retries=)");
    assignments.emplace_back(xmldef::retries, std::to_string(*retries));
}

const XmlObject& RunRequest::FindTest(const XmlObject& device, const std::string& name) const {
    if (const XmlObject* test = Identification::FindTest(device, name)) return *test;
    std::string deviceName = device.GetAttributeValue(xmldef::name, "");
    throw UsageError("unknown test '" + name + "' for " + deviceName + " (its tests: " +
                     Joined(Identification::ChildNames(device, xmldef::test)) + ")");
}

void RunRequest::AddAssignment(const XmlObject& test, const std::string& text) {
    std::string::size_type equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("bad parameter assignment '" + text + "' (expected NAME=VALUE)");
    std::string name = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    const XmlObject* parameter = Identification::FindParameter(test, name);
    if (!parameter)
        throw UsageError("unknown parameter '" + name + "' for " + subject.test + " (its parameters: " +
                         Joined(Identification::ChildNames(test, xmldef::parameter)) + ")");
    for (const auto& assignment : assignments)
        if (assignment.first == name) throw UsageError("parameter " + name + " given twice");
    CheckValue(*parameter, name, value);
    assignments.emplace_back(name, value);
}

// An empty value is the component's way of asking for the default, so it always passes.
void RunRequest::CheckValue(const XmlObject& parameter, const std::string& name, const std::string& value) {
    if (value.empty()) return;
    std::string type = parameter.GetAttributeValue(xmldef::type, "");
    if (type == xmldef::bool_x && value != "0" && value != "1")
        throw UsageError("parameter " + name + " takes 0 or 1, not '" + value + "'");
    std::vector<std::string> options = OptionNames(parameter);
    if (type == xmldef::enum_x && !Contains(options, value))
        throw UsageError("parameter " + name + " takes one of " + Joined(options) + ", not '" + value + "'");
}

XmlObject RunRequest::Command(int loop) const {
    XmlObject command;
    command.SetTag(xmldef::runTest);
    command.SetAttribute(xmldef::device, subject.device);
    command.SetAttribute(xmldef::test, subject.test);
    command.SetAttribute(xmldef::component, subject.component);
    command.SetAttribute(xmldef::loop, loop);
    for (const auto& [name, value] : assignments) command.SetAttribute(name, value);
    return command;
}

std::string RunRequest::CancelCommand() const {
    XmlObject command;
    command.SetTag(xmldef::cancelTest);
    command.SetAttribute(xmldef::device, subject.device);
    command.SetAttribute(xmldef::test, subject.test);
    command.SetAttribute(xmldef::component, subject.component);
    return command.GetXmlString();
}

std::map<std::string, std::string> RunRequest::EffectiveParameters() const {
    std::map<std::string, std::string> values = defaults;
    // An empty value asks the component for the default.
    for (const auto& [name, value] : assignments)
        if (!value.empty()) values[name] = value;
    return values;
}
