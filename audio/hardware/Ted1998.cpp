/*
 * Moves single bytes to and from the fixture's relay registers by one of two routes, picked by a
 * flag that starts as indirect. The handshake sends known values and compares the replies, and the
 * first mismatch clears the flag for good. Reads and writes consult the flag on each call, so
 * identification has to come before the first access wherever the fixture may not answer.
 */
#include "audio/hardware/Ted1998.h"

#include <cstdint>

#include "audio/hardware/Ted1998Identification.h"
#include "common/HardwareAccess.h"

using namespace ted1998;

namespace {

constexpr unsigned int highestPort = 0xFFFF;

std::uint8_t HighByte(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

// The value goes out in the low byte but the reply is taken from the high byte: after 0xA5 a word
// of 0x3C00 passes, while a bus repeating 0x00A5 yields 0x00 and fails.
bool DataPortAnswers(const Exchange& exchange) {
    dvmIoportoutw(dataPort, exchange.sent);
    return HighByte(dvmIoportinw(dataPort)) == exchange.answer;
}

bool ControlPortAnswers(const Exchange& exchange) {
    dvmIoportoutb(controlPort, exchange.sent);
    return HighByte(dvmIoportinw(dataPort)) == exchange.answer;
}

bool IndexPortEchoes(std::uint8_t value) {
    dvmIoportoutb(indexPort, value);
    return dvmIoportinb(indexPort) == value;
}

// Each check runs only when the ones before it passed.
bool FixtureAnswersHandshake() {
    // This index stays selected through both exchange loops. The echo loop then overwrites it, so
    // later accesses must send their own index byte.
    dvmIoportoutb(indexPort, readIndexA);
    for (const Exchange& exchange : dataExchanges)
        if (!DataPortAnswers(exchange)) return false;
    for (const Exchange& exchange : controlExchanges)
        if (!ControlPortAnswers(exchange)) return false;
    for (std::uint8_t value : echoBytes)
        if (!IndexPortEchoes(value)) return false;
    return true;
}

// The index bytes of a fixture register; false for any other number.
bool RegisterIndexes(unsigned int port, std::uint8_t& readIndex, std::uint8_t& writeIndex) {
    if (port == registerA) {
        readIndex = readIndexA;
        writeIndex = writeIndexA;
        return true;
    }
    if (port == registerB) {
        readIndex = readIndexB;
        writeIndex = writeIndexB;
        return true;
    }
    return false;
}

}  // namespace

Ted1998::Ted1998() : indirectAccess(true) {}

Ted1998::~Ted1998() = default;

void Ted1998::IdentifyTed1998() {
    if (!FixtureAnswersHandshake()) indirectAccess = false;
}

void Ted1998::TedOutport(unsigned int port, unsigned char value) {
    if (!indirectAccess) {
        // Ports are 16 bits; a wider number would be cut down to some unrelated port.
        if (port <= highestPort) dvmIoportoutb(static_cast<std::uint16_t>(port), value);
        return;
    }
    std::uint8_t readIndex = 0;
    std::uint8_t writeIndex = 0;
    if (!RegisterIndexes(port, readIndex, writeIndex)) return;
    // The index byte must go first, since it picks both register and direction: a write to 0x1292
    // sends 0x50 to port 0x176, then the value to 0x171.
    dvmIoportoutb(indexPort, writeIndex);
    dvmIoportoutb(accessPort, value);
}

unsigned char Ted1998::TedInport(unsigned int port) {
    if (!indirectAccess) {
        if (port > highestPort) return 0;
        return dvmIoportinb(static_cast<std::uint16_t>(port));
    }
    std::uint8_t readIndex = 0;
    std::uint8_t writeIndex = 0;
    if (!RegisterIndexes(port, readIndex, writeIndex)) return 0;
    dvmIoportoutb(indexPort, readIndex);
    return dvmIoportinb(accessPort);
}
