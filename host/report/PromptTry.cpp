/*
 * Keeps the current try number, which prompt marks and level captions can only raise; each new try
 * starts with no levels seen.
 */
#include "host/report/PromptTry.h"

std::optional<PromptTry::Mark> PromptTry::MarkOf(const std::string& message) { return PromptMark::Of(message); }

PromptTry::PromptTry(MeasurementPlan plan) : plan(std::move(plan)) {}

bool PromptTry::ReadPrompt(const std::string& message) {
    const std::optional<Mark> mark = MarkOf(message);
    if (!mark || mark->number <= number) return false;
    Begin(mark->number);
    return true;
}

PromptTry::Caption PromptTry::ReadCaption(const std::string& caption) {
    MeasurementPlan::Caption read = plan.Read(caption);
    Caption told{read.startsTry && levelsThisTry, std::move(read.readings)};
    if (told.laterTry) Begin(number + 1);
    // Comes after Begin, which clears the flag, so levels in the caption that opened the try count
    // towards it.
    levelsThisTry = levelsThisTry || !told.readings.empty();
    return told;
}

void PromptTry::Begin(int later) {
    number = later;
    levelsThisTry = false;
}
