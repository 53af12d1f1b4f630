// The user's mixer after a loopback test on the ALSA path, through the built library: whatever
// the run's verdict (passed, failed by a fault of the station, canceled by the host in the
// middle of it), every control element of the card holds the value it had before the run,
// although the run set levels, switched the recording path on and muted the outputs.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/boundary/AlsaBoundary.h"

namespace {

using CardValues = std::map<std::string, std::vector<long>>;

enum class Outcome { passed, failed, canceled };

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::passed: return "passed";
        case Outcome::failed: return "failed";
        case Outcome::canceled: return "canceled";
    }
    return "";
}

struct CardKind {
    const char* label;
    AlsaMachineLayout (*machine)();
};

const CardKind cardKinds[] = {
    {"SwitchesDesktop", [] { return AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches); }},
    {"CaptureSourceDesktop", [] { return AlsaMachineLayout::Desktop(FakeCaptureLayout::CaptureSourceList); }},
    {"InputSourceDesktop", [] { return AlsaMachineLayout::Desktop(FakeCaptureLayout::InputSourceEnum); }},
};

struct LoopbackTest {
    const char* name;
    // A fault of the station the test fails by with its defaults.
    StationFault fault;
};

const LoopbackTest loopbackTests[] = {
    {"frequencyResponseTest", StationFault::NoLoopback},
    {"harmonicDistortionTest", StationFault::NoLoopback},
    {"volumeLoopbackToMicTest", StationFault::NoLoopback},
    {"internalLoopbackToLineTest", StationFault::NoLoopback},
    {"micNoiseTest", StationFault::DeadMic},
    {"headphoneMuteLineTest", StationFault::NoLoopback},
    {"fidelityCrosstalkTest", StationFault::NoLoopback},
    {"lineMuteSpeakerTest", StationFault::NoLoopback},
};

struct AfterRunRow {
    const CardKind* card;
    const LoopbackTest* test;
    Outcome outcome;
};

void PrintTo(const AfterRunRow& row, std::ostream* out) {
    *out << row.card->label << " " << row.test->name << " " << OutcomeName(row.outcome);
}

std::vector<AfterRunRow> Rows() {
    std::vector<AfterRunRow> rows;
    for (const CardKind& card : cardKinds)
        for (const LoopbackTest& test : loopbackTests)
            for (Outcome outcome : {Outcome::passed, Outcome::failed, Outcome::canceled})
                rows.push_back({&card, &test, outcome});
    return rows;
}

std::string Show(const CardValues& values) {
    std::ostringstream text;
    for (const auto& [name, channels] : values) {
        text << "\n  " << name << " =";
        for (long value : channels) text << " " << value;
    }
    return text.str();
}

class AlsaMixerAfterRun : public AlsaBoundary, public testing::WithParamInterface<AfterRunRow> {
protected:
    CardValues Values() const {
        CardValues values;
        control->Inspect([&](const FakeAlsaCard& card) {
            for (const FakeAlsaElement& element : card.elements) values[element.name] = element.values;
        });
        return values;
    }

    // A user's own settings, unlike any level or choice a test makes: each volume uneven
    // between its sides, each list at its last item.
    void SetUsersMixer() {
        std::vector<FakeAlsaElement> elements;
        control->Inspect([&](const FakeAlsaCard& card) { elements = card.elements; });
        for (const FakeAlsaElement& element : elements) {
            std::vector<long> values = element.values;
            for (std::size_t channel = 0; channel < values.size(); ++channel) {
                if (element.kind == FakeAlsaElement::Kind::Integer)
                    values[channel] = element.maximum * (channel % 2 ? 7 : 2) / 9;
                if (element.kind == FakeAlsaElement::Kind::Enumerated)
                    values[channel] = static_cast<long>(element.items.size()) - 1;
            }
            control->SetValues(element.name, values);
        }
    }
};

}  // namespace

TEST_P(AlsaMixerAfterRun, IsAsTheRunFoundIt) {
    const AfterRunRow& row = GetParam();
    Start(row.card->machine());
    component->Execute("<id/>");
    SetUsersMixer();
    const CardValues before = Values();
    if (row.outcome == Outcome::failed) station->SetFaults({row.test->fault});

    // The run's own mixer settings, seen while it runs; the cancel comes as soon as there are some.
    bool changedDuringRun = false;
    bool cancelled = false;
    host.OnEvent([&](const std::string&) {
        if (!changedDuringRun && Values() != before) changedDuringRun = true;
        if (row.outcome == Outcome::canceled && changedDuringRun && !cancelled) {
            cancelled = true;
            std::thread([&] {
                component->Execute(std::string("<cancelTest device=\"") + card + "\" test=\"" + row.test->name +
                                   "\"/>");
            }).join();
        }
        return std::string();
    });
    XmlObject result = RunOnStation(row.test->name, "retries=\"0\"");

    EXPECT_EQ(StateOf(result), OutcomeName(row.outcome)) << ErrorOf(result);
    EXPECT_TRUE(changedDuringRun) << "the run set nothing on the card";
    const CardValues after = Values();
    EXPECT_EQ(after, before) << "before:" << Show(before) << "\nafter:" << Show(after);
}

INSTANTIATE_TEST_SUITE_P(Runs, AlsaMixerAfterRun, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<AfterRunRow>& info) {
                             return std::string(info.param.card->label) + "_" + info.param.test->name + "_" +
                                    OutcomeName(info.param.outcome);
                         });
