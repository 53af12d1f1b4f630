#pragma once
#include <string>

#include "common/VokError.h"

// Raised for operator input the component refuses; the second text tells what to enter instead.
class FrontendError : public VokError {
public:
    FrontendError(const std::string& description, const std::string& text2);
};
