#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/report/RunJournal.h"

// What the host knows of a test's runs beyond the component's replies, for the reports CI
// reads: the parameters sent and the values the test used, and per run what its events
// showed (tries, measurements), when the host followed them.
struct RunFacts {
    std::vector<std::pair<std::string, std::string>> sent;
    std::map<std::string, std::string> used;
    std::vector<std::string> unsent;
    // Null when the events were not followed.
    const std::vector<RunJournal>* journals = nullptr;

    // The journal of the run with this loop number; null when there is none.
    const RunJournal* JournalOf(int loop) const {
        if (!journals) return nullptr;
        for (const RunJournal& journal : *journals)
            if (journal.Loop() == loop) return &journal;
        return nullptr;
    }
};
