/*
 * Hands both texts to VokError with an empty third one.
 */
#include "common/FrontendError.h"

FrontendError::FrontendError(const std::string& description, const std::string& text2)
    : VokError(description, text2, "") {}
