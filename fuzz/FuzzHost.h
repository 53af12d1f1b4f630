#pragma once
#include <string>
#include <vector>

// The host's side for the fuzz targets and the seed maker: every event must be one
// well-formed XML element (FuzzFailure otherwise); each operator prompt is answered at once,
// with the next scripted reply while there is one and with the first button after that.
// Nothing is recorded, so a run of any length keeps its size. The callback may be called on
// any thread.
class FuzzHost {
public:
    static char* Callback(const char* xml);
    // The replies for the prompts of the commands that follow, in order; replaces what was left.
    static void Script(const std::vector<std::string>& replies);
    // Events seen since the process started.
    static unsigned long EventCount();
};
