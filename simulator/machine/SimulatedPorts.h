#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio/hardware/Ted1998Identification.h"
#include "common/HardwareAccess.h"

// The I/O port space of a simulated PC, installed in the common library's port hook for the
// object's lifetime. It may hold the audio test fixture with its two relay registers (0x1292
// and 0x1293), attached either straight to those port numbers or to the secondary ATA ports,
// where it answers the identification handshake with the values the component shares with it.
// Ports nothing answers on read as all ones, as an empty bus does. Every access is logged in
// order: "outb 0x176 0x51", "inb 0x171 0x44", "outw 0x170 0x00a5", "inw 0x170 0x3c00".
class SimulatedPorts : public PortSpace {
public:
    enum class Fixture { Absent, Direct, Indirect };
    // A step of the handshake at which the fixture can be made to answer wrongly.
    enum class HandshakeStep { None, FirstData, SecondData, FirstControl, SecondControl, FirstEcho, SecondEcho };

    explicit SimulatedPorts(Fixture fixture = Fixture::Indirect);
    ~SimulatedPorts() override;
    SimulatedPorts(const SimulatedPorts&) = delete;
    SimulatedPorts& operator=(const SimulatedPorts&) = delete;

    void SetFixture(Fixture attached);
    void SpoilHandshakeStep(HandshakeStep step);

    // A relay register's value as the fixture holds it (0 at power-up); 0 for other numbers.
    std::uint8_t Register(unsigned int number) const;
    void SetRegister(unsigned int number, std::uint8_t value);

    std::vector<std::string> Accesses() const;
    void ClearAccesses();

    std::uint8_t InByte(std::uint16_t port) override;
    void OutByte(std::uint16_t port, std::uint8_t value) override;
    std::uint16_t InWord(std::uint16_t port) override;
    void OutWord(std::uint16_t port, std::uint16_t value) override;

private:
    static int RegisterSlot(unsigned int number);
    std::uint8_t* RegisterAt(unsigned int number);
    std::uint8_t* IndirectRegister(bool forWriting);
    std::uint8_t AnswerTo(std::uint8_t sent, const ted1998::Exchange (&pair)[2], HandshakeStep first) const;
    std::uint8_t ReadByte(std::uint16_t port);
    void WriteByte(std::uint16_t port, std::uint8_t value);

    mutable std::mutex mutex;
    Fixture fixture;
    HandshakeStep spoiled = HandshakeStep::None;
    std::uint8_t registers[2] = {};
    std::uint8_t index = 0;
    std::uint16_t dataWord = 0xFFFF;
    std::vector<std::string> accesses;
};
