#pragma once
#include <string>
#include <vector>

// The facts of one finished run, read from the component's reply: the final state, the test
// time, the output, and for a failure the error's description and detail. A reply that is
// the component's error element instead of a result counts as a failure with that error.
class RunOutcome {
public:
    RunOutcome(const std::string& reply, int loop, double seconds);

    int Loop() const { return loop; }
    // As the host measured it, with fractions.
    double Seconds() const { return seconds; }
    const std::string& State() const { return state; }
    const std::string& TestTime() const { return testTime; }
    const std::string& Output() const { return output; }
    bool HasError() const { return hasError; }
    const std::string& ErrorDescription() const { return errorDescription; }
    const std::string& ErrorDetail() const { return errorDetail; }
    // The component refused a parameter's value (an expression whose value is outside the
    // range): its front-end error, raised before the test's body runs.
    bool RefusedAParameter() const { return refusedParameter; }
    // The detail as a person reads it, line by line (see ReadableDetail); the detail as it
    // came, as one line, until it is set.
    const std::vector<std::string>& DetailLines() const { return detailLines; }
    void SetDetailLines(std::vector<std::string> lines) { detailLines = std::move(lines); }
    // The lines joined with line breaks, as the reports carry them.
    std::string ReadableErrorDetail() const;
    bool Passed() const;
    bool Failed() const;
    // Canceled or blocked: no verdict.
    bool Undecided() const;
    // 0 passed, 1 failed (and anything unexpected), 2 canceled or blocked.
    int ExitStatus() const;
    // The host's own limits (--max-thdn, --max-glitches, --max-latency) this run broke, each as
    // "NAME: what was measured against the limit". A run the component's test passed fails
    // with them: its error is "Host limit exceeded" with these as its detail.
    const std::vector<std::string>& HostLimitFailures() const { return hostLimitFailures; }
    void FailHostLimits(std::vector<std::string> failures);
    // The state the component's test ended in, before any host limit.
    const std::string& ComponentState() const { return componentState; }
    // The files the host kept of the run's recordings (none unless --keep-recordings).
    const std::vector<std::string>& KeptRecordings() const { return keptRecordings; }
    void SetKeptRecordings(std::vector<std::string> paths) { keptRecordings = std::move(paths); }

private:
    int loop;
    double seconds;
    std::string state;
    std::string testTime;
    std::string output;
    bool hasError = false;
    std::string errorDescription;
    std::string errorDetail;
    std::vector<std::string> detailLines;
    std::vector<std::string> keptRecordings;
    std::vector<std::string> hostLimitFailures;
    bool refusedParameter = false;
    std::string componentState;
};
