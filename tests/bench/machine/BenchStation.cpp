/*
 * Hands the content of a diagPrompt event to PromptAnswered; other tags, and any std::exception on
 * the way, are dropped.
 */
#include "tests/bench/machine/BenchStation.h"

#include <exception>

#include "common/XmlObject.h"

void BenchStation::OperatorSaw(const std::string& eventXml) {
    try {
        XmlObject event(eventXml);
        if (event.GetTag() == "diagPrompt") PromptAnswered(event.GetContent());
    } catch (const std::exception&) {
    }
}
