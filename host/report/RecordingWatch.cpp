/*
 * Counts finished writes of one file by draining an inotify queue that the constructor opens on
 * its directory.
 */
#include "host/report/RecordingWatch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

RecordingWatch::RecordingWatch(const std::string& directory, const std::string& fileName) : fileName(fileName) {
    // Without IN_NONBLOCK the draining loop would hang in read once the queue is empty.
    descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error(std::string("cannot watch for recordings: ") + std::strerror(errno));
    // A recorder may write the file in place or write another and rename it over the old one.
    if (inotify_add_watch(descriptor, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        // Saved first because close may change errno; the destructor does not run when a
        // constructor throws, so the descriptor is closed here.
        int error = errno;
        close(descriptor);
        throw std::runtime_error("cannot watch " + directory + " for recordings: " + std::strerror(error));
    }
}

RecordingWatch::~RecordingWatch() {
    if (descriptor >= 0) close(descriptor);
}

int RecordingWatch::FinishedWrites() {
    alignas(inotify_event) char buffer[8192];
    int count = 0;
    for (;;) {
        ssize_t length = read(descriptor, buffer, sizeof buffer);
        if (length <= 0) return count;  // EAGAIN: nothing more queued
        count += CountIn(buffer, length);
    }
}

int RecordingWatch::CountIn(const char* buffer, long length) const {
    int count = 0;
    for (long at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The name is padded with null bytes, so it is compared as a C string; events without a
        // name have len 0.
        if (event->len > 0 && fileName == event->name) ++count;
        // Events vary in size: the header is followed by len bytes of name.
        at += static_cast<long>(sizeof(inotify_event) + event->len);
    }
    return count;
}
