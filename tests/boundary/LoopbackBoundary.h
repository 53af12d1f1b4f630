#pragma once
// Runs of the loopback measurement tests through the built library, as a host makes them: the
// interactive tests' boundary bench (mixer, console, player, scripted host) with the machine's
// port space simulated and the test fixture on the secondary ATA ports. No recorder is
// installed, so every run meets the sound card as it is here: it cannot record. Shared by the
// boundary tests of all eight loopback tests.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "simulator/machine/SimulatedPorts.h"

// One row of a loopback run table: the run's extra attributes, and the mixer writes and relay
// register values the bench must see, in order.
struct LoopbackRunCase {
    const char* label;
    const char* attributes;
    std::vector<std::string> mixerWrites;
    std::vector<int> relayWrites;
};

// Failure messages name the row, not its bytes.
inline void PrintTo(const LoopbackRunCase& row, std::ostream* out) { *out << row.label; }

class LoopbackBoundary : public BoundaryRun {
protected:
    void SetUp() override {
        BoundaryRun::SetUp();
        // Discovery is not under test here.
        if (mixer) mixer->ClearWrites();
    }

    // The error element's content: the second text of the error, with the run's additions.
    static std::string ErrorTextOf(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects("error");
        return errors.empty() ? "" : errors.front().GetContent();
    }

    // The messages of the prompts the host was shown, in order.
    std::vector<std::string> PromptMessages() const {
        std::vector<std::string> messages;
        for (const std::string& text : host.EventsTagged("diagPrompt"))
            messages.push_back(XmlObject(text).GetContent());
        return messages;
    }

    // The values written to relay register 0x1292, in order: through the secondary ATA ports
    // (its write index, then the byte) or, in direct mode, to port 0x1292 itself.
    std::vector<int> RelayWrites() const {
        std::vector<int> values;
        std::vector<std::string> accesses = ports.Accesses();
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            unsigned int value = 0;
            bool indirect = accesses[i] == "outb 0x176 0x50" && i + 1 < accesses.size() &&
                            std::sscanf(accesses[i + 1].c_str(), "outb 0x171 0x%x", &value) == 1;
            if (indirect || std::sscanf(accesses[i].c_str(), "outb 0x1292 0x%x", &value) == 1)
                values.push_back(static_cast<int>(value));
        }
        return values;
    }

    SimulatedPorts ports{SimulatedPorts::Fixture::Indirect};
};
