// Registration, copies and saving of the frequency response, harmonic distortion, volume
// loopback and internal loopback tests: only the Test part travels, the parameters are always
// the object's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "audio/component/TestCatalog.h"
#include "audio/tests/loopback/FrequencyResponseTest.h"
#include "audio/tests/loopback/HarmonicDistortionTest.h"
#include "audio/tests/loopback/InternalLoopbackToLineTest.h"
#include "audio/tests/loopback/VolumeLoopbackToMicTest.h"
#include "common/Persist.h"
#include "common/PersistentClassRegistry.h"
#include "tests/audio/tests/loopback/LoopbackBench.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Names in element order, with the retry count included. Captions, defaults and limits are left
// out, so a comparison of these lists does not notice a change to them.
std::vector<std::string> ParameterNames(::Test& test) {
    std::vector<std::string> names;
    for (const XmlObject& parameter : XmlObject(test.GetXmlString()).FindObjects(xmldef::parameter))
        names.push_back(parameter.GetAttributeValue(xmldef::name, ""));
    return names;
}

// Sends a card, with the tests it holds, through a file and returns the loaded one. The result is
// null if the object read is no SoundCard, so callers must check it before use.
std::unique_ptr<SoundCard> SaveAndLoad(const SoundCard& card) {
    TempDirectory directory;
    std::string path = directory.Path() + "/card.bin";
    {
        // The inner block ends the writing stream before the same path is opened for reading.
        optstream out(path.c_str());
        out << static_cast<const Persistent*>(&card);
        out.close();
    }
    iptstream in(path.c_str());
    Persistent* object = nullptr;
    in >> object;
    // Holds the object until its type is known, so an object of another class is deleted on
    // return.
    std::unique_ptr<Persistent> owned(object);
    SoundCard* typed = dynamic_cast<SoundCard*>(object);
    // Released only after a successful cast; otherwise two unique_ptrs would delete the same card.
    if (typed) owned.release();
    return std::unique_ptr<SoundCard>(typed);
}

// Its tests reach the members through this->, because in a typed test the base class depends on
// the type parameter.
template <class T>
class LoopbackTestObject : public LoopbackBench {
protected:
    // A run without a recorder: it fails at its first recording and leaves a failed state.
    void RunWithoutRecorder(::Test& test) {
        // With no source the recording cannot succeed, and with retries at 0 there is one try. The
        // failed status this leaves behind is what the copy and save tests look for.
        SoundCard::SetRecordingSource(nullptr);
        RunTest(test, {{xmldef::retries, "0"}});
        // An ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(test.GetStatus(), xmldef::failed);
    }
};

using LoopbackTests =
    testing::Types<FrequencyResponseTest, HarmonicDistortionTest, VolumeLoopbackToMicTest, InternalLoopbackToLineTest>;
TYPED_TEST_SUITE(LoopbackTestObject, LoopbackTests);

// The class name comes from a sample object, so the test follows whatever name the class reports
// and needs no table of names.
TYPED_TEST(LoopbackTestObject, IsRegisteredUnderItsClassNameWithItsXmlName) {
    TypeParam sample(nullptr);
    std::unique_ptr<Persistent> created(PersistentClassRegistry::Create(sample.GetRealClassName()));
    TypeParam* typed = dynamic_cast<TypeParam*>(created.get());
    ASSERT_NE(typed, nullptr) << sample.GetRealClassName();
    EXPECT_EQ(typed->GetName(), sample.GetName());
    EXPECT_EQ(ParameterNames(*typed), ParameterNames(sample));
    EXPECT_TRUE(typed->LocksDevice());
}

TYPED_TEST(LoopbackTestObject, CopyKeepsTheRunStateAndHasParametersOfItsOwn) {
    auto original = std::make_unique<TypeParam>(&this->card);
    this->RunWithoutRecorder(*original);
    // Taken now because the source object is deleted before the comparison.
    std::vector<std::string> names = ParameterNames(*original);
    std::unique_ptr<Persistent> copy(original->CreateCopy());
    original.reset();
    TypeParam* typed = dynamic_cast<TypeParam*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetStatus(), xmldef::failed);
    EXPECT_EQ(typed->GetDevice(), &this->card);
    EXPECT_EQ(ParameterNames(*typed), names);
    // Parsing writes into the parameters: they must be the copy's, not the deleted original's.
    this->RunWithoutRecorder(*typed);
}

TYPED_TEST(LoopbackTestObject, CopyFromPointerTakesOnlyItsOwnClass) {
    TypeParam source(&this->card);
    this->RunWithoutRecorder(source);
    TypeParam target(nullptr);
    FrequencyResponseTest other(&this->card);
    // A status no run produces here, which sets this object apart from the failed source.
    other.SetStatus("elsewhere");
    // Skipped for FrequencyResponseTest, where the other object has the target's own class and
    // would rightly be copied.
    if (!std::is_same<TypeParam, FrequencyResponseTest>::value) {
        target.CopyFromPointer(&other);
        EXPECT_EQ(target.GetDevice(), nullptr) << "another class leaves the test unchanged";
    }
    // The target began without a device, so the card and the failed status can only have come from
    // this copy.
    target.CopyFromPointer(&source);
    EXPECT_EQ(target.GetDevice(), &this->card);
    EXPECT_EQ(target.GetStatus(), xmldef::failed);
    EXPECT_EQ(ParameterNames(target), ParameterNames(source));
}

TYPED_TEST(LoopbackTestObject, SavedWithItsCardAndReadBackAsTheSameTest) {
    // Created with plain new because AddTest hands it to the card, which owns its tests; it must
    // not be deleted here.
    auto* test = new TypeParam(&this->card);
    this->card.AddTest(test);
    // Run before saving, so that the record holds a status a newly built test would not have.
    this->RunWithoutRecorder(*test);
    std::unique_ptr<SoundCard> loaded = SaveAndLoad(this->card);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetTests().size(), 1u);
    TypeParam* restored = dynamic_cast<TypeParam*>(loaded->GetTests().front());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetName(), test->GetName());
    EXPECT_EQ(restored->GetStatus(), xmldef::failed);
    EXPECT_EQ(restored->GetCaption(), test->GetCaption());
    // The restored test must belong to the loaded card, not to the one it was saved from.
    EXPECT_EQ(restored->GetDevice(), loaded.get());
    EXPECT_EQ(ParameterNames(*restored), ParameterNames(*test));
}

}  // namespace

// Creates each test the catalog offers, in catalog order, and looks only at the four names after
// waveRecordTest. Tests may be added elsewhere without breaking this.
TEST(LoopbackTestCatalog, SoundCardOffersTheFourRightAfterTheRecordTestInOrder) {
    SoundCard card("Audio1");
    std::vector<std::string> names;
    for (SoundCardTestCreator create : SoundCardTestCreators()) {
        std::unique_ptr<::Test> test(create(&card));
        names.push_back(test->GetName());
    }
    auto record = std::find(names.begin(), names.end(), "waveRecordTest");
    ASSERT_NE(record, names.end());
    // The record test and its four followers make five entries. With fewer, record + 5 below would
    // run past the end.
    ASSERT_GE(names.end() - record, 5);
    EXPECT_EQ(std::vector<std::string>(record + 1, record + 5),
              (std::vector<std::string>{"harmonicDistortionTest", "frequencyResponseTest", "volumeLoopbackToMicTest",
                                        "internalLoopbackToLineTest"}));
}
