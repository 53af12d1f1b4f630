#pragma once
#include <initializer_list>
#include <string>

#include "simulator/machine/BenchTestbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

// What every fake device node of the test bed shares: its device record in the bed, for a fake
// that answers requests itself a umockdev handler attached to the node, and at the end the
// handler detached and the device and its node taken out of the bed again.
// Made once per node and bed: umockdev cannot create a node again in a bed that had it.
class BenchNode {
public:
    BenchNode(const BenchNode&) = delete;
    BenchNode& operator=(const BenchNode&) = delete;

    // The node's path, "/dev/" followed by the node name.
    const std::string& NodePath() const { return nodePath; }

protected:
    // One handler signal of umockdev ("handle-ioctl", "handle-write") and the fake's function.
    struct Signal {
        const char* name;
        void (*callback)();
    };

    // The signal `name` calling `callback` (a static member of the fake taking the handler,
    // its client and the fake).
    template <class Result, class... Arguments>
    static Signal On(const char* name, Result (*callback)(Arguments...)) {
        return {name, reinterpret_cast<void (*)()>(callback)};
    }

    // Puts nothing in the bed yet.
    BenchNode(BenchTestbed& bed, std::string devicePath, std::string nodePath);
    // Detaches the handler (when attached) and removes the device (when added).
    ~BenchNode();

    // Adds the device with its node to the bed; throws when the bed rejects the record.
    void AddDevice(const std::string& subsystem);
    // Attaches a fresh handler to the node with `signals` calling back with `self`; throws
    // (and keeps no handler) when umockdev refuses, naming `what`.
    void AttachHandler(std::initializer_list<Signal> signals, void* self, const std::string& what);
    // Stops the handler's calls; a fake whose handler reads its own members calls this first in
    // its destructor, while those members still exist. Nothing when none is attached.
    void DetachHandler();

    BenchTestbed& bed;

private:
    std::string devicePath;
    std::string nodePath;
    bool added = false;
    UMockdevIoctlBase* handler = nullptr;
    void* handlerData = nullptr;
};
