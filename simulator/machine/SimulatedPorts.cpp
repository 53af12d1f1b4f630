/*
 * Answers port accesses from memory while installed as the library's port space. The public
 * methods take the mutex, which is not recursive, and the private helpers rely on it being held.
 * With the Direct fixture a port number is itself the register number; with the Indirect one a
 * byte written to the index port selects what the access port reaches. Handshake writes leave
 * their answer in dataWord, where the next InWord on the data port finds it.
 */
#include "simulator/machine/SimulatedPorts.h"

#include "audio/hardware/Ted1998Identification.h"
#include "common/StringUtils.h"

using namespace ted1998;

namespace {

constexpr std::uint8_t emptyBusByte = 0xFF;
constexpr std::uint16_t emptyBusWord = 0xFFFF;

// Works because each First step is directly followed by its Second in the enum: FirstData is 1,
// SecondData 2.
SimulatedPorts::HandshakeStep Next(SimulatedPorts::HandshakeStep step) {
    return static_cast<SimulatedPorts::HandshakeStep>(static_cast<int>(step) + 1);
}

}  // namespace

SimulatedPorts::SimulatedPorts(Fixture fixture) : fixture(fixture) { dvmSetPortSpace(this); }

// Clears the hook instead of restoring an earlier one, so two of these objects must not overlap.
SimulatedPorts::~SimulatedPorts() { dvmSetPortSpace(nullptr); }

void SimulatedPorts::SetFixture(Fixture attached) {
    std::lock_guard<std::mutex> lock(mutex);
    // Only the wiring changes: register values, the selected index, the pending answer and the
    // spoiled step carry over.
    fixture = attached;
}

void SimulatedPorts::SpoilHandshakeStep(HandshakeStep step) {
    std::lock_guard<std::mutex> lock(mutex);
    // One step is spoiled at a time; None makes the fixture answer correctly again.
    spoiled = step;
}

std::uint8_t SimulatedPorts::Register(unsigned int number) const {
    std::lock_guard<std::mutex> lock(mutex);
    // Looks the register up by number whatever fixture is attached, so a test can inspect it
    // without leaving a line in the access log.
    int slot = RegisterSlot(number);
    return slot < 0 ? 0 : registers[slot];
}

void SimulatedPorts::SetRegister(unsigned int number, std::uint8_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (std::uint8_t* kept = RegisterAt(number)) *kept = value;
}

std::vector<std::string> SimulatedPorts::Accesses() const {
    std::lock_guard<std::mutex> lock(mutex);
    return accesses;
}

void SimulatedPorts::ClearAccesses() {
    std::lock_guard<std::mutex> lock(mutex);
    accesses.clear();
}

std::uint8_t SimulatedPorts::InByte(std::uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex);
    std::uint8_t value = ReadByte(port);
    accesses.push_back(strprintf("inb 0x%x 0x%02x", port, value));
    return value;
}

void SimulatedPorts::OutByte(std::uint16_t port, std::uint8_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    accesses.push_back(strprintf("outb 0x%x 0x%02x", port, value));
    WriteByte(port, value);
}

std::uint16_t SimulatedPorts::InWord(std::uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex);
    // Reading does not use the answer up; it stays until another data or control write replaces
    // it.
    std::uint16_t value = fixture == Fixture::Indirect && port == dataPort ? dataWord : emptyBusWord;
    accesses.push_back(strprintf("inw 0x%x 0x%04x", port, value));
    return value;
}

void SimulatedPorts::OutWord(std::uint16_t port, std::uint16_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    accesses.push_back(strprintf("outw 0x%x 0x%04x", port, value));
    // The access is logged even when nothing answers. Otherwise only the low byte counts: an
    // answer of 0x3C is read back as 0x3C00, and an unknown byte gives 0xFF00.
    if (fixture != Fixture::Indirect || port != dataPort) return;
    // The fixture answers a test word in the high byte of the next word read.
    dataWord = static_cast<std::uint16_t>(AnswerTo(value & 0xFF, dataExchanges, HandshakeStep::FirstData) << 8);
}

int SimulatedPorts::RegisterSlot(unsigned int number) {
    if (number == registerA) return 0;
    if (number == registerB) return 1;
    return -1;
}

std::uint8_t* SimulatedPorts::RegisterAt(unsigned int number) {
    int slot = RegisterSlot(number);
    return slot < 0 ? nullptr : &registers[slot];
}

// The register the last index byte selected for this direction, if any.
std::uint8_t* SimulatedPorts::IndirectRegister(bool forWriting) {
    // Reading and writing use separate index values, so an index chosen for one direction does not
    // select the register for the other.
    if (index == (forWriting ? writeIndexA : readIndexA)) return &registers[0];
    if (index == (forWriting ? writeIndexB : readIndexB)) return &registers[1];
    return nullptr;
}

// The answer to one of a pair of exchanges; a wrong one at the spoiled step, all ones to
// anything the fixture does not know.
std::uint8_t SimulatedPorts::AnswerTo(std::uint8_t sent, const Exchange (&pair)[2], HandshakeStep first) const {
    for (int which = 0; which < 2; ++which) {
        if (pair[which].sent != sent) continue;
        bool spoil = spoiled == (which == 0 ? first : Next(first));
        // Inverting every bit guarantees a wrong answer, for example 0xC3 in place of 0x3C.
        return spoil ? static_cast<std::uint8_t>(~pair[which].answer) : pair[which].answer;
    }
    return emptyBusByte;
}

std::uint8_t SimulatedPorts::ReadByte(std::uint16_t port) {
    if (fixture == Fixture::Direct) {
        std::uint8_t* value = RegisterAt(port);
        return value ? *value : emptyBusByte;
    }
    if (fixture != Fixture::Indirect) return emptyBusByte;
    if (port == indexPort) {
        // The index port echoes the last byte written to it. Only the value returned is altered,
        // by its lowest bit (0x51 would read as 0x50); the stored index keeps selecting the right
        // register.
        bool spoil = (spoiled == HandshakeStep::FirstEcho && index == echoBytes[0]) ||
                     (spoiled == HandshakeStep::SecondEcho && index == echoBytes[1]);
        return spoil ? static_cast<std::uint8_t>(index ^ 0x01) : index;
    }
    if (port != accessPort) return emptyBusByte;
    std::uint8_t* value = IndirectRegister(false);
    return value ? *value : emptyBusByte;
}

void SimulatedPorts::WriteByte(std::uint16_t port, std::uint8_t value) {
    if (fixture == Fixture::Direct) {
        if (std::uint8_t* kept = RegisterAt(port)) *kept = value;
        return;
    }
    if (fixture != Fixture::Indirect) return;
    if (port == indexPort) {
        index = value;
    } else if (port == controlPort) {
        // Shares dataWord with the data exchanges, so a data answer must be read before the next
        // control byte is sent.
        dataWord = static_cast<std::uint16_t>(AnswerTo(value, controlExchanges, HandshakeStep::FirstControl) << 8);
    } else if (port == accessPort) {
        // Without a matching write index the byte is dropped.
        if (std::uint8_t* kept = IndirectRegister(true)) *kept = value;
    }
}
