#pragma once
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "host/ProgressBar.h"

// Where the operator reads what happens: lines of text, a progress bar that redraws itself in
// place on a terminal (a plain line per change otherwise), and prompts. Any thread may write;
// lines never cut into each other, the bar is put aside while a line is written (a finished
// bar, at 100 %, stays above the line instead), and while a prompt waits for its answer the bar
// is not drawn and the prompt's cue is shown again after any line that comes in between.
// Control characters in what it is given are shown escaped (TerminalText), never sent to the
// terminal as they are.
class OperatorConsole {
public:
    // `fd` is the descriptor behind `out`, to tell whether it is a terminal and how wide.
    OperatorConsole(std::ostream& out, int fd);

    bool IsTerminal() const { return terminal; }
    void Line(const std::string& text);
    void Progress(int percent, const std::string& caption);
    // Ends the bar's line, so that what follows starts on a line of its own.
    void EndProgress();
    // The run is being canceled and will not reach 100 %: until EndProgress a line leaves the bar
    // above it, as a finished bar stays, so that the verdict reads below where the run stopped.
    void KeepProgressAbove();
    // Shows a prompt's lines and its cue (left open on its line, where the answer is typed).
    void OpenPrompt(const std::vector<std::string>& lines, const std::string& cue);
    // The answer has come; `echo` (empty for a typed answer, which the terminal showed) ends it.
    void ClosePrompt(const std::string& echo);
    // The prompt went without an answer (its thread was stopped); no effect once closed.
    void AbandonPrompt();

private:
    // Ends the line of a bar at 100 % and forgets it: nothing redraws it below what follows.
    void LeaveFinishedBar();
    void PutBarAside();
    void DrawBar();
    void Write(const std::string& text);
    std::size_t Width() const;

    std::mutex mutex;
    std::ostream& out;
    int fd;
    bool terminal;
    ProgressBar bar;
    bool barStarted = false;
    bool barOnScreen = false;
    bool barKeptAbove = false;
    std::string lastPlainLine;
    bool promptOpen = false;
    std::string cue;
};
