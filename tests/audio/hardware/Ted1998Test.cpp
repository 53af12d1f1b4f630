/*
 * Checks how Ted1998 chooses between two ways of reaching its registers and which port accesses
 * each way makes. SimulatedPorts stands in for the hardware and logs accesses as text, which the
 * tests compare in exact order with strings built by the helpers below. An object starts in
 * indirect mode, going through an index port and a data port; a failed handshake moves it to
 * direct mode, where the register number is itself the port. Tests that check later traffic clear
 * the log after the handshake.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/hardware/Ted1998.h"
#include "audio/hardware/Ted1998Identification.h"
#include "common/StringUtils.h"
#include "simulator/machine/SimulatedPorts.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Fixture = SimulatedPorts::Fixture;
using Step = SimulatedPorts::HandshakeStep;

namespace {

// These must match the simulator's log text character for character: bytes are padded to two hex
// digits, words to four, and the port is not padded. OutByte(0x176, 0x50) gives "outb 0x176 0x50".
std::string OutByte(unsigned int port, unsigned int value) { return strprintf("outb 0x%x 0x%02x", port, value); }
std::string InByte(unsigned int port, unsigned int value) { return strprintf("inb 0x%x 0x%02x", port, value); }
std::string OutWord(unsigned int port, unsigned int value) { return strprintf("outw 0x%x 0x%04x", port, value); }
std::string InWord(unsigned int port, unsigned int value) { return strprintf("inw 0x%x 0x%04x", port, value); }

// The port accesses of a handshake that the fixture answers all the way.
std::vector<std::string> AnsweredHandshake() {
    using namespace ted1998;
    // One index write, then a write and a read for each of two data exchanges, two control
    // exchanges and two echo bytes: 1 + 4 + 4 + 4 = 13 accesses.
    std::vector<std::string> accesses = {OutByte(indexPort, readIndexA)};
    for (const Exchange& exchange : dataExchanges) {
        accesses.push_back(OutWord(dataPort, exchange.sent));
        // The answer arrives in the high byte of the word with the low byte zero, so an answer of
        // 0x12 would be logged as 0x1200.
        accesses.push_back(InWord(dataPort, exchange.answer << 8));
    }
    for (const Exchange& exchange : controlExchanges) {
        accesses.push_back(OutByte(controlPort, exchange.sent));
        // Control exchanges write a byte to the control port, but their answer is still read as a
        // word from the data port.
        accesses.push_back(InWord(dataPort, exchange.answer << 8));
    }
    for (std::uint8_t value : echoBytes) {
        accesses.push_back(OutByte(indexPort, value));
        accesses.push_back(InByte(indexPort, value));
    }
    return accesses;
}

}  // namespace

TEST(Ted1998Identification, ValuesTellTheFixtureFromAnEmptyBusAnEchoAndADrive) {
    using namespace ted1998;
    for (const auto* pair : {dataExchanges, controlExchanges}) {
        EXPECT_NE(pair[0].sent, pair[1].sent);
        for (int which = 0; which < 2; ++which) {
            // An answer of 0xFF would match the 0xFFFF that an absent fixture returns, and one
            // equal to the byte sent would let a mere echo pass.
            EXPECT_NE(pair[which].answer, 0xFF);
            EXPECT_NE(pair[which].answer, 0x00);
            EXPECT_NE(pair[which].answer, pair[which].sent);
        }
    }
    // Bit 2 of the device control register resets the drives of the channel.
    for (const Exchange& exchange : controlExchanges) EXPECT_EQ(exchange.sent & 0x04, 0);
    // With two different values, a port stuck at one value cannot pass both echo checks.
    EXPECT_NE(echoBytes[0], echoBytes[1]);
    for (std::uint8_t value : echoBytes) EXPECT_NE(value, 0xFF);
}

TEST(Ted1998, StartsInIndirectMode) {
    SimulatedPorts ports(Fixture::Absent);
    Ted1998 fixture;
    EXPECT_TRUE(fixture.IsIndirect());
    EXPECT_THAT(ports.Accesses(), IsEmpty());
}

TEST(Ted1998, AnsweredHandshakeKeepsIndirectMode) {
    SimulatedPorts ports(Fixture::Indirect);
    Ted1998 fixture;
    fixture.IdentifyTed1998();
    EXPECT_TRUE(fixture.IsIndirect());
    EXPECT_EQ(ports.Accesses(), AnsweredHandshake());
}

TEST(Ted1998, EachHandshakeCheckEndsTheHandshakeInDirectModeWhenItFails) {
    // Accesses up to and including the read of the spoiled check.
    const struct {
        // Each check ends in a read after the opening index write, so check n stops at access 2n +
        // 1: 3 for the first, 13 for the sixth.
        Step step;
        std::size_t accesses;
    } cases[] = {{Step::FirstData, 3},     {Step::SecondData, 5}, {Step::FirstControl, 7},
                 {Step::SecondControl, 9}, {Step::FirstEcho, 11}, {Step::SecondEcho, 13}};
    std::vector<std::string> answered = AnsweredHandshake();
    for (const auto& row : cases) {
        // Fresh objects for each row, because a failed handshake leaves a Ted1998 in direct mode
        // for good.
        SimulatedPorts ports(Fixture::Indirect);
        ports.SpoilHandshakeStep(row.step);
        Ted1998 fixture;
        fixture.IdentifyTed1998();
        EXPECT_FALSE(fixture.IsIndirect()) << row.accesses;
        std::vector<std::string> accesses = ports.Accesses();
        ASSERT_THAT(accesses, SizeIs(row.accesses));
        // The last read carries the spoiled value and cannot match; what came before must equal
        // the answered handshake. For the first row that is two accesses.
        accesses.pop_back();
        EXPECT_EQ(accesses, std::vector<std::string>(answered.begin(), answered.begin() + row.accesses - 1));
    }
}

TEST(Ted1998, HandshakeFailedAtTheFirstCheckLeavesDirectModeForGood) {
    using namespace ted1998;
    SimulatedPorts ports(Fixture::Absent);
    Ted1998 fixture;
    fixture.IdentifyTed1998();
    EXPECT_FALSE(fixture.IsIndirect());
    EXPECT_THAT(ports.Accesses(), ElementsAre(OutByte(indexPort, readIndexA), OutWord(dataPort, dataExchanges[0].sent),
                                              InWord(dataPort, 0xFFFF)));

    // The same Ted1998 now meets a fixture that answers. The handshake runs in full again, yet the
    // mode stays direct.
    ports.SetFixture(Fixture::Indirect);
    ports.ClearAccesses();
    fixture.IdentifyTed1998();
    EXPECT_EQ(ports.Accesses(), AnsweredHandshake());
    EXPECT_FALSE(fixture.IsIndirect());

    ports.ClearAccesses();
    fixture.TedOutport(registerA, 0x44);
    EXPECT_THAT(ports.Accesses(), ElementsAre(OutByte(0x1292, 0x44)));
}

TEST(Ted1998, IndirectWritesGoThroughTheAtaPortsWithTheRegistersIndex) {
    const struct {
        unsigned int reg;
        unsigned int other;
        std::uint8_t index;
    } cases[] = {{0x1292, 0x1293, 0x50}, {0x1293, 0x1292, 0x52}};
    // Writing 0x1292 selects index 0x50 and writing 0x1293 selects 0x52; the other register must
    // stay zero.
    for (const auto& row : cases) {
        SimulatedPorts ports(Fixture::Indirect);
        Ted1998 fixture;
        fixture.TedOutport(row.reg, 0x44);
        EXPECT_THAT(ports.Accesses(), ElementsAre(OutByte(0x176, row.index), OutByte(0x171, 0x44))) << row.reg;
        EXPECT_EQ(ports.Register(row.reg), 0x44) << row.reg;
        EXPECT_EQ(ports.Register(row.other), 0x00) << row.reg;
    }
}

TEST(Ted1998, IndirectReadsGoThroughTheAtaPortsWithTheRegistersIndex) {
    const struct {
        unsigned int reg;
        std::uint8_t index;
        std::uint8_t value;
    } cases[] = {{0x1292, 0x51, 0x05}, {0x1293, 0x53, 0x40}};
    for (const auto& row : cases) {
        SimulatedPorts ports(Fixture::Indirect);
        // The two registers hold different values, so reading through the wrong index shows up in
        // the result.
        ports.SetRegister(0x1292, 0x05);
        ports.SetRegister(0x1293, 0x40);
        Ted1998 fixture;
        EXPECT_EQ(fixture.TedInport(row.reg), row.value) << row.reg;
        EXPECT_THAT(ports.Accesses(), ElementsAre(OutByte(0x176, row.index), InByte(0x171, row.value))) << row.reg;
    }
}

TEST(Ted1998, InIndirectModeOtherRegistersTouchNoPort) {
    SimulatedPorts ports(Fixture::Indirect);
    ports.SetRegister(0x1292, 0x44);
    Ted1998 fixture;
    // 0x11292 would become 0x1292 if cut to 16 bits; the register keeping its 0x44 instead of
    // taking the 7 shows that it is not.
    for (unsigned int number : {0x1290u, 0x1291u, 0x1294u, 0x176u, 0x171u, 0x0u, 0x11292u}) {
        fixture.TedOutport(number, 7);
        EXPECT_EQ(fixture.TedInport(number), 0) << number;
    }
    EXPECT_THAT(ports.Accesses(), IsEmpty());
    EXPECT_EQ(ports.Register(0x1292), 0x44);
}

class Ted1998DirectMode : public testing::Test {
protected:
    // The handshake has to fail first, as a new object is indirect. Clearing the log leaves each
    // test with its own accesses.
    void SetUp() override {
        fixture.IdentifyTed1998();
        ASSERT_FALSE(fixture.IsIndirect());
        ports.ClearAccesses();
    }

    SimulatedPorts ports{Fixture::Direct};
    Ted1998 fixture;
};

TEST_F(Ted1998DirectMode, WritesTheByteToThePortNumberItself) {
    fixture.TedOutport(0x1292, 0x44);
    EXPECT_THAT(ports.Accesses(), ElementsAre(OutByte(0x1292, 0x44)));
    EXPECT_EQ(ports.Register(0x1292), 0x44);
}

TEST_F(Ted1998DirectMode, ReadsTheByteFromThePortNumberItself) {
    ports.SetRegister(0x1293, 0x05);
    EXPECT_EQ(fixture.TedInport(0x1293), 0x05);
    EXPECT_THAT(ports.Accesses(), ElementsAre(InByte(0x1293, 0x05)));
}

TEST_F(Ted1998DirectMode, AnyPortNumberIsUsedAsItIs) {
    fixture.TedOutport(0x300, 0x01);
    // Nothing was stored at 0x301, and the simulated bus reads 0xFF there.
    EXPECT_EQ(fixture.TedInport(0x301), 0xFF);
    EXPECT_THAT(ports.Accesses(), ElementsAre(OutByte(0x300, 0x01), InByte(0x301, 0xFF)));
}

TEST_F(Ted1998DirectMode, NumbersBeyondSixteenBitsReachNoOtherPort) {
    fixture.TedOutport(0x11292, 0x44);
    // The read gives 0 rather than the bus's 0xFF, since no port is touched.
    EXPECT_EQ(fixture.TedInport(0x11292), 0);
    EXPECT_THAT(ports.Accesses(), IsEmpty());
}
