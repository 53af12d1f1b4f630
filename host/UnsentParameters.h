#pragma once
#include <optional>
#include <string>

// What a test uses for a parameter its run does not send, where that is not the default its
// catalog element advertises; nothing where the advertised default is what it uses. (The
// speaker tone tests advertise 700 Hz but play 900 Hz when no frequency is sent.)
std::optional<std::string> UsedWhenNotSent(const std::string& test, const std::string& parameter);
