/*
 * Checks how devices get their names and how names order and separate them. A constructor that
 * numbers drops the trailing digits of the requested name and takes the lowest number that no
 * device in the current component uses. Devices therefore have to be added to the component before
 * the next one is constructed. During a catalog command, or without a component, the digits are
 * dropped but no number is added. DeviceSet then sorts by name with numbers compared by value, and
 * equal names count as the same device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Debug.h"
#include "device/DeviceSet.h"
#include "device/SearchDevice.h"
#include "tests/device/BenchComponent.h"
#include "tests/device/FakeDevices.h"

namespace {

// The existing names are put into the component first; the requested name is then passed to a
// numbering constructor.
struct NumberingCase {
    const char* label;
    std::vector<std::string> existing;
    std::string requested;
    std::string expected;
};

class DeviceNumbering : public WithBenchComponent, public ::testing::WithParamInterface<NumberingCase> {};

}  // namespace

TEST_P(DeviceNumbering, TakesTheFirstFreeNumber) {
    for (const std::string& existing : GetParam().existing)
        ASSERT_TRUE(component.AddDevice(new BenchDevice(existing, false)));
    // Leaving out the second argument turns numbering on, while the devices above were created
    // with false to keep their exact names.
    BenchDevice device(GetParam().requested);
    EXPECT_EQ(device.GetName(), GetParam().expected);
}

// For example, with card0 and card2 present the first gap gives card1. Digits are stripped at the
// end alone, so mp3player2 becomes mp3player0, and a name made up of digits is kept whole, so 42
// becomes 420. The name cardx0 does not occupy a number of card.
INSTANTIATE_TEST_SUITE_P(
    Device, DeviceNumbering,
    ::testing::Values(NumberingCase{"first", {}, "card", "card0"},
                      NumberingCase{"trailingNumberReplaced", {}, "card7", "card0"},
                      NumberingCase{"second", {"card0"}, "card5", "card1"},
                      NumberingCase{"gapFilledFirst", {"card0", "card2"}, "card", "card1"},
                      NumberingCase{"otherKindsIgnored", {"speaker0", "cardx0"}, "card", "card0"},
                      NumberingCase{
                          "pastNine", {"x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9"}, "x", "x10"},
                      NumberingCase{"onlyDigitsKept", {}, "42", "420"},
                      NumberingCase{"innerDigitsKept", {}, "mp3player2", "mp3player0"}),
    [](const ::testing::TestParamInfo<NumberingCase>& info) { return info.param.label; });

TEST_F(WithBenchComponent, TwoDevicesOfOneBaseNameGetZeroAndOne) {
    BenchDevice* first = new BenchDevice("soundCard");
    // The first device must be in the component before the second is constructed, because the
    // search for a free number looks there. Otherwise both would be called soundCard0.
    ASSERT_TRUE(component.AddDevice(first));
    BenchDevice* second = new BenchDevice("soundCard");
    ASSERT_TRUE(component.AddDevice(second));
    EXPECT_EQ(first->GetName(), "soundCard0");
    EXPECT_EQ(second->GetName(), "soundCard1");
}

// In catalog mode the name stays the bare base name. Once the mode is off, numbering starts at 0,
// since the existing device card has no number and blocks none.
TEST_F(WithBenchComponent, NoNumberDuringACatalogCommand) {
    ASSERT_TRUE(component.AddDevice(new BenchDevice("card", false)));
    component.SetCatalogInProcess(true);
    EXPECT_EQ(BenchDevice("card3").GetName(), "card");
    component.SetCatalogInProcess(false);
    EXPECT_EQ(BenchDevice("card3").GetName(), "card0");
}

TEST(DeviceNaming, NoNumberWithoutAComponent) {
    ASSERT_EQ(pTestComponent, nullptr);
    EXPECT_EQ(BenchDevice("card3").GetName(), "card");
    EXPECT_EQ(BenchDevice("card").GetName(), "card");
}

TEST_F(WithBenchComponent, UnnumberedDevicesKeepTheirName) {
    ASSERT_TRUE(component.AddDevice(new BenchDevice("card0", false)));
    EXPECT_EQ(BenchDevice("card0", false).GetName(), "card0");
    // SearchDevice keeps its digits without being told to, so it can stand for one exact name.
    EXPECT_EQ(SearchDevice("card12").GetName(), "card12");
}

TEST_F(WithBenchComponent, NewDevicesStartWithTheirTextsAndNotBusy) {
    BenchDevice device("card");
    EXPECT_EQ(device.GetCaption(), "Device");
    EXPECT_EQ(device.GetDescription(), "Device");
    EXPECT_FALSE(device.IsBusy());
    // The default constructor leaves the caption empty, whereas the constructor with a name fills
    // in "Device".
    EXPECT_EQ(BenchDevice().GetCaption(), "");
}

namespace {

// Collects debug output for the length of one test.
class DebugLines : public WithBenchComponent {
protected:
    void SetUp() override {
        WithBenchComponent::SetUp();
        EnableDebugOutput(true);
        // The sink captures this fixture, so it must not outlive it.
        SetDebugSink([this](const std::string& text) { lines.push_back(text); });
    }
    void TearDown() override {
        // Removes the sink before the fixture is destroyed; later debug output would otherwise be
        // written into a vector that is gone.
        SetDebugSink({});
        EnableDebugOutput(false);
        WithBenchComponent::TearDown();
    }
    std::vector<std::string> lines;
};

}  // namespace

// The message appears when the final name differs from the requested one, as with card3 and card0.
// A device that keeps its name writes nothing.
TEST_F(DebugLines, ARenamedDeviceIsReported) {
    BenchDevice renamed("card3");
    EXPECT_EQ(lines, std::vector<std::string>{"Device name changed from card3 to card0\n"});
    lines.clear();
    BenchDevice kept("card1", false);
    EXPECT_TRUE(lines.empty());
}

TEST(DeviceOrder, NumbersInNamesCompareByValue) {
    BenchDevice x9("x9", false), x10("x10", false), x2("x2", false);
    EXPECT_TRUE(x9 < x10);
    EXPECT_FALSE(x10 < x9);
    // The set holds pointers but orders them by device name, not by address. Plain text order
    // would give x10, x2, x9.
    DeviceSet set{&x10, &x9, &x2};
    std::vector<std::string> order;
    for (const Device* device : set) order.push_back(device->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"x2", "x9", "x10"}));
}

// Two separate objects with equal names collide in the set, and insert reports the refusal through
// its second value.
TEST(DeviceOrder, EqualNamesCannotBothBeInTheSet) {
    BenchDevice first("card0", false), again("card0", false), leadingZero("card00", false);
    DeviceSet set;
    EXPECT_TRUE(set.insert(&first).second);
    EXPECT_FALSE(set.insert(&again).second);
    // strnumcmp reads both numbers as 0, so these names are the same device too.
    EXPECT_FALSE(set.insert(&leadingZero).second);
    EXPECT_EQ(set.size(), 1u);
}

TEST_F(WithBenchComponent, TheComponentRefusesASecondDeviceOfTheSameName) {
    ASSERT_TRUE(component.AddDevice(new BenchDevice("card0", false)));
    // This device lives on the stack, so the component must not keep it when it refuses the name.
    BenchDevice duplicate("card0", false);
    EXPECT_FALSE(component.AddDevice(&duplicate));
    EXPECT_NE(component.FindDevice("card0"), &duplicate);
}
