// Every real machine's mixer layout of the shared data, as the simulated ALSA card the built
// component meets: identification finds it as the machine's sound card, named by its codec.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "simulator/alsa/AmixerLayout.h"
#include "tests/boundary/AlsaBoundary.h"
#include "tests/boundary/IdentifyReply.h"

// Only the machines that have no layouts at all leave the table empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealMachineLayout);

namespace {

class RealMachineLayout : public AlsaBoundary, public testing::WithParamInterface<std::string> {};

std::string RowName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(info.param.find_last_of('/') + 1);
    name = name.substr(0, name.rfind(".txt"));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

TEST_P(RealMachineLayout, IsIdentifiedAsTheMachinesSoundCard) {
    AlsaMachineLayout machine = AlsaMachineLayout::OfAmixerLayout(GetParam());
    Start(machine);
    std::string reply = component->Execute("<id/>");
    std::vector<XmlObject> devices = Devices(reply);
    ASSERT_FALSE(devices.empty()) << reply;
    EXPECT_EQ(devices[0].GetAttributeValue("name", ""), "Audio0") << reply;
    EXPECT_EQ(devices[0].GetAttributeValue("description", ""), machine.cards[0].card.mixerName);
    EXPECT_TRUE(devices[0].FindObjects("error").empty()) << reply;
}

INSTANTIATE_TEST_SUITE_P(Corpus, RealMachineLayout, testing::ValuesIn(MixerLayoutFiles()), RowName);

}  // namespace
