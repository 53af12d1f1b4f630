/*
 * Checks what survives when device objects are saved, loaded or copied. SaveAndLoad sends a device
 * through a file and lets the class registry build the new object, while the copy cases use the
 * copy constructor, CreateCopy and CopyFromPointer. Name, texts, busy flag, interfaces, tests and
 * diagnoses come through both ways; properties do not. Tests and diagnoses must be new objects
 * belonging to the new device, since devices own them and delete them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Persist.h"
#include "common/PersistentClassRegistry.h"
#include "device/Property.h"
#include "device/SearchDevice.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/device/FakeDevices.h"

namespace {

// Writes one object entry for `device` and reads it back through the class registry.
std::unique_ptr<BenchDevice> SaveAndLoad(const Device& device) {
    // The file lies inside this directory, so the object has to stay in scope until reading is
    // done.
    TempDirectory directory;
    std::string path = directory.Path() + "/device.bin";
    {
        optstream out(path.c_str());
        out << static_cast<const Persistent*>(&device);
        // Closing first lets the check below cover the final write as well, and the file is
        // complete before it is opened for reading.
        out.close();
        EXPECT_TRUE(out.good());
    }
    iptstream in(path.c_str());
    // Starts as null, so a read that creates nothing ends in a null result, which the callers
    // assert on.
    Persistent* object = nullptr;
    in >> object;
    // Holds the object in case it is not a BenchDevice, and then deletes it. Ownership is released
    // just when the cast succeeds, so there is exactly one owner at the end.
    std::unique_ptr<Persistent> owned(object);
    BenchDevice* typed = dynamic_cast<BenchDevice*>(object);
    if (typed) owned.release();
    return std::unique_ptr<BenchDevice>(typed);
}

// A device with something in every list.
class StockedDevice : public ::testing::Test {
protected:
    // Gives each list an entry and each text a value different from the default, so anything lost
    // on the way shows up in a comparison.
    void SetUp() override {
        device.SetCaption("Sound Card");
        device.SetDescription("Multimedia audio controller");
        device.SetBusyFlag(true);
        device.AddInterface("pci0", "PCI bus", "Host bridge", parentRole);
        device.AddInterface("speaker0", "Speaker", "", childRole);
        device.AddProperty(new Property("irq", "Interrupt", "5"));
        device.AddTest(new BenchTest("toneTest", &device, "Tone"));
        device.AddTest(new BenchTest("wavePlayTest", &device));
        BenchDiagnosis* diagnosis = new BenchDiagnosis("mixerCheck", &device);
        diagnosis->SetCaption("Mixer check");
        diagnosis->SetDescription("Reads every channel");
        // Set to true so that the two ways can be told apart: a copy keeps the flag, a loaded
        // diagnosis comes back with false.
        diagnosis->SetFlag(true);
        device.AddDiagnosis(diagnosis);
    }

    BenchDevice device{"card0", false};
};

std::vector<std::string> TestNames(const Device& device) {
    std::vector<std::string> names;
    for (const Test* test : device.GetTests()) names.push_back(test->GetName());
    return names;
}

}  // namespace

TEST_F(StockedDevice, SavedAndLoadedKeepsEverythingButProperties) {
    std::unique_ptr<BenchDevice> loaded = SaveAndLoad(device);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetName(), "card0");
    EXPECT_EQ(loaded->GetCaption(), "Sound Card");
    EXPECT_EQ(loaded->GetDescription(), "Multimedia audio controller");
    EXPECT_TRUE(loaded->IsBusy());
    ASSERT_EQ(loaded->GetInterfaces().size(), 2u);
    EXPECT_EQ(loaded->GetInterfaces()[0].GetName(), "pci0");
    EXPECT_EQ(loaded->GetInterfaces()[0].GetCaption(), "PCI bus");
    EXPECT_EQ(loaded->GetInterfaces()[0].GetDescription(), "Host bridge");
    EXPECT_EQ(loaded->GetInterfaces()[0].GetRole(), parentRole);
    EXPECT_EQ(loaded->GetInterfaces()[1].GetRole(), childRole);
    // The property added in SetUp is not part of the saved record, so the loaded device starts
    // without properties.
    EXPECT_TRUE(loaded->GetProperties().empty());
    EXPECT_EQ(TestNames(*loaded), (std::vector<std::string>{"toneTest", "wavePlayTest"}));
    EXPECT_EQ(loaded->FindTest("toneTest")->GetCaption(), "Tone");
}

// An address from the saving device would be useless after loading, so the loaded device has to
// enter itself as the owner of its tests and diagnoses.
TEST_F(StockedDevice, LoadedTestsAndDiagnosesPointAtTheLoadedDevice) {
    std::unique_ptr<BenchDevice> loaded = SaveAndLoad(device);
    ASSERT_TRUE(loaded);
    for (const ::Test* test : loaded->GetTests()) EXPECT_EQ(test->GetDevice(), loaded.get());
    ASSERT_EQ(loaded->GetDiagnoses().size(), 1u);
    const Diagnosis* diagnosis = loaded->GetDiagnoses()[0];
    EXPECT_EQ(diagnosis->GetDevice(), loaded.get());
    EXPECT_EQ(diagnosis->GetName(), "mixerCheck");
    EXPECT_EQ(diagnosis->GetCaption(), "Mixer check");
    EXPECT_EQ(diagnosis->GetDescription(), "Reads every channel");
    // The flag is not part of the saved record.
    EXPECT_FALSE(dynamic_cast<const BenchDiagnosis*>(diagnosis)->Flag());
}

TEST(DevicePersistence, AnIdleEmptyDeviceComesBackIdleAndEmpty) {
    BenchDevice device("speaker0", false);
    // The constructor sets the caption to "Device". Emptying it shows that loading restores the
    // saved text and does not leave a default in place.
    device.SetCaption("");
    std::unique_ptr<BenchDevice> loaded = SaveAndLoad(device);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetName(), "speaker0");
    EXPECT_EQ(loaded->GetCaption(), "");
    EXPECT_FALSE(loaded->IsBusy());
    EXPECT_TRUE(loaded->GetTests().empty());
    EXPECT_TRUE(loaded->GetInterfaces().empty());
    EXPECT_TRUE(loaded->GetDiagnoses().empty());
}

// The names match while the pointers differ, so the copy has test and diagnosis objects of its
// own. Sharing them would make both devices delete the same objects.
TEST_F(StockedDevice, CopyIsDeepForTestsAndDiagnosesButLeavesPropertiesOut) {
    BenchDevice copy(device);
    EXPECT_EQ(copy.GetName(), "card0");
    EXPECT_EQ(copy.GetCaption(), "Sound Card");
    EXPECT_TRUE(copy.IsBusy());
    EXPECT_EQ(copy.GetInterfaces().size(), 2u);
    EXPECT_TRUE(copy.GetProperties().empty());
    EXPECT_EQ(TestNames(copy), TestNames(device));
    for (std::size_t i = 0; i < copy.GetTests().size(); ++i) EXPECT_NE(copy.GetTests()[i], device.GetTests()[i]);
    ASSERT_EQ(copy.GetDiagnoses().size(), 1u);
    EXPECT_NE(copy.GetDiagnoses()[0], device.GetDiagnoses()[0]);
    EXPECT_EQ(copy.GetDiagnoses()[0]->GetCaption(), "Mixer check");
    // Copying keeps the flag, in contrast to saving and loading.
    EXPECT_TRUE(dynamic_cast<const BenchDiagnosis*>(copy.GetDiagnoses()[0])->Flag());
}

TEST_F(StockedDevice, ACopiedDiagnosisExaminesTheCopy) {
    // CreateCopy returns a Persistent pointer to a new object, which the caller owns; hence the
    // cast and the unique_ptr.
    std::unique_ptr<Device> copy(dynamic_cast<Device*>(device.CreateCopy()));
    ASSERT_TRUE(copy);
    // A pointer taken over unchanged would still lead to the source device and dangle once that is
    // destroyed.
    EXPECT_EQ(copy->GetDiagnoses()[0]->GetDevice(), copy.get());
}

TEST_F(StockedDevice, DestroyingTheOriginalLeavesTheCopyWhole) {
    int before = BenchTest::destroyed;
    // The original is itself a copy, so it can be destroyed without touching the fixture's device.
    auto original = std::make_unique<BenchDevice>(device);
    BenchDevice copy(*original);
    original.reset();
    // Two, because the original's own toneTest and wavePlayTest go with it; the two tests held by
    // the copy must survive.
    EXPECT_EQ(BenchTest::destroyed - before, 2);
    EXPECT_EQ(TestNames(copy), (std::vector<std::string>{"toneTest", "wavePlayTest"}));
    EXPECT_EQ(copy.GetDiagnoses()[0]->GetName(), "mixerCheck");
}

// An object of another class is ignored without an error, and so is the device itself. A real
// source replaces the name too, so card0 turns into card1.
TEST(DeviceCopyFromPointer, OnlyAnotherObjectOfTheSameClassIsCopied) {
    BenchDevice device("card0", false);
    device.SetCaption("Sound Card");
    SearchDevice probe("probe1");
    device.CopyFromPointer(&probe);
    // Copying from itself must be recognised first; a copy that cleared the target before reading
    // would lose the data.
    device.CopyFromPointer(&device);
    EXPECT_EQ(device.GetName(), "card0");
    EXPECT_EQ(device.GetCaption(), "Sound Card");

    BenchDevice other("card1", false);
    other.SetCaption("Second card");
    device.CopyFromPointer(&other);
    EXPECT_EQ(device.GetName(), "card1");
    EXPECT_EQ(device.GetCaption(), "Second card");
}

// The class check works in this direction as well: a BenchDevice does not change the name of a
// SearchDevice.
TEST(SearchDeviceCopyFromPointer, OnlyAnotherSearchDeviceIsCopied) {
    SearchDevice probe("card3");
    BenchDevice device("card0", false);
    probe.CopyFromPointer(&device);
    probe.CopyFromPointer(&probe);
    EXPECT_EQ(probe.GetName(), "card3");
    SearchDevice other("card4");
    probe.CopyFromPointer(&other);
    EXPECT_EQ(probe.GetName(), "card4");
}

// Interface follows the same rule, and a real source replaces the role along with the texts.
TEST(InterfaceCopyFromPointer, OnlyAnotherInterfaceIsCopied) {
    Interface relation("pci0", "PCI bus", "", parentRole);
    BenchDevice device("card0", false);
    relation.CopyFromPointer(&device);
    relation.CopyFromPointer(&relation);
    EXPECT_EQ(relation.GetName(), "pci0");
    Interface other("speaker0", "Speaker", "Internal", siblingRole);
    relation.CopyFromPointer(&other);
    EXPECT_EQ(relation.GetName(), "speaker0");
    EXPECT_EQ(relation.GetDescription(), "Internal");
    EXPECT_EQ(relation.GetRole(), siblingRole);
}

// Loading depends on this registration, since the registry creates an object from its class name.
// The created object must report that same name, or it could not be saved and found again.
TEST(DeviceModelRegistration, SearchDeviceAndInterfaceAreCreatableByName) {
    for (const char* className : {"SearchDevice", "Interface"}) {
        std::unique_ptr<Persistent> object(PersistentClassRegistry::Create(className));
        ASSERT_TRUE(object) << className;
        EXPECT_EQ(object->GetRealClassName(), className);
    }
}
