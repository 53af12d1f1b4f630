#pragma once

// The file, in the working directory, that every recording of the component's tests goes into
// and that the host takes each recording from.
inline constexpr char recordingFileName[] = "tempfile.wav";
