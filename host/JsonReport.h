#pragma once
#include <string>
#include <vector>

#include "host/RunOutcome.h"
#include "host/RunSubject.h"

// The same facts as the JUnit report, as one JSON object: the component, device and test,
// the counts, and one entry per run with its state, times, output and error (null when none).
class JsonReport {
public:
    JsonReport(const RunSubject& subject, const std::vector<RunOutcome>& outcomes);
    std::string Text() const;
    // Raises std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

private:
    std::string Counts() const;
    static std::string Run(const RunOutcome& outcome);
    static std::string Error(const RunOutcome& outcome);

    const RunSubject& subject;
    const std::vector<RunOutcome>& outcomes;
};
