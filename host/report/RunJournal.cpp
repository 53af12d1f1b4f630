/*
 * Sorts what a run shows into tries as it arrives. Captions and prompts can each move the current
 * try on, and every entry is stamped with the try current at that moment, so events must come in
 * order.
 */
#include "host/report/RunJournal.h"

#include <cstdlib>
#include <regex>

#include "common/xmldef.h"

RunJournal::RunJournal(int loop, MeasurementPlan plan) : loop(loop), plan(std::move(plan)) {}

// A caption event leaves the progress as it was; a progress step sends the caption again.
void RunJournal::Update(const XmlObject& update) {
    std::string caption = update.GetAttributeValue(xmldef::OperationCaption, "");
    std::string percent = update.GetAttributeValue(xmldef::percentComplete, "");
    // Caption "A" at 10 is announced, "A" at 20 is only a progress step, and "A" at 20 once more
    // is announced again.
    bool announced = !caption.empty() && (caption != lastCaption || percent == lastPercent);
    lastCaption = caption;
    lastPercent = percent;
    if (!announced) return;
    MeasurementPlan::Caption read = plan.Read(caption);
    // Needing earlier readings keeps the first caption in try 1, and avoids counting twice a try
    // that a prompt has already begun.
    if (read.startsTry && readingsThisTry) BeginTry(attempt + 1);
    readingsThisTry = readingsThisTry || !read.readings.empty();
    announcements.push_back({attempt, caption, read.readings});
}

void RunJournal::Prompt(const XmlObject& prompt, const std::string& reply) {
    static const std::regex trySuffix(R"( \([^()]* #(\d+)\)$)");
    std::string message = prompt.GetContent();
    std::smatch match;
    if (std::regex_search(message, match, trySuffix)) {
        int number = std::atoi(match[1].str().c_str());
        // A further prompt of the same try must not reset its counters.
        if (number > attempt) BeginTry(number);
    }
    PromptExchange exchange{attempt, message, {}, -1};
    for (const XmlObject& child : prompt.GetObjects())
        if (child.GetTag() == xmldef::option) exchange.choices.push_back(child.GetAttributeValue(xmldef::caption, ""));
    try {
        exchange.answer = std::atoi(XmlObject(reply).GetAttributeValue(xmldef::value, "-1").c_str());
    } catch (...) {
        exchange.answer = -1;  // a reply that is no XML answered nothing
    }
    prompts.push_back(exchange);
}

void RunJournal::AddRecording(KeptRecording recording) {
    // The maximum keeps a lower number added late from making the next number repeat.
    recordingsThisTry = std::max(recordingsThisTry, recording.number);
    recordings.push_back(std::move(recording));
}

void RunJournal::BeginTry(int number) {
    attempt = number;
    recordingsThisTry = 0;
    readingsThisTry = false;
}
