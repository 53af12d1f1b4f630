#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/observers/PromptMark.h"
#include "host/report/MeasurementPlan.h"

// Which try of a test the component is on. It does not say so; the host reads it from what the
// component shows: from the second try on a prompt's message ends with " (W #N)", W the
// component's word for "try" in its language, and in a test the measurement plan knows, a try
// opens with the caption of its first level. Follows one run from its first try; one thread
// at a time.
class PromptTry {
public:
    // A prompt's message cut at its try mark.
    using Mark = PromptMark;
    // What one caption told.
    struct Caption {
        // True when the caption opened a later try, which is now the current one.
        bool laterTry = false;
        std::vector<MeasurementPlan::Reading> readings;
    };

    // The mark ending `message`; nothing when it has none (the first try's questions carry
    // none) or its number does not fit an int.
    static std::optional<Mark> MarkOf(const std::string& message);

    explicit PromptTry(MeasurementPlan plan);

    // The try the run is on, from 1.
    int Number() const { return number; }
    // The plan the captions are read with; it learns a translated caption's words from the first.
    const MeasurementPlan& Plan() const { return plan; }
    // A prompt's message; true when its mark names a later try, which is then the current one.
    bool ReadPrompt(const std::string& message);
    // A caption newly announced (telling a repeated caption from a new one is the caller's).
    // One the plan reads as a try's first opens the next try once the current one has shown
    // levels: a try a prompt's mark opened is not opened again by its first caption.
    Caption ReadCaption(const std::string& caption);

private:
    void Begin(int later);

    MeasurementPlan plan;
    int number = 1;
    bool levelsThisTry = false;
};
