#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/report/RunJournal.h"
#include "host/report/RunOutcome.h"
#include "host/report/RunSubject.h"

// What the host knows of a test's runs, as the result files and the evidence report tell it:
// what the runs were about and how each ended, the parameters sent and the values the test
// used, and per run what its events showed (tries, measurements, prompts, recordings) when the
// host followed them.
// Where and when the runs took place, as a dashboard files them.
struct RunContext {
    // ISO 8601 in UTC ("2027-01-03T18:39:21Z").
    std::string startTime;
    std::string hostName;
    // The component's diagnostics version; empty when it gave none.
    std::string componentVersion;
    // The device's caption and description (for a sound card, its mixer's driver name).
    std::string cardName;
    std::string cardDriver;
    // What the host noticed about the whole of the runs (a speaker that cannot sound), in order.
    std::vector<std::string> events;
};

// How a run ended that the component's test did not end: a device that is not there because no
// sound card was found fails its test; a refusal to run (another host runs tests in the
// directory) and an interruption (a second Ctrl-C) are errors of the run, not verdicts.
struct RunStop {
    enum class Kind { noDevice, refused, interrupted };
    Kind kind = Kind::refused;
    std::string reason;
    // The loop the stop cut off, from 1.
    int loop = 1;

    // "noDevice", "refused", "interrupted".
    const char* KindName() const {
        return kind == Kind::noDevice ? "noDevice" : kind == Kind::refused ? "refused" : "interrupted";
    }
    bool IsFailure() const { return kind == Kind::noDevice; }
};

struct RunFacts {
    RunSubject subject;
    std::vector<RunOutcome> outcomes;
    std::vector<std::pair<std::string, std::string>> sent;
    std::map<std::string, std::string> used;
    std::vector<std::string> unsent;
    // Empty when the events were not followed; a run may lack its journal.
    std::vector<RunJournal> journals;
    RunContext context = {};
    // Set when the runs did not all end as the component's test ended them.
    std::optional<RunStop> stop = {};

    // The journal of the run with this loop number; null when there is none.
    const RunJournal* JournalOf(int loop) const {
        for (const RunJournal& journal : journals)
            if (journal.Loop() == loop) return &journal;
        return nullptr;
    }
};
