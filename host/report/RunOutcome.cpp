/*
 * Turns a component's XML reply into the plain fields that reports read. The constructor parses
 * the reply once and takes state, test time, output and error from it, keeping the component's own
 * verdict in `componentState`. FailHostLimits may later turn a pass into a failure, so Passed,
 * Undecided, Failed and ExitStatus judge the current `state` and can answer differently after it.
 */
#include "host/report/RunOutcome.h"

#include <stdexcept>

#include "common/xmldef.h"
#include "host/ExitStatus.h"
#include "host/report/ComponentReply.h"

RunOutcome::RunOutcome(const std::string& reply, int loop, double seconds) : loop(loop), seconds(seconds) {
    XmlObject result = ParseReply(reply);
    // Null when the reply is a result without an error element, which the early return below
    // relies on; otherwise it points into `result`.
    const XmlObject* error = IsErrorReply(result) ? &result : result.FindFirstMatch(xmldef::error, "");
    state = IsErrorReply(result) ? xmldef::failed : result.GetAttributeValue(xmldef::currentState, "");
    testTime = result.GetAttributeValue(xmldef::testTime, "");
    for (const XmlObject& child : result.FindObjects(xmldef::output)) output += child.GetContent();
    componentState = state;
    if (!error) return;
    hasError = true;
    errorDescription = error->GetAttributeValue(xmldef::description, "");
    // The `::` is needed because the member ErrorDetail hides the free function inside the class.
    errorDetail = ::ErrorDetail(*error);
    if (!errorDetail.empty()) detailLines = {errorDetail};
    // The key is the message untranslated, whatever the language of the description.
    const XmlObject* reference = error->FindFirstMatch(xmldef::crossReference, "");
    refusedParameter = error->GetAttributeValue(xmldef::key, "") == "Parameter outside acceptable range" && reference &&
                       reference->GetAttributeValue(xmldef::class_x, "") == "frontEnd";
}

std::string RunOutcome::ReadableErrorDetail() const {
    std::string text;
    for (const std::string& line : detailLines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

bool RunOutcome::Passed() const { return state == xmldef::passed; }

bool RunOutcome::Undecided() const { return state == xmldef::canceled || state == xmldef::blocked; }

// An empty or unknown state counts as failed too, since it matches none of the three states
// tested.
bool RunOutcome::Failed() const { return !Passed() && !Undecided(); }

int RunOutcome::ExitStatus() const {
    if (Passed()) return exitstatus::passed;
    if (Undecided()) return exitstatus::canceled;
    return exitstatus::failed;
}

// Only a passed run fails by them: a failed one has its own reason, a canceled one no verdict.
void RunOutcome::FailHostLimits(std::vector<std::string> failures) {
    // A second call changes nothing, since the first leaves the state failed.
    if (failures.empty() || !Passed()) return;
    hostLimitFailures = std::move(failures);
    state = xmldef::failed;
    hasError = true;
    errorDescription = "Host limit exceeded";
    errorDetail.clear();
    for (const std::string& failure : hostLimitFailures) errorDetail += (errorDetail.empty() ? "" : "; ") + failure;
    detailLines = hostLimitFailures;
}
