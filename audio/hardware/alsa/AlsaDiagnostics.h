#pragma once

// Sends alsa-lib's own error messages to the debug output instead of standard error, where
// they would land in the host's console (a card that is not there is an ordinary answer).
// Safe to call before every use; it takes effect once.
void RouteAlsaMessagesToDebug();
