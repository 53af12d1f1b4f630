#pragma once
#include <cstdint>

// The audio test fixture's ports, register codes and identification values. The component's
// handshake and the simulated fixture of the test bench both read them from here, so the two
// can never disagree.
namespace ted1998 {

// The fixture's two relay registers, by the numbers the tests use for them.
constexpr unsigned int registerA = 0x1292;
constexpr unsigned int registerB = 0x1293;

// Ports of the secondary ATA channel that the fixture answers on in indirect mode.
constexpr std::uint16_t dataPort = 0x170;     // 16-bit data register
constexpr std::uint16_t accessPort = 0x171;   // features/error register: the register's data byte
constexpr std::uint16_t indexPort = 0x176;    // drive/head register: which register, which way
constexpr std::uint16_t controlPort = 0x376;  // device control register

// Index bytes written to indexPort before a register's data byte moves through accessPort.
constexpr std::uint8_t readIndexA = 0x51;
constexpr std::uint8_t writeIndexA = 0x50;
constexpr std::uint8_t readIndexB = 0x53;
constexpr std::uint8_t writeIndexB = 0x52;

// One identification exchange: what the component sends and what the fixture answers in the
// high byte of the next data-port word.
struct Exchange {
    std::uint8_t sent;
    std::uint8_t answer;
};

// The test words go to the data port as 16-bit words carrying these values in the low byte.
// No answer is 0x00 or 0xFF, which an empty or floating bus would give, or the byte sent,
// which a plain echo would give.
constexpr Exchange dataExchanges[2] = {{0xA5, 0x3C}, {0x69, 0xC6}};

// Test bytes for the device control register. Bit 2 (SRST) stays clear in both, so that a real
// drive on the secondary channel is not reset when the fixture is not there.
constexpr Exchange controlExchanges[2] = {{0x0A, 0x5B}, {0x08, 0xE4}};

// Bytes written to the index port and expected back unchanged.
constexpr std::uint8_t echoBytes[2] = {0xA4, 0x5B};

}  // namespace ted1998
