#include "host/OperatorConsole.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/TerminalText.h"

namespace {
constexpr std::size_t defaultWidth = 80;
// Clears from the cursor to the end of the line.
const char eraseLine[] = "\r\033[K";
}  // namespace

OperatorConsole::OperatorConsole(std::ostream& out, int fd) : out(out), fd(fd), terminal(isatty(fd) == 1) {}

void OperatorConsole::Line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    // A finished bar stays where it is, so that the verdict's line reads after it.
    if (barOnScreen && (bar.Percent() >= 100 || barKeptAbove)) LeaveFinishedBar();
    PutBarAside();
    Write(TerminalText(text) + "\n");
    if (promptOpen)
        Write(cue);
    else
        DrawBar();
}

void OperatorConsole::Progress(int percent, const std::string& caption) {
    std::lock_guard<std::mutex> lock(mutex);
    bar.Set(percent, TerminalText(caption));
    barStarted = true;
    if (terminal) {
        if (!promptOpen) DrawBar();
        return;
    }
    std::string line = bar.PlainLine();
    if (line == lastPlainLine) return;
    lastPlainLine = line;
    Write(line + "\n");
}

void OperatorConsole::EndProgress() {
    std::lock_guard<std::mutex> lock(mutex);
    if (barOnScreen) Write("\n");
    barOnScreen = false;
    barStarted = false;
    barKeptAbove = false;
    lastPlainLine.clear();
}

void OperatorConsole::KeepProgressAbove() {
    std::lock_guard<std::mutex> lock(mutex);
    barKeptAbove = true;
}

void OperatorConsole::OpenPrompt(const std::vector<std::string>& lines, const std::string& promptCue) {
    std::lock_guard<std::mutex> lock(mutex);
    PutBarAside();
    for (const std::string& line : lines) Write(TerminalText(line) + "\n");
    promptOpen = true;
    cue = TerminalText(promptCue);
    Write(cue);
}

void OperatorConsole::ClosePrompt(const std::string& echo) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!promptOpen) return;
    if (!echo.empty()) Write(TerminalText(echo) + "\n");
    promptOpen = false;
    DrawBar();
}

void OperatorConsole::AbandonPrompt() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!promptOpen) return;
    Write("\n");
    promptOpen = false;
}

void OperatorConsole::LeaveFinishedBar() {
    Write("\n");
    barOnScreen = false;
    barStarted = false;
}

void OperatorConsole::PutBarAside() {
    if (!barOnScreen) return;
    Write(eraseLine);
    barOnScreen = false;
}

void OperatorConsole::DrawBar() {
    if (!terminal || !barStarted) return;
    Write(std::string(eraseLine) + bar.Line(Width()));
    barOnScreen = true;
}

void OperatorConsole::Write(const std::string& text) { out << text << std::flush; }

std::size_t OperatorConsole::Width() const {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return defaultWidth;
}
