#pragma once
#include <string>

#include "device/Device.h"

// A stand-in that carries only a name, for looking devices up in the set.
class SearchDevice : public Device {
public:
    SearchDevice() = default;
    explicit SearchDevice(const std::string& name);

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "SearchDevice"; }
    Persistent* CreateCopy() const override { return new SearchDevice(*this); }
    void DoID(XmlObject& element, bool catalog) override;
};
