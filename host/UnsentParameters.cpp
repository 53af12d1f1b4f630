#include "host/UnsentParameters.h"

namespace {

struct UnsentValue {
    const char* test;
    const char* parameter;
    const char* used;
};

// The tone tests read their frequency from the run command itself, not from the parameter
// whose default the catalog shows.
const UnsentValue unsentValues[] = {
    {"continuousToneTest", "frequency", "900"},
    {"randomToneTest", "frequency", "900"},
};

}  // namespace

std::optional<std::string> UsedWhenNotSent(const std::string& test, const std::string& parameter) {
    for (const UnsentValue& value : unsentValues)
        if (test == value.test && parameter == value.parameter) return std::string(value.used);
    return std::nullopt;
}
