// What the ALSA path meets on real machines, through the built library: a card another program
// holds, cards without the recording's rate, a laptop codec whose capture path starts switched
// off, a USB headset, an AMD laptop whose HDMI audio comes first on the bus, a device named by
// the operator, and devices that keep time as real ones do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "tests/boundary/AlsaBoundary.h"
#include "tests/boundary/LoadScale.h"

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace {

const char frequencyResponse[] = "frequencyResponseTest";
const char mono[] = "TestRecordingFormat=\"SelectMono\"";

class AlsaMachineQuirks : public AlsaBoundary {
protected:
    // Every event the host was sent during the runs.
    void KeepEvents() {
        host.OnEvent([this](const std::string& text) {
            events.push_back(text);
            return std::string();
        });
    }
    bool EventMentions(const std::string& a, const std::string& b) const {
        for (const std::string& event : events)
            if (event.find(a) != std::string::npos && event.find(b) != std::string::npos) return true;
        return false;
    }
    // The frames per second, buffer and period of every stream the bench's PCM carried.
    struct Stream {
        int rate = 0;
        long buffer = 0;
        long period = 0;
    };
    std::vector<Stream> Streams() const {
        std::vector<Stream> streams;
        static const std::regex pattern(R"((?:playback|capture) \d ch (\d+) Hz .*buffer (\d+) period (\d+))");
        for (const std::string& line : Pcm().Log()) {
            std::smatch match;
            if (std::regex_search(line, match, pattern))
                streams.push_back({std::stoi(match[1]), std::stol(match[2]), std::stol(match[3])});
        }
        return streams;
    }
    static AlsaMachineLayout WithRates(std::vector<unsigned int> rates) {
        AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
        machine.rates["0"] = std::move(rates);
        return machine;
    }

    // The error's description, content and detail, where the interface's reason goes.
    static std::string ErrorWithDetail(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects("error");
        return ErrorOf(result) + (errors.empty() ? "" : " " + errors.front().GetAttributeValue("detail", ""));
    }

    std::vector<std::string> events;
};

}  // namespace

// A kernel device held by another program puts a blocking opener to sleep until it is let go;
// the component opens without waiting and goes through the shared device instead.
TEST_F(AlsaMachineQuirks, ABusyCardIsNeverWaitedForAndGoesThroughTheSharedDevice) {
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.busyCards = {"0"};
    Start(machine);
    component->Execute("<id/>");
    XmlObject result = RunOnStation(frequencyResponse, mono);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    // A blocking open of the busy card would have waited ("waited busy") as the kernel does.
    EXPECT_THAT(Pcm().Log(), Contains("open 0 capture: busy"));
    EXPECT_THAT(Pcm().Log(), Contains(HasSubstr("open default capture")));
    EXPECT_THAT(Pcm().Log(), Not(Contains(HasSubstr("waited"))));
}

// A device the operator named has no fallback: its being busy is the test's error.
TEST_F(AlsaMachineQuirks, ABusyNamedDeviceFailsTheTestSayingWhatToDo) {
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.busyCards = {"0"};
    Start(machine, "<config component=\"vudozeraze.so\" audioDevice=\"plughw:0,0\"/>");
    KeepEvents();
    component->Execute("<id/>");
    XmlObject result = RunOnStation(frequencyResponse, mono + std::string(" retries=\"0\""));
    EXPECT_EQ(StateOf(result), "failed");
    EXPECT_THAT(ErrorWithDetail(result),
                AllOf(HasSubstr("Cannot open the sound card for recording"), HasSubstr("plughw:0,0"),
                      HasSubstr("Device or resource busy"), HasSubstr("\"default\"")));
    // The tone that could not be played was told to the operator before the verdict.
    EXPECT_TRUE(EventMentions("Cannot open the sound card for playback", "plughw:0,0"));
}

namespace {

struct RateRow {
    const char* card;
    std::vector<unsigned int> rates;
    int expected;  // 0: no stream can run
};

void PrintTo(const RateRow& row, std::ostream* out) { *out << row.card; }

const RateRow rateRows[] = {
    // alsa-lib's rate_near would take 16000 Hz here, which cannot carry the 10 kHz tone.
    {"telephony rates and two fast ones", {8000, 16000, 44100, 48000}, 48000},
    {"fast rates only", {44100, 48000, 96000}, 48000},
    {"CD rate only", {44100}, 44100},
    {"slow rates only", {8000, 16000}, 0},
};

class AlsaCardRates : public AlsaMachineQuirks, public testing::WithParamInterface<RateRow> {};

}  // namespace

