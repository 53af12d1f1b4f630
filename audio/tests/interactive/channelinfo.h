#pragma once
#include <string>

// One channel sequence of a volume test: what the operator is told and asked, the failure
// when the volume did not rise, the sides the levels are set on, and whether it runs.
struct channelinfo {
    std::string caption;
    std::string question;
    std::string failure;
    bool left = false;
    bool right = false;
    bool enabled = false;

    void setall(const std::string& newCaption, const std::string& newQuestion, const std::string& newFailure,
                bool newLeft, bool newRight, bool newEnabled);
};
