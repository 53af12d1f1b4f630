#pragma once
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "host/report/RunFacts.h"
#include "host/report/RunOutcome.h"
#include "host/report/RunSubject.h"

// A run's results as a JUnit XML "testsuite" with one "testcase" per run: a failure carries
// the error's description as its message and the detail as its text; canceled and blocked
// runs are "skipped". Every testcase bears the test's name, whatever its loop. A failed run's
// kept recordings are named in its "system-out", one attachment line each. The suite carries
// the start time ("timestamp"), the host name, and as properties the component's version, the
// card's name and driver and the run's events ("event.N"). Each testcase's "properties" carry
// its loop number and verdict, the parameters the test used ("parameter.NAME", and
// "parametersSent"), the tries its events showed ("triesSeen"), each level measured
// ("measurement.TRY.QUANTITY.CHANNEL", with ".unit", ".frequency" and the bounds it was held
// against, ".min" and ".max"), each recording's analysis ("recording.TRY.N.CHANNEL.FIGURE"),
// the component's own verdict ("componentState") and the host limits that failed it
// ("hostLimitFailed.N"), the error's detail ("errorDetail") and the kept recordings
// ("keptRecording.N"). A run the component's test did not end (RunStop) is one more testcase:
// a "failure" for a device that is not there, an "error" for a refusal or an interruption.
// CI systems read this file.
class JunitReport {
public:
    // `facts` must outlive the report.
    explicit JunitReport(const RunFacts& facts);
    std::string Text() const;
    // Raises std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

private:
    XmlObject SuiteElement() const;
    XmlObject TestCase(const RunOutcome& outcome) const;
    std::string CaseName(const RunOutcome& outcome) const;
    XmlObject CaseProperties(const RunOutcome& outcome) const;
    XmlObject StopCase(const RunStop& stop) const;
    static std::string SystemOut(const RunOutcome& outcome);

    const RunFacts& facts;
};
