#pragma once
#include <string>

class TestComponent;

// Reads the component saved in `path`. Null when the name is empty, the file cannot be read,
// is no regular file (a FIFO, a directory, a device: never opened, so nothing waits), or does
// not hold one whole component of this library (damaged, truncated, foreign): the caller then
// starts a fresh component. For a file that is there but is no component, `damage` (when
// given) receives what was wrong with it; it is left empty otherwise.
TestComponent* LoadComponent(const std::string& path, std::string* damage = nullptr);
// Moves a file that did not read back aside to `path` + ".damaged" in the same directory,
// replacing an older one, so that the next save cannot overwrite what may still be recovered.
// A path that is no regular file (a device, a directory) stays where it is, and so does a file
// that cannot be moved (its caller must then not save over it). Returns the notice for the
// operator: the file, what was wrong and where it went, or why it was not moved.
std::string KeepDamagedFile(const std::string& path, const std::string& damage);
// Removes the temporaries that saves to `path` by processes no longer running left beside it,
// or beside the file its links end at (a host killed before its rename).
void RemoveStaleSaves(const std::string& path);
// Saves the component to `path` (nothing for an empty name). The file is written beside the
// target under a temporary name, created afresh (never through a link or file planted there),
// and renamed over it only when complete, so a failed save never replaces a good file. A
// `path` that is a symbolic link stays one: the file it ends at is the one saved, with the
// temporary beside that file. Where that file's directory takes no new file but the file is
// there, it is truncated and written in place. A target that is no regular file (a device) is
// written in place, and a FIFO or a socket not at all (nothing waits for a reader).
// False when nothing was saved; the reason goes to the debug output.
bool SaveComponent(TestComponent& component, const std::string& path);
