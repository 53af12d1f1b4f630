/*
 * Checks the operator's words against the identification's XML and turns them into the commands
 * that start and cancel a test. The constructor does all the checking and raises on the first
 * problem, so a request that exists has passed it. It leaves three fields behind: the subject, the
 * assignments to send and the defaults. The other public methods only read these, so each run of a
 * loop and a cancel in the middle of one work from the same values.
 */
#include "host/RunRequest.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

#include "common/xmldef.h"
#include "host/UnsentParameters.h"
#include "host/UsageError.h"

namespace {

// An empty list reads "none", so that the error messages built from it still make sense.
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
    // With fewer than two arguments at() raises std::out_of_range, which is why plain indexing
    // will do further down.
    const XmlObject& device = identification.RequireDevice(arguments.at(0));
    const XmlObject& test = FindTest(device, arguments.at(1));
    // Set before the assignments are read, because AddAssignment names the test in its errors and
    // the defaults depend on it.
    subject = {component, arguments[0], device.GetAttributeValue(xmldef::caption, ""), arguments[1],
               test.GetAttributeValue(xmldef::caption, "")};
    for (const XmlObject& parameter : test.FindObjects(xmldef::parameter)) {
        std::string name = parameter.GetAttributeValue(xmldef::name, "");
        // A value from UsedWhenNotSent wins over the catalog's default. Each parameter gets an
        // entry, even an empty one, as UnsentParameters takes the test's parameter names from this
        // map.
        defaults[name] =
            UsedWhenNotSent(subject.test, name).value_or(parameter.GetAttributeValue(xmldef::defaultValue, ""));
    }
    for (std::size_t i = 2; i < arguments.size(); ++i) AddAssignment(test, arguments[i]);
    if (!retries) return;
    for (const auto& assignment : assignments)
        if (assignment.first == xmldef::retries) throw UsageError("retries given twice (--retries and retries=)");
    assignments.emplace_back(xmldef::retries, std::to_string(*retries));
}

const XmlObject& RunRequest::FindTest(const XmlObject& device, const std::string& name) const {
    if (const XmlObject* test = Identification::FindTest(device, name)) return *test;
    std::string deviceName = device.GetAttributeValue(xmldef::name, "");
    throw UsageError("unknown test '" + name + "' for " + deviceName +
                     " (its tests: " + Joined(Identification::ChildNames(device, xmldef::test)) + ")");
}

// The first "=" divides the text: "a=b=c" gives the name "a" and the value "b=c", and "a=" gives
// an empty value.
void RunRequest::AddAssignment(const XmlObject& test, const std::string& text) {
    std::string::size_type equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("bad parameter assignment '" + text + "' (expected NAME=VALUE)");
    std::string name = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    const XmlObject* parameter = Identification::FindParameter(test, name);
    if (!parameter)
        throw UsageError("unknown parameter '" + name + "' for " + subject.test +
                         " (its parameters: " + Joined(Identification::ChildNames(test, xmldef::parameter)) + ")");
    // Even an empty earlier value counts as given. Without this check EffectiveParameters would
    // silently keep the last of the two.
    for (const auto& assignment : assignments)
        if (assignment.first == name) throw UsageError("parameter " + name + " given twice");
    CheckValue(*parameter, name, value);
    assignments.emplace_back(name, value);
}

// An empty value is the component's way of asking for the default, so it always passes.
void RunRequest::CheckValue(const XmlObject& parameter, const std::string& name, const std::string& value) {
    if (value.empty()) return;
    std::string type = parameter.GetAttributeValue(xmldef::type, "");
    // Only booleans, enumerations and integers are checked; a value of another type goes to the
    // component as typed.
    if (type == xmldef::bool_x && value != "0" && value != "1")
        throw UsageError("parameter " + name + " takes 0 or 1, not '" + value + "'");
    std::vector<std::string> options = OptionNames(parameter);
    if (type == xmldef::enum_x && !Contains(options, value))
        throw UsageError("parameter " + name + " takes one of " + Joined(options) + ", not '" + value + "'");
    if (type == xmldef::int_x) CheckInteger(parameter, name, value);
}

