#pragma once
#include <functional>
#include <memory>

#include "host/HostOptions.h"
#include "host/MediaWorkspace.h"
#include "host/WorkingDirectoryLock.h"
#include "host/Bench.h"

// One invocation of rodadev-host after its command line was read: the media directory, the
// simulated bench when asked for, the component session and the command, with every failure
// turned into one line on standard error and the exit status.
class HostProgram {
public:
    explicit HostProgram(const HostOptions& options);
    int Run();

private:
    // TMPDIR made absolute, or /tmp in place of one that others may write into without the
    // sticky bit (with a warning), for the host and all it starts.
    static void UseSafeTemporaryRoot();
    // The working directory made for an installed media directory, when one was made.
    std::unique_ptr<MediaWorkspace> EnterMediaDirectory() const;
    std::unique_ptr<WorkingDirectoryLock> HoldWorkingDirectory() const;
    std::unique_ptr<Bench> StartBench() const;
    int WithComponent(Bench* bench);
    static int Guarded(const std::function<int()>& body);

    const HostOptions& options;
};