TEST_P(AlsaCardRates, PlayAndRecordAtTheCardsOwnRateNeverBelow22050) {
    Start(WithRates(GetParam().rates));
    component->Execute("<id/>");
    XmlObject result = RunOnStation(frequencyResponse, mono);
    if (GetParam().expected == 0) {
        EXPECT_EQ(StateOf(result), "failed");
        EXPECT_THAT(ErrorOf(result), HasSubstr("Sound card format not supported"));
        return;
    }
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    std::vector<Stream> streams = Streams();
    ASSERT_FALSE(streams.empty());
    for (const Stream& stream : streams) EXPECT_EQ(stream.rate, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cards, AlsaCardRates, testing::ValuesIn(rateRows));

// A sound server granted a 20 s buffer, so a stop waited for the whole tone: each stream now
// holds about 100 ms, in periods of about 20 ms.
TEST_F(AlsaMachineQuirks, EveryStreamHasABufferOfAboutATenthOfASecond) {
    Start(AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches));
    component->Execute("<id/>");
    EXPECT_EQ(StateOf(RunOnStation(frequencyResponse, mono)), "passed");
    std::vector<Stream> streams = Streams();
    ASSERT_FALSE(streams.empty());
    for (const Stream& stream : streams) {
        EXPECT_LE(stream.buffer, stream.rate * 15 / 100) << "frames";
        EXPECT_GE(stream.buffer, 2 * stream.period);
        EXPECT_LE(stream.period, stream.rate * 30 / 1000) << "frames";
    }
}

namespace {

bool Wrote(const FakeAlsaControl& control, const std::string& element, const std::string& values) {
    for (const std::string& write : control.Writes())
        if (write == element + "=" + values) return true;
    return false;
}

}  // namespace

// A laptop codec comes up recording its internal microphone with the ADC switched off and the
// jack's boost at +20 dB; the test's own input is selected and its path switched on for the
// run, and the codec is left as it came up afterwards.
TEST_F(AlsaMachineQuirks, ALaptopCodecsCapturePathIsSwitchedOnForTheJacksMicrophone) {
    Start(AlsaMachineLayout::OneCard(FakeAlsaCard::HdaLaptop()));
    component->Execute("<id/>");
    XmlObject result = RunOnStation(frequencyResponse, mono);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result) << "\n" << testing::PrintToString(station->LogLines());
    const std::string writes = testing::PrintToString(control->Writes());
    EXPECT_TRUE(Wrote(*control, "Input Source", "1")) << "\"Mic\", not \"Internal Mic\": " << writes;
    EXPECT_TRUE(Wrote(*control, "Capture Switch", "1,1")) << writes;
    EXPECT_TRUE(Wrote(*control, "Mic Boost Volume", "0,0")) << writes;
    EXPECT_FALSE(Wrote(*control, "Mic Playback Switch", "1,1")) << "the analog loopback stays muted";
    EXPECT_EQ(control->Values("Input Source"), (std::vector<long>{0}));
    EXPECT_EQ(control->Values("Capture Switch"), (std::vector<long>{0, 0}));
    EXPECT_EQ(control->Values("Mic Boost Volume"), (std::vector<long>{2, 2}));
}

TEST_F(AlsaMachineQuirks, AHeadsetsSidetoneIsNeverSwitchedOn) {
    Start(AlsaMachineLayout::OneCard(FakeAlsaCard::UsbHeadset(), ""));
    component->Execute("<id/>");
    for (const char* test : {"frequencyResponseTest", "volumeLoopbackToMicTest", "internalLoopbackToLineTest"})
        RunOnStation(test, "");
    EXPECT_FALSE(Wrote(*control, "Mic Playback Switch", "1")) << testing::PrintToString(control->Writes());
    EXPECT_EQ(control->Values("Mic Playback Switch"), (std::vector<long>{0}));
    EXPECT_EQ(control->Values("Mic Capture Switch"), (std::vector<long>{1}));
}

