/*
 * Builds the simulated machine piece by piece and takes it apart in a fixed order. SetUp creates
 * the bed; the Add methods construct fakes, many of them on that bed, and hand out references that
 * stay valid until the fixture is destroyed. The destructor notes the node paths, drops the fakes,
 * then the bed, and checks the file system after each of these two stages.
 */
#include "tests/harness/BenchFixture.h"

#include <filesystem>
#include <stdexcept>

namespace {

// umockdev cannot create a node again in the bed that once had it.
template <class Fake>
void RequireFirst(const std::unique_ptr<Fake>& fake, const char* what) {
    if (fake) throw std::logic_error(std::string("a bench test adds its ") + what + " once");
}

}  // namespace

// Runs after the derived fixture's members are gone, so that nothing of the test still holds
// a node open when its fake takes it out of the bed.
BenchFixture::~BenchFixture() {
    // Without a bed SetUp has failed or never ran, and there are no nodes to check.
    if (!bed) return;
    // Root and node paths are copied now, because the objects that know them are gone by the time
    // the checks need them.
    const std::string root = bed->RootDirectory();
    const std::vector<std::string> nodes = NodePaths();
    // The ALSA fakes go before the configuration they were created under, the reverse of the order
    // in the Add methods.
    alsaPcm.reset();
    alsaSequencer.reset();
    alsaCards.clear();
    alsaConfiguration.reset();
    debugLog.reset();
    player.reset();
    ports.reset();
    toneDevices.clear();
    sequencer.reset();
    console.reset();
    mixer.reset();
    dsp.reset();
    // EXPECT rather than ASSERT, so the loop goes on and names each node left behind, and the bed
    // is still removed.
    for (const std::string& node : nodes)
        EXPECT_FALSE(std::filesystem::exists(root + node)) << node << " outlived its fake";
    bed.reset();
    EXPECT_FALSE(std::filesystem::exists(root)) << "the umockdev bed " << root << " outlived its test";
}

// Asks the living fakes, so it has to run before the first reset. Ports, player, debug log and the
// PCM side contribute no path.
std::vector<std::string> BenchFixture::NodePaths() const {
    std::vector<std::string> nodes;
    if (mixer) nodes.push_back(mixer->NodePath());
    if (dsp) nodes.push_back(dsp->NodePath());
    if (console) nodes.push_back(console->NodePath());
    if (sequencer) nodes.push_back(sequencer->NodePath());
    for (const auto& device : toneDevices) nodes.push_back(device->NodePath());
    for (const auto& card : alsaCards) nodes.push_back(card->NodePath());
    if (alsaSequencer) nodes.push_back(alsaSequencer->NodePath());
    return nodes;
}

void BenchFixture::SetUp() {
    try {
        bed = std::make_unique<BenchTestbed>();
    } catch (const std::exception& error) {
        // A fatal failure makes GoogleTest skip the test body, which would otherwise dereference a
        // null bed. It only returns from this function, though: a SetUp that overrides this one
        // goes on after the call unless it checks HasFatalFailure.
        FAIL() << error.what();
    }
}

FakeMixer& BenchFixture::AddMixer(const std::string& nodeName) {
    RequireFirst(mixer, "mixer");
    mixer = std::make_unique<FakeMixer>(*bed, nodeName);
    return *mixer;
}

FakeDsp& BenchFixture::AddDsp(const std::string& nodeName) {
    RequireFirst(dsp, "dsp");
    dsp = std::make_unique<FakeDsp>(*bed, nodeName);
    return *dsp;
}

FakeConsole& BenchFixture::AddConsole(FakeConsole::Presence presence) {
    RequireFirst(console, "console");
    console = std::make_unique<FakeConsole>(*bed, presence);
    return *console;
}

FakeSequencer& BenchFixture::AddSequencer() {
    RequireFirst(sequencer, "sequencer");
    sequencer = std::make_unique<FakeSequencer>(*bed);
    return *sequencer;
}

FakeToneDevice& BenchFixture::AddToneDevice(int eventNumber, FakeToneDevice::Kind kind) {
    // The vector holds pointers, so references returned earlier stay valid when it grows.
    toneDevices.push_back(std::make_unique<FakeToneDevice>(*bed, eventNumber, kind));
    return *toneDevices.back();
}

SimulatedPorts& BenchFixture::AddPorts(SimulatedPorts::Fixture fixture) {
    RequireFirst(ports, "port space");
    ports = std::make_unique<SimulatedPorts>(fixture);
    return *ports;
}

FakePlayer& BenchFixture::AddPlayer(const FakePlayer::Options& options) {
    RequireFirst(player, "player");
    player = std::make_unique<FakePlayer>(options);
    return *player;
}

BenchDebugLog& BenchFixture::CaptureDebugOutput() {
    RequireFirst(debugLog, "debug log");
    debugLog = std::make_unique<BenchDebugLog>();
    return *debugLog;
}

FakeAlsaControl& BenchFixture::AddAlsaCard(const FakeAlsaCard& card, int cardNumber, const std::string& pciAddress) {
    // Whichever ALSA piece is added first creates the shared configuration, before the piece
    // itself; later ones find it in place.
    if (!alsaConfiguration) alsaConfiguration = std::make_unique<AlsaBenchConfiguration>();
    alsaCards.push_back(std::make_unique<FakeAlsaControl>(*bed, card, cardNumber, pciAddress));
    return *alsaCards.back();
}

FakeAlsaSequencer& BenchFixture::AddAlsaSequencer(FakeAlsaSequencer::Synth synth) {
    RequireFirst(alsaSequencer, "ALSA sequencer");
    if (!alsaConfiguration) alsaConfiguration = std::make_unique<AlsaBenchConfiguration>();
    alsaSequencer = std::make_unique<FakeAlsaSequencer>(*bed, synth);
    return *alsaSequencer;
}

AlsaBenchPcm& BenchFixture::AddAlsaPcm() {
    RequireFirst(alsaPcm, "ALSA PCM");
    if (!alsaConfiguration) alsaConfiguration = std::make_unique<AlsaBenchConfiguration>();
    alsaPcm = std::make_unique<AlsaBenchPcm>();
    return *alsaPcm;
}
