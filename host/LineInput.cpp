#include "host/LineInput.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// How often a wait looks at `stop`: short enough that Ctrl-C feels immediate.
constexpr int stopCheckMilliseconds = 100;
}  // namespace

LineInput::LineInput(int fd) : fd(fd) {}

bool LineInput::IsTerminal() const { return isatty(fd) == 1; }

std::optional<std::string> LineInput::ReadLine(const std::function<bool()>& stop) {
    for (;;) {
        if (std::optional<std::string> line = TakeLine()) return line;
        if (ended) {
            if (buffered.empty()) return std::nullopt;
            std::string last;
            last.swap(buffered);
            return last;
        }
        if (!Fill(stop)) return std::nullopt;
    }
}

std::optional<std::string> LineInput::TakeLine() {
    std::string::size_type end = buffered.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffered.substr(0, end);
    buffered.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool LineInput::Fill(const std::function<bool()>& stop) {
    for (;;) {
        if (stop && stop()) return false;
        pollfd waiting{fd, POLLIN, 0};
        int ready = poll(&waiting, 1, stopCheckMilliseconds);
        if (ready < 0 && errno != EINTR) ended = true;
        if (ready <= 0 && !ended) continue;
        char chunk[256];
        ssize_t count = ended ? 0 : ReadAvailable(chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            ended = true;
            return !buffered.empty();
        }
        buffered.append(chunk, static_cast<std::size_t>(count));
        return true;
    }
}

// Ctrl-C makes the terminal throw away what was typed but not yet read, so the input that
// poll reported may be gone when read runs; a blocking read would then wait for ever.
ssize_t LineInput::ReadAvailable(char* chunk, std::size_t size) const {
    int flags = fcntl(fd, F_GETFL);
    bool switched = flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    ssize_t count = read(fd, chunk, size);
    int readError = errno;
    if (switched) fcntl(fd, F_SETFL, flags);
    errno = readError;
    return count;
}