// The HDMI audio of the graphics is the first multimedia function on the bus; the card that
// is tested is the analog one, while the card's properties stay those of the scan.
TEST_F(AlsaMachineQuirks, AnAmdLaptopIsTestedOnItsAnalogCard) {
    Start(AlsaMachineLayout::AmdLaptop());
    std::string reply = component->Execute("<id/>");
    EXPECT_THAT(reply, HasSubstr("Realtek ALC257")) << "the analog card's name";
    EXPECT_THAT(reply, AllOf(HasSubstr("value=\"4\""), HasSubstr("value=\"1\""))) << "bus 4, function 1";
    XmlObject result = RunOnStation(frequencyResponse, mono);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    EXPECT_THAT(Pcm().Log(), Contains("open 1 capture"));
    EXPECT_THAT(Pcm().Log(), Not(Contains("open 0 capture")));
}

// The operator names the device; its control describes the card, and sound goes nowhere else.
TEST_F(AlsaMachineQuirks, ANamedDeviceCarriesMixerAndSound) {
    Start(AlsaMachineLayout::Desktop(FakeCaptureLayout::InputSourceEnum),
          "<config component=\"vudozeraze.so\" audioDevice=\"hw:0\"/>");
    std::string reply = component->Execute("<id/>");
    EXPECT_THAT(reply, HasSubstr("Bench Codec ALC1220"));
    EXPECT_THAT(reply, HasSubstr("value=\"hw:0\""));
    XmlObject result = RunOnStation(frequencyResponse, mono);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    for (const std::string& line : Pcm().Log()) {
        if (line.rfind("open ", 0) != 0) continue;
        EXPECT_EQ(line.rfind("open 0 ", 0), 0u) << line;
    }
}

// A test that selects an input the card does not have fails naming the input and the card, and
// records nothing: what the card records instead is another input than the one asked for.
TEST_F(AlsaMachineQuirks, AnInputTheCardLacksFailsTheTestNamingItAndTheCard) {
    Start(AlsaMachineLayout::OneCard(FakeAlsaCard::HdaLaptop()));
    component->Execute("<id/>");
    for (const char* source : {"SelectCD", "SelectLine"}) {
        const std::size_t logged = Pcm().Log().size();
        XmlObject result =
            RunOnStation("harmonicDistortionTest", std::string("RecSrc=\"") + source + "\" retries=\"0\"");
        EXPECT_EQ(StateOf(result), "failed") << source;
        EXPECT_THAT(ErrorWithDetail(result),
                    AllOf(HasSubstr("Recording input not on the sound card"),
                          HasSubstr(std::string(source) == "SelectCD" ? "CD input" : "Line input"), HasSubstr("hw:0"),
                          HasSubstr("Realtek ALC256")))
            << source;
        const std::vector<std::string> log = Pcm().Log();
        EXPECT_THAT(std::vector<std::string>(log.begin() + static_cast<long>(logged), log.end()),
                    Not(Contains(HasSubstr("capture"))))
            << source;
    }
    // The microphone it has is measured as before.
    EXPECT_EQ(StateOf(RunOnStation("harmonicDistortionTest", "retries=\"0\"")), "passed");
}

// A PCM without a mixer control of its own (JACK's; the bench's "default" has none) is a card all
// the same: its tests run on the device's own levels, and the operator reads so once.
TEST_F(AlsaMachineQuirks, ANamedPcmWithoutAMixerIsACardOnItsOwnLevels) {
    Start(AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches),
          "<config component=\"vudozeraze.so\" audioDevice=\"default\"/>");
    KeepEvents();
    std::string reply = component->Execute("<id/>");
    EXPECT_THAT(reply, AllOf(HasSubstr("soundCard"), HasSubstr("value=\"default\""))) << reply;
    // The card behind it as its user left it: recording the microphone, where the loop comes in.
    ASSERT_TRUE(control->SetValues("Mic Capture Switch", {1, 1}));
    for (int run = 0; run < 2; ++run) {
        XmlObject result = RunOnStation(frequencyResponse, mono + std::string(" retries=\"0\""));
        EXPECT_EQ(StateOf(result), "passed") << ErrorWithDetail(result);
    }
    EXPECT_THAT(Pcm().Log(), Contains(HasSubstr("open default capture")));
    EXPECT_THAT(Pcm().Log(), Contains(HasSubstr("open default playback")));
    EXPECT_THAT(control->Writes(), testing::IsEmpty()) << "no card's mixer is the device's";
    int told = 0;
    for (const std::string& event : events)
        if (event.find("no mixer control") != std::string::npos && event.find("own levels") != std::string::npos)
            ++told;
    EXPECT_EQ(told, 1);
}
