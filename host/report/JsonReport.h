#pragma once
#include <string>
#include <vector>

#include "host/report/RunFacts.h"
#include "host/report/RunOutcome.h"
#include "host/report/RunSubject.h"

// The same facts as the JUnit report, as one JSON object: the component, device and test,
// the parameters sent and used, the counts, and one entry per run with its state, times,
// output, error (null when none), the tries and measurements its events showed and the
// recordings kept, each recording's analysis (which never changes the component's verdict,
// "componentState"; the host's own limits it broke fail a passed run, "hostLimitsFailed"); "stop" says how the runs ended when the component's test did not end them.
class JsonReport {
public:
    // `facts` must outlive the report.
    explicit JsonReport(const RunFacts& facts);
    std::string Text() const;
    // Raises std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

private:
    std::string Counts() const;
    std::string Stop() const;
    std::string Parameters() const;
    std::string Run(const RunOutcome& outcome) const;
    static std::string Error(const RunOutcome& outcome);
    static std::string Captions(const RunJournal* journal);
    static std::string Measurements(const RunJournal* journal);
    static std::string Recordings(const RunJournal* journal);

    const RunFacts& facts;
};
