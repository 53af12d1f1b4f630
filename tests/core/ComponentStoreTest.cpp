#include "core/ComponentStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "audio/component/AudioTestComponent.h"
#include "audio/component/SystemSpeaker.h"
#include "audio/hardware/SoundCard.h"
#include "common/Persist.h"
#include "device/SearchDevice.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Reads in binary so that no byte is translated on the way. A file that cannot be opened gives an
// empty string, not an error.
std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The stored head of an object: a four-byte 1, the length of the class name in eight bytes with
// the lowest first, the name, then four zero bytes. "AudioTestComponent" has 18 characters, so its
// entry takes 4 + 8 + 18 + 4 = 34 bytes. Only the lowest length byte is filled in, which is enough
// for names up to 255 characters.
std::string Entry(const std::string& className) {
    std::string length(8, '\0');
    length[0] = static_cast<char>(className.size());
    return std::string("\x01\0\0\0", 4) + length + className + std::string(4, '\0');
}

// An eight-byte length and then the characters, without a terminating zero: "vudozeraze.so" takes
// 8 + 13 = 21 bytes. As in Entry, the text may have 255 characters at most.
std::string Text(const std::string& text) {
    std::string length(8, '\0');
    length[0] = static_cast<char>(text.size());
    return length + text;
}

class ComponentStore : public ::testing::Test {
protected:
    std::string Save(TestComponent& component) {
        std::string path = directory.Path() + "/component.dat";
        // An ASSERT cannot be used here because it returns without a value, and this function
        // returns a string. After a failed save the test is marked as failed but runs on.
        EXPECT_TRUE(SaveComponent(component, path));
        return Bytes(path);
    }

    // LoadComponent returns a raw pointer that the caller owns. Wrapping it at once means that a
    // test which drops the result still frees the component.
    std::unique_ptr<TestComponent> Load(const std::string& bytes) {
        return std::unique_ptr<TestComponent>(LoadComponent(directory.WriteFile("load.dat", bytes)));
    }

    static std::unique_ptr<AudioTestComponent> Populated() {
        auto component = std::make_unique<AudioTestComponent>();
        component->SetComponentName("vudozeraze.so");
        auto* speaker = new SystemSpeaker("intspk");
        speaker->SetCaption("Internal speaker");
        speaker->AddInterface("Audio", "Sound card", "shares the case", siblingRole);
        auto* card = new SoundCard("Audio1");
        card->SetCaption("Audio device 1");
        card->SetDescription("Bench Audio Codec");
        card->SetBusyFlag(true);
        // The speaker goes in first although "Audio1" sorts before "intspk", capitals coming
        // before small letters. A store that kept the order of adding would therefore be noticed.
        component->AddDevice(speaker);
        component->AddDevice(card);
        return component;
    }

    TempDirectory directory;
};

}  // namespace

TEST_F(ComponentStore, EmptyComponentIsItsEntryACountOfZeroAndItsName) {
    AudioTestComponent component;
    component.SetComponentName("vudozeraze.so");
    // The whole file is 34 + 8 + 21 = 63 bytes: the entry, a device count of zero and the name.
    EXPECT_EQ(Save(component), Entry("AudioTestComponent") + std::string(8, '\0') + Text("vudozeraze.so"));
}

TEST_F(ComponentStore, DevicesComeBackInNameOrderWithoutProperties) {
    std::unique_ptr<AudioTestComponent> original = Populated();
    std::unique_ptr<TestComponent> loaded = Load(Save(*original));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetRealClassName(), "AudioTestComponent");
    EXPECT_EQ(loaded->GetComponentName(), "vudozeraze.so");
    ASSERT_EQ(loaded->GetDevices().size(), 2u);
    // The size asserted above is what makes it valid to dereference the first and second
    // positions.
    const Device* card = *loaded->GetDevices().begin();
    const Device* speaker = *std::next(loaded->GetDevices().begin());
    EXPECT_EQ(card->GetRealClassName(), "SoundCard");
    EXPECT_EQ(card->GetName(), "Audio");  // no component: names are not numbered
    EXPECT_EQ(card->GetCaption(), "Audio device 1");
    EXPECT_EQ(card->GetDescription(), "Bench Audio Codec");
    EXPECT_TRUE(card->IsBusy());
    EXPECT_EQ(speaker->GetRealClassName(), "SystemSpeaker");
    EXPECT_FALSE(speaker->IsBusy());
    ASSERT_EQ(speaker->GetInterfaces().size(), 1u);
    EXPECT_EQ(speaker->GetInterfaces()[0].GetCaption(), "Sound card");
    EXPECT_EQ(speaker->GetInterfaces()[0].GetRole(), siblingRole);
    EXPECT_TRUE(speaker->GetProperties().empty());
}

TEST_F(ComponentStore, EveryTruncationAndRandomBytesGiveNoComponent) {
    std::string bytes = Save(*Populated());
    // Tries every proper prefix, from the empty file to the one that lacks only its last byte.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(Load(bytes.substr(0, length))) << "length " << length;
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::string noise(1 + random() % 400, '\0');
        for (char& byte : noise) byte = static_cast<char>(random());
        EXPECT_FALSE(Load(noise));
        std::string flipped = bytes;
        // The mask lies between 1 and 255 and is never 0, so the chosen byte does change.
        flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
        Load(flipped);  // may or may not read back; must not crash or leak
    }
    EXPECT_TRUE(Load(bytes));
    EXPECT_FALSE(Load(bytes + "x")) << "data after the component";
}

TEST_F(ComponentStore, AFileOfAnotherClassIsNotAComponent) {
    SearchDevice stranger("Audio0");
    std::string path = directory.Path() + "/stranger.dat";
    {
        // The inner block destroys the stream before the file is loaded, so nothing is still
        // waiting to be written when LoadComponent opens it.
        optstream out(path.c_str());
        out << static_cast<const Persistent*>(&stranger);
    }
    EXPECT_FALSE(LoadComponent(path));
    EXPECT_FALSE(LoadComponent(directory.Path() + "/missing.dat"));
    EXPECT_FALSE(LoadComponent(""));
}

TEST_F(ComponentStore, AFailedSaveKeepsTheGoodFile) {
    std::unique_ptr<AudioTestComponent> component = Populated();
    std::string path = directory.Path() + "/component.dat";
    ASSERT_TRUE(SaveComponent(*component, path));
    std::string good = Bytes(path);
    // The parent directories do not exist, so no file can be created there. Like the empty path
    // below, this is reported by the return value and not by an exception.
    EXPECT_FALSE(SaveComponent(*component, directory.Path() + "/no/such/dir/component.dat"));
    EXPECT_EQ(Bytes(path), good);
    EXPECT_FALSE(SaveComponent(*component, ""));
}
