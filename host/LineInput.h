#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Lines read from a descriptor (the operator's terminal, or whatever standard input is), with
// a way out while waiting: the wait gives up once `stop` says so.
class LineInput {
public:
    explicit LineInput(int fd);

    bool IsTerminal() const;
    // The next line without its line end; nothing at the end of input or once `stop` is true.
    std::optional<std::string> ReadLine(const std::function<bool()>& stop);

private:
    std::optional<std::string> TakeLine();
    // False at the end of input or when stopped.
    bool Fill(const std::function<bool()>& stop);
    // What can be read now, without waiting.
    ssize_t ReadAvailable(char* chunk, std::size_t size) const;

    int fd;
    std::string buffered;
    bool ended = false;
};
