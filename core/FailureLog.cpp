/*
 * Writes the diagnostics version into a marker file named after the failed component. It only
 * accompanies a failure that is reported elsewhere, so a marker that cannot be created is silently
 * given up.
 */
#include "core/FailureLog.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/HardwareAccess.h"
#include "core/FileUtils.h"
#include "core/Version.h"

namespace {

// Gives "libx.so" for "/opt/libx.so" and an empty name for "/opt/", "." or "..", which the caller
// takes as nothing to mark.
std::string FileNamePart(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == "." || name == ".." ? "" : name;
}

}  // namespace

void WriteFailureMarker(const std::string& componentFile) {
    if (!dvmIsFactory() || !dvmIsDiagsCD() || componentFile.find(".so") == std::string::npos) return;
    std::string name = FileNamePart(componentFile);
    if (name.empty()) return;
    std::string path = "./" + name + ".failure.version";
    if (FileExists(path)) return;
    // O_EXCL: a marker is written once, and never through a link planted in its place.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string line = std::string("<diagVersion>") + diagnosticsVersion + "</diagVersion>\n";
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}
