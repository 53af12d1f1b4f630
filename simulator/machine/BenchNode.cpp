#include "simulator/machine/BenchNode.h"

#include <umockdev.h>

#include "simulator/machine/BenchGlib.h"

BenchNode::BenchNode(BenchTestbed& bed, std::string devicePath, std::string nodePath)
    : bed(bed), devicePath(std::move(devicePath)), nodePath(std::move(nodePath)) {}

BenchNode::~BenchNode() {
    DetachHandler();
    if (added) bed.RemoveDevice(devicePath, nodePath);
}

void BenchNode::AddDevice(const std::string& subsystem) {
    const std::string nodeName = nodePath.substr(std::string("/dev/").size());
    bed.AddDevice("P: " + devicePath + "\nN: " + nodeName + "\nE: SUBSYSTEM=" + subsystem + "\nE: DEVNAME=" + nodePath +
                  "\n");
    added = true;
}

void BenchNode::AttachHandler(std::initializer_list<Signal> signals, void* self, const std::string& what) {
    UMockdevIoctlBase* fresh = umockdev_ioctl_base_new();
    for (const Signal& signal : signals) g_signal_connect(fresh, signal.name, G_CALLBACK(signal.callback), self);
    GError* error = nullptr;
    umockdev_testbed_attach_ioctl(bed.Get(), nodePath.c_str(), fresh, &error);
    if (error) g_object_unref(fresh);
    ThrowOnGError(error, "attaching " + what);
    handler = fresh;
    handlerData = self;
}

void BenchNode::DetachHandler() {
    if (!handler) return;
    // umockdev keeps its own reference to the handler and may still deliver a late event (a
    // reader connecting as the test ends) after the detach: none may reach the fake any more.
    g_signal_handlers_disconnect_by_data(handler, handlerData);
    umockdev_testbed_detach_ioctl(bed.Get(), nodePath.c_str(), nullptr);
    g_object_unref(handler);
    handler = nullptr;
}
