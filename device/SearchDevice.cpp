#include "device/SearchDevice.h"

#include "core/ClassRegistrar.h"

ClassRegistrar<SearchDevice> SearchDeviceClassRegistrar;

SearchDevice::SearchDevice(const std::string& name) : Device(name, false) {}

// A stand-in is never part of the saved state: it carries nothing in the file.
void SearchDevice::ReadAndWrite(ptstream&, direction, unsigned int) {}

void SearchDevice::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void SearchDevice::DoID(XmlObject&, bool) {}
