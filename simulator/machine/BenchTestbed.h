#pragma once
#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;

// One umockdev test bed: while it lives, /dev and /sys of this process are the bed's. The
// fake devices are added to it; only one should exist at a time. Refuses to start when the
// process does not run with umockdev's preload library, so a bench never reaches real devices.
class BenchTestbed {
public:
    BenchTestbed();
    ~BenchTestbed();
    BenchTestbed(const BenchTestbed&) = delete;
    BenchTestbed& operator=(const BenchTestbed&) = delete;

    UMockdevTestbed* Get() const { return bed; }
    // The directory that stands in for "/" of /dev and /sys.
    std::string RootDirectory() const;
    // Adds a device from a umockdev record ("P: ...\nN: ...\n"); throws when it is rejected.
    void AddDevice(const std::string& record);
    // Creates an empty directory (with its parents) in the bed: it hides the machine's own
    // directory of that name, such as "/dev/input".
    void AddEmptyDirectory(const std::string& path);
    // Removes the device at sysfs path `devicePath` ("/devices/...") and its node ("/dev/...").
    // umockdev does not let the same node be created again in this bed.
    void RemoveDevice(const std::string& devicePath, const std::string& nodePath);

private:
    UMockdevTestbed* bed;
    // umockdev names its bed's directory without saying whose it is: a link named after this
    // process (TempDirectory's prefix) points at it, so that a later start can remove the bed
    // of a killed process.
    std::string ownerLink;
};