// The component reads an integer as an expression (numbers, MIN, MAX, + - * / and
// parentheses) and learns only then that it is out of range, as a hardware failure that does
// not name the parameter. What the host can tell without evaluating: each word of the text is
// one the component reads as a number, and a plain number lies in the catalog's range.
void RunRequest::CheckInteger(const XmlObject& parameter, const std::string& name, const std::string& value) {
    static const std::regex word(R"(\d+[KMG]?|0x[0-9A-Fa-f]+|MAX|MIN)");
    static const std::regex plainNumber(R"(-?\d+)");
    // A missing bound counts as 0. With min 1 and max 10 the range reads "1 to 10"; with min 1 and
    // no max it reads "1 up".
    long long minimum = std::atoll(parameter.GetAttributeValue(xmldef::min, "0").c_str());
    long long maximum = std::atoll(parameter.GetAttributeValue(xmldef::max, "0").c_str());
    // Without a maximum above the minimum there is no upper limit.
    std::string range = maximum > minimum ? std::to_string(minimum) + " to " + std::to_string(maximum)
                                          : std::to_string(minimum) + " up";
    // Blanks are dropped for the check alone, so "1 0" is judged as 10 while the assignment keeps
    // the operator's own text.
    std::string text;
    for (char c : value)
        if (c != ' ') text += c;
    // Operators become blanks to split the words: "MAX-10" gives "MAX" and "10", which both match,
    // while "MAX10" stays one word and is refused. The order of operators is not looked at, so
    // "1+*2" gets through to the component.
    std::string words = text;
    for (char& c : words)
        if (std::strchr("+-*/()", c)) c = ' ';
    std::istringstream each(words);
    for (std::string token; each >> token;)
        if (!std::regex_match(token, word))
            throw UsageError("parameter " + name + " takes a whole number from " + range +
                             " (or an expression of numbers, MIN and MAX), not '" + value + "'");
    // "10K", "0x10" and "MAX-10" stop here, as their values are not worked out on this side; "-5"
    // goes on to the range check.
    if (!std::regex_match(text, plainNumber)) return;
    // strtoll sets errno on overflow but does not clear it on success. A number too long for it
    // comes back as the largest long long, which only ERANGE can reveal when there is no upper
    // limit.
    errno = 0;
    long long number = std::strtoll(text.c_str(), nullptr, 10);
    bool outside =
        errno == ERANGE || number < minimum || (maximum > minimum && number > maximum) || (number == 0 && text != "0");
    if (outside) throw UsageError("parameter " + name + " takes a value from " + range + ", not " + value);
}

XmlObject RunRequest::Command(int loop) const {
    XmlObject command;
    command.SetTag(xmldef::runTest);
    command.SetAttribute(xmldef::device, subject.device);
    command.SetAttribute(xmldef::test, subject.test);
    command.SetAttribute(xmldef::component, subject.component);
    command.SetAttribute(xmldef::loop, loop);
    // An empty value is sent too, as an empty attribute.
    for (const auto& [name, value] : assignments) command.SetAttribute(name, value);
    return command;
}

// Carries no loop number, so the same text serves whichever run is under way.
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

std::vector<std::string> RunRequest::UnsentParameters() const {
    std::vector<std::string> names;
    for (const auto& [name, value] : defaults) {
        bool sent = false;
        // An assignment such as "a=" leaves "a" among the unsent names, since the test then takes
        // its default.
        for (const auto& assignment : assignments)
            sent = sent || (assignment.first == name && !assignment.second.empty());
        if (!sent) names.push_back(name);
    }
    return names;
}

int RunRequest::Tries() const {
    std::map<std::string, std::string> values = EffectiveParameters();
    auto retries = values.find(xmldef::retries);
    // A test without the parameter runs once whatever it is sent; an expression is the component's.
    if (retries == values.end()) return 1;
    // "3" gives 4 tries, the first and three more. "MAX" gives 0, as its value is not known here.
    // The cast is needed because isdigit is undefined for negative char values.
    return std::isdigit(static_cast<unsigned char>(retries->second[0])) ? std::atoi(retries->second.c_str()) + 1 : 0;
}
