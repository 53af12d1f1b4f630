#pragma once
#include <glib.h>
#include <stdexcept>
#include <string>

// Turns a umockdev failure into an exception that says what the bench was doing.
inline void ThrowOnGError(GError* error, const std::string& what) {
    if (!error) return;
    std::string message = what + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
}
