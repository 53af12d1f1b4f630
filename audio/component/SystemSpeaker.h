#pragma once
#include <string>

#include "device/Device.h"

// The PC's internal speaker; always present, never probed.
class SystemSpeaker : public Device {
public:
    SystemSpeaker() = default;
    // Numbered: "intspk" becomes "intspk0".
    explicit SystemSpeaker(const std::string& name);
    SystemSpeaker(const SystemSpeaker& other) = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "SystemSpeaker"; }
    Persistent* CreateCopy() const override { return new SystemSpeaker(*this); }
    std::string GetClassName() const override;
    void DoID(XmlObject& element, bool catalog) override;

    // Sounds the speaker at `frequency` Hz; 0 silences it.
    void pctone(int frequency);
};
