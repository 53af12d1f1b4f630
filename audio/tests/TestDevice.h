#pragma once
#include <string>

#include "common/VokError.h"
#include "test/Test.h"

// The test's device as the class it tests. A test read back from a damaged file can sit on a
// device of another class (or on none): that ends the run with "Device not found" instead of
// reaching hardware through the wrong object.
template <class D>
D& DeviceUnderTest(const Test& test) {
    D* device = dynamic_cast<D*>(test.GetDevice());
    if (!device) throw VokError("Device not found", test.GetName(), "");
    return *device;
}
