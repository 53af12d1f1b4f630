/*
 * Turns a run's repeated progress captions into a line where a later try opens; Follow, Stop and
 * the readers share one PromptTry under the mutex, and without a run Readable returns captions
 * unchanged.
 */
#include "host/TryFollower.h"

#include "host/ReadableDetail.h"

void TryFollower::Follow(const MeasurementPlan& plan, int tries) {
    std::lock_guard<std::mutex> lock(mutex);
    runTry.emplace(plan);
    triesAllowed = tries;
    // A new run may open with the caption the last one ended on; left in place, it would be
    // skipped as a repeat.
    lastCaption.clear();
}

void TryFollower::Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    runTry.reset();
}

bool TryFollower::Following() const {
    std::lock_guard<std::mutex> lock(mutex);
    return runTry.has_value();
}

// A caption repeats on every progress step; only a new one can open a try.
std::string TryFollower::NewTryLine(const std::string& caption) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!runTry || caption == lastCaption) return "";
    lastCaption = caption;
    if (!runTry->ReadCaption(caption).laterTry) return "";
    std::string of = triesAllowed > 0 ? " of " + std::to_string(triesAllowed) : "";
    return "try " + std::to_string(runTry->Number()) + of;
}

std::string TryFollower::Readable(const std::string& caption) const {
    std::lock_guard<std::mutex> lock(mutex);
    return runTry ? ReadableLevels(caption, runTry->Plan()) : caption;
}
