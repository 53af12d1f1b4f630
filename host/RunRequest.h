#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/XmlObject.h"
#include "host/Identification.h"
#include "host/report/RunSubject.h"

// The run-test command for one device and test of the identification, with the operator's
// NAME=VALUE assignments as attributes. Raises UsageError for a device or test the
// identification does not list, and for an assignment that is malformed, names no parameter
// of the test, is given twice, or gives a boolean or enumeration parameter a value it cannot
// take, or an integer parameter a text that is no number nor expression, or a number outside
// its range. Expressions ("MAX-10") are left to the component, which evaluates them.
class RunRequest {
public:
    // `arguments`: DEVICE TEST [NAME=VALUE ...].
    RunRequest(const Identification& identification, const std::string& component,
               const std::vector<std::string>& arguments, std::optional<int> retries);

    const RunSubject& Subject() const { return subject; }
    // The command of the run with this loop number.
    XmlObject Command(int loop) const;
    std::string CancelCommand() const;
    // The NAME=VALUE pairs the command carries, in the order given.
    const std::vector<std::pair<std::string, std::string>>& Assignments() const { return assignments; }
    // Every parameter's value for the run as the test uses it: the one sent, else what the test
    // takes without it (the catalog's default, but for UsedWhenNotSent).
    std::map<std::string, std::string> EffectiveParameters() const;
    // The names of the test's parameters the run leaves to the test, in name order.
    std::vector<std::string> UnsentParameters() const;
    // How many tries the test has at most: its retries and one (one for a test without retries).
    int Tries() const;

private:
    const XmlObject& FindTest(const XmlObject& device, const std::string& name) const;
    void AddAssignment(const XmlObject& test, const std::string& text);
    static void CheckValue(const XmlObject& parameter, const std::string& name, const std::string& value);
    static void CheckInteger(const XmlObject& parameter, const std::string& name, const std::string& value);

    RunSubject subject;
    std::vector<std::pair<std::string, std::string>> assignments;
    std::map<std::string, std::string> defaults;
};
