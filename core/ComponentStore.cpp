#include "core/ComponentStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Debug.h"
#include "common/Persist.h"
#include "common/StaleFiles.h"
#include "core/ComponentFactory.h"
#include "core/FileUtils.h"
#include "core/TestComponent.h"

namespace {

const char damagedSuffix[] = ".damaged";
const char savingSuffix[] = ".saving.";

std::string ErrorText(int error) { return error ? std::strerror(error) : "reason not reported"; }

// Renaming a temporary over a device node would replace the node itself (as root, /dev/null
// with a file): such a target is written where it is.
bool IsSpecialFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Opens the temporary a save writes. Its name says which process it is of, so that a later
// start can tell a dead run's leftover from a live one's; O_EXCL and O_NOFOLLOW, because a link
// planted at that predictable name would take the component's data to whatever it points at,
// and the rename would then put the link in the file's place. What is there already can only
// be left by an earlier process of this number, or planted: it goes, and a second planting
// fails the save.
int CreateTemporary(const std::string& temporary) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = ::open(temporary.c_str(), flags, 0666);
    return fd;
}

// Writes the component into `out`, opened on `path`; empty when complete, else why not.
std::string WriteComponent(TestComponent& component, optstream& out, const std::string& path) {
    if (!out.good()) return "cannot create " + path + ": " + ErrorText(errno);
    try {
        out << static_cast<const Persistent*>(&component);
    } catch (const VokError& error) {
        return error.GetDescription() + ": " + error.GetText2();
    }
    // The stream fails at the first write that does not reach the file and keeps the errno of
    // that call; close() flushes what is still buffered.
    out.close();
    if (!out.good()) return "cannot write " + path + ": " + ErrorText(errno);
    return "";
}

}  // namespace

TestComponent* LoadComponent(const std::string& path, std::string* damage) {
    if (path.empty()) return nullptr;
    std::string refusal;
    int fd = OpenRegularFileForReading(path, refusal);
    if (fd < 0) {
        // A FIFO, a directory or a device under the file's name holds no component, and is
        // told like a damaged file; one that is missing or cannot be read is no damage.
        if (damage && !refusal.empty()) *damage = "Unusable persistent file: " + refusal;
        return nullptr;
    }
    try {
        iptstream in(fd);
        std::unique_ptr<TestComponent> component(ReadOwned<TestComponent>(in));
        if (!component) in.Fail("no component");
        if (in.Remaining() != 0) in.Fail("unexpected data after the component");
        if (!IsComponentOfThisLibrary(component.get())) in.Fail("component of class " + component->GetRealClassName());
        return component.release();
    } catch (const VokError& error) {
        if (damage) *damage = error.GetDescription() + ": " + error.GetText2();
        return nullptr;
    }
}

std::string KeepDamagedFile(const std::string& path, const std::string& damage) {
    std::string aside = path + damagedSuffix;
    std::string notice = path + " could not be read back (" + damage + "); ";
    // A device or a directory named as the file is nothing of the component's to move.
    if (IsSpecialFile(path)) return notice + "it is no regular file and stays where it is, starting with no devices";
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        return notice + "it could not be moved to " + aside + " (" + ErrorText(errno) +
               ") and is kept as it was, never saved over; starting with no devices";
    return notice + "moved to " + aside + ", starting with no devices";
}

namespace {

// Writes the component into the regular file `file` where it is, truncating it: for a file
// whose directory takes no temporary. Never creates it (what is not there was no file the
// directory let anybody make), and never waits on a FIFO put in its place. Empty when saved.
std::string SaveInPlace(TestComponent& component, const std::string& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "cannot write " + file + " in place: " + ErrorText(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return "cannot write " + file + " in place: it is " + FileKind(status.st_mode);
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    errno = 0;
    optstream out(fd);
    return WriteComponent(component, out, file);
}

// Only these say the directory itself will take no new name; on a full disk, say, writing the
// file in place would only destroy the good file that is there.
bool DirectoryRefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Writes the component beside `file` and renames it over `file` when complete; empty when
// saved, else why not (and nothing of the attempt is left). Where the directory takes no
// temporary, the file is written in place. `file` is the end of any links, so the link stays
// a link and what it names gets the component.
std::string SaveThroughTemporary(TestComponent& component, const std::string& file) {
    std::string temporary = stalefiles::OwnName(file + savingSuffix);
    int fd = CreateTemporary(temporary);
    if (fd < 0) {
        int error = errno;
        std::string refused = "cannot create " + temporary + ": " + ErrorText(error);
        if (!DirectoryRefusesNewFiles(error) || !RegularFileIdentity(file)) return refused;
        std::string inPlace = SaveInPlace(component, file);
        return inPlace.empty() ? "" : refused + "; " + inPlace;
    }
    // The file that is replaced keeps its permissions: one the owner kept private (behind a
    // link, say) must not become readable to all with its next save.
    struct stat replaced {};
    if (::stat(file.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) ::fchmod(fd, replaced.st_mode & 07777);
    std::string failure;
    {
        optstream out(fd);
        failure = WriteComponent(component, out, temporary);
    }
    if (failure.empty() && std::rename(temporary.c_str(), file.c_str()) != 0)
        failure = "cannot replace " + file + ": " + ErrorText(errno);
    if (!failure.empty()) ::unlink(temporary.c_str());
    return failure;
}

}  // namespace

namespace {

void RemoveStaleSavesBeside(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    stalefiles::RemoveLeftovers(directory, name + savingSuffix);
}

}  // namespace

void RemoveStaleSaves(const std::string& path) {
    if (path.empty()) return;
    RemoveStaleSavesBeside(path);
    // A save through a link leaves its temporary beside what the link names.
    std::string file = FinalLinkTarget(path);
    if (!file.empty() && file != path) RemoveStaleSavesBeside(file);
}

namespace {

// Writes the component into the file that is no regular file at `path` (a device), where it
// is; empty when saved, else why not. The open does not wait, and a FIFO or a socket is
// refused: either would hold the save until some other process came to read it.
std::string SaveInPlaceOfSpecialFile(TestComponent& component, const std::string& path) {
    auto waitsForAPeer = [](const struct stat& status) { return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode); };
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && waitsForAPeer(status))
        return path + " is " + FileKind(status.st_mode) + ", no file to save to";
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "cannot create " + path + ": " + ErrorText(errno);
    if (::fstat(fd, &status) != 0 || waitsForAPeer(status)) {
        ::close(fd);
        return path + " is " + FileKind(status.st_mode) + ", no file to save to";
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    errno = 0;
    optstream out(fd);
    return WriteComponent(component, out, path);
}

}  // namespace

bool SaveComponent(TestComponent& component, const std::string& path) {
    if (path.empty()) return false;
    std::string failure;
    if (IsSpecialFile(path)) {
        failure = SaveInPlaceOfSpecialFile(component, path);
    } else {
        std::string file = FinalLinkTarget(path);
        failure = file.empty() ? "cannot follow the links of " + path + ": " + ErrorText(errno)
                               : SaveThroughTemporary(component, file);
    }
    if (failure.empty()) return true;
    dbgprintf("could not save the component to %s, what was there is left as it was: %s\n", path.c_str(),
              failure.c_str());
    return false;
}
