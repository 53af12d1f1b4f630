#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "host/report/MeasurementPlan.h"
#include "host/report/PromptTry.h"

// Follows the tries of one run from its progress captions, as PromptTry reads them (a later
// try shows where a test the measurement plan knows opens it), and names the captions' levels
// as the plan knows them. Any thread may call it.
class TryFollower {
public:
    // From now on the run of a test of `plan` with `tries` tries (its retries and one) is
    // followed; a new call starts again.
    void Follow(const MeasurementPlan& plan, int tries);
    // The run followed has ended.
    void Stop();
    // A run is followed (between Follow and Stop).
    bool Following() const;
    // The line "try N of M" when `caption` opens a later try of the run followed; empty
    // otherwise, and for a caption that repeats on a progress step.
    std::string NewTryLine(const std::string& caption);
    // `caption` with its levels named as the failure detail names them; as it is when no run
    // is followed.
    std::string Readable(const std::string& caption) const;

private:
    mutable std::mutex mutex;
    std::optional<PromptTry> runTry;  // the try the captions show, during a run
    int triesAllowed = 0;
    std::string lastCaption;
};
