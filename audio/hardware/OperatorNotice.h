#pragma once
#include <string>

// Tells the operator, in the event log, of a sound device problem that does not stop the test
// (a tone that could not be played, a mixer control the card lacks), so that a verdict such as
// "Insufficient signal power" comes with its cause, or of a named device that identification
// cannot reach. The entry's caption ends in `device`, by which a host tells the notices about one
// device apart in any language; the description is `problem`. Sent from the thread of the test or
// the identification only, as every event; the caller writes its own debug line. Nothing when
// there is no component or host callback, and never raises.
void NoteForOperator(const std::string& device, const std::string& problem);
