/*
 * Checks a list that holds pointers to parameters of several kinds, fills them from a command
 * element, and can be saved and read back. The first fixture owns its parameters as members and
 * only lends them to the list, and its tests cover insertion, Parse, ToXml and copying. The second
 * fixture saves lists to a file and loads them, which creates new parameters on the heap.
 * CountedParameter counts living objects there, to show who frees them: DeleteParameters, the last
 * copy of a loaded list, or a read that fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/FrontendError.h"
#include "common/Persist.h"
#include "common/PersistentClassRegistry.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/ParameterList.h"
#include "parameter/StringParameter.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// The parameters a loopback test sets up, in its catalog order.
class ParameterListTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.AddOption("Line", "Line in", "Record from the line input");
        source.AddOption("Mic", "Microphone", "Record from the microphone");
        volume.Set("mainVolume", "Main volume", "Master output level in percent", 75, 0, 100);
        SetParameters();
    }

    // What a test does when it is added to its device and again before every run.
    void SetParameters() {
        list.Insert(&removeTed);
        list.Insert(&userPrompt);
        list.Insert(&source);
        list.Insert(&volume);
    }

    // The device and test attributes belong to the command and match no parameter, so Parse has to
    // pass over them.
    static XmlObject Command(const std::string& attributes) {
        return XmlObject("<runTest device=\"Sound Card\" test=\"frequencyResponseTest\" " + attributes + "/>");
    }

    BooleanParameter removeTed{"removeTed", "Remove equipment", "Ask to remove the fixture", true};
    StringParameter userPrompt{"userPrompt", "Instruction", "Shown before a retry", "Connect the cable"};
    EnumerationParameter source{"RecSrc", "Recording source", "Input that records the loopback", "Line"};
    NumericParameter<int> volume;
    // Holds the addresses of the members above. Inserting does not hand over ownership, and the
    // list must not free them, since they are not heap objects.
    ParameterList list;
};

TEST_F(ParameterListTest, InsertKeepsEachParameterOnceInItsFirstPlace) {
    // Repeats what SetUp has already done. Neither the second round, the extra insert nor the null
    // pointer may add or move an entry, because the XML follows this order.
    SetParameters();
    list.Insert(&source);
    list.Insert(nullptr);
    const std::vector<Parameter*> expected = {&removeTed, &userPrompt, &source, &volume};
    EXPECT_EQ(list.GetParameters(), expected);

    XmlObject element = list.ToXml();
    std::vector<std::string> names;
    for (const XmlObject& child : element.GetObjects()) names.push_back(child.GetAttributeValue("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"removeTed", "userPrompt", "RecSrc", "mainVolume"}));
}

TEST_F(ParameterListTest, ParseSetsEachParameterFromItsAttribute) {
    EXPECT_FALSE(list.Parse(Command("removeTed=\"0\" userPrompt=\"Plug in\" RecSrc=\"Mic\" mainVolume=\"MAX-10\"")));
    EXPECT_FALSE(removeTed.GetValue());
    EXPECT_EQ(userPrompt.GetValue(), "Plug in");
    EXPECT_EQ(source.GetValue(), "Mic");
    EXPECT_EQ(volume.GetValue(), 90);
}

TEST_F(ParameterListTest, ParseWithoutAttributesResetsEveryParameterToItsDefault) {
    list.Parse(Command("removeTed=\"0\" userPrompt=\"Plug in\" RecSrc=\"Mic\" mainVolume=\"20\""));
    // The second command must not leave values of the first behind: a missing attribute has the
    // same effect as an empty text, which selects the default.
    list.Parse(Command(""));
    EXPECT_TRUE(removeTed.GetValue());
    EXPECT_EQ(userPrompt.GetValue(), "Connect the cable");
    EXPECT_EQ(source.GetValue(), "Line");
    EXPECT_EQ(volume.GetValue(), 75);
}

TEST_F(ParameterListTest, ParseStopsAtARefusedValue) {
    list.Parse(Command("removeTed=\"0\" userPrompt=\"Plug in\" RecSrc=\"Mic\" mainVolume=\"20\""));
    try {
        // Parameters are set in list order and nothing is rolled back. removeTed has become true
        // and userPrompt, which has no attribute, has gone back to its default before "mic" is
        // refused. RecSrc keeps "Mic", and mainVolume is not reached, so it stays at 20 and not
        // 30.
        list.Parse(Command("removeTed=\"1\" RecSrc=\"mic\" mainVolume=\"30\""));
        ADD_FAILURE() << "accepted";
    } catch (const FrontendError& error) {
        EXPECT_EQ(error.GetText2(), "You entered 'mic', please enter a value from the list instead.\n");
    }
    EXPECT_TRUE(removeTed.GetValue());
    EXPECT_EQ(userPrompt.GetValue(), "Connect the cable");
    EXPECT_EQ(source.GetValue(), "Mic");
    EXPECT_EQ(volume.GetValue(), 20);
}

TEST_F(ParameterListTest, ToXmlIsAnElementWithoutATag) {
    XmlObject element = list.ToXml();
    EXPECT_EQ(element.GetTag(), "");
    ASSERT_EQ(element.GetObjects().size(), 4u);
    EXPECT_EQ(element.GetObjects()[2].FindObjects("textItem").size(), 2u);
    EXPECT_EQ(element.GetObjects()[3].GetAttributeValue("max"), "100");
    std::string text;
    for (const XmlObject& child : element.GetObjects()) text += child.GetXmlString();
    // Without a tag there is no enclosing element, so the text is just that of the children joined
    // together.
    EXPECT_EQ(element.GetXmlString(), text);
    EXPECT_TRUE(list.UnitTest());
}

TEST_F(ParameterListTest, CopiesShareTheParameters) {
    ParameterList copy(list);
    userPrompt.SetValue("Changed");
    // The vectors hold pointers, so equality means the very same objects and not merely equal
    // ones. A value set through any of the lists, or on the member itself, is seen by all of them.
    EXPECT_EQ(copy.GetParameters(), list.GetParameters());
    std::unique_ptr<Persistent> made(list.CreateCopy());
    EXPECT_EQ(dynamic_cast<ParameterList&>(*made).GetParameters(), list.GetParameters());
}

// A parameter that counts its living objects, to see what a read back list leaves behind.
class CountedParameter : public StringParameter {
public:
    CountedParameter() { ++living; }
    // Has to count as well, since CreateCopy comes through here; otherwise the destructor would
    // take the count below the real number.
    CountedParameter(const CountedParameter& other) : StringParameter(other) { ++living; }
    ~CountedParameter() override { --living; }
    // Must equal the name registered in SetUpTestSuite, because a saved object is created again
    // through that name.
    std::string GetRealClassName() const override { return "CountedParameter"; }
    Persistent* CreateCopy() const override { return new CountedParameter(*this); }
    // Shared by all tests of the program, so each test has to bring it back to 0 for the next one.
    static int living;
};
int CountedParameter::living = 0;

Persistent* CreateCounted() { return new CountedParameter(); }

class ParameterListFile : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, so the class is known by the time a test
    // loads a file.
    static void SetUpTestSuite() {
        PersistentClassRegistry::RegisterPersistentClass({"CountedParameter", &CreateCounted, nullptr});
    }

    void Save(ParameterList& saved) {
        optstream out(path.c_str());
        out << static_cast<const Persistent&>(saved);
        out.close();
        // A fatal check leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(out.good());
    }

    void Load(ParameterList& loaded) {
        iptstream in(path.c_str());
        in >> static_cast<Persistent&>(loaded);
    }

    TempDirectory directory;
    std::string path = directory.Path() + "/list";
};

TEST_F(ParameterListFile, ReadsBackNewParametersThatDeleteParametersFrees) {
    BooleanParameter flag("extFreq", "Extended frequencies", "Use the extended set", true);
    StringParameter prompt("userPrompt", "Instruction", "Shown before a retry", "Connect");
    prompt.SetValue("Plug in");
    EnumerationParameter format("TestRecordingFormat", "Format", "Mono or stereo", "Stereo");
    format.AddOption("Mono", "Mono", "One channel");
    ParameterList saved;
    // The vector type is spelled out because the three addresses have different types, and a bare
    // braced list could not be deduced.
    for (Parameter* parameter : std::vector<Parameter*>{&flag, &prompt, &format}) saved.Insert(parameter);
    Save(saved);

    ParameterList loaded;
    Load(loaded);
    ASSERT_EQ(loaded.GetParameters().size(), 3u);
    EXPECT_EQ(loaded.ToXml().GetXmlString(), saved.ToXml().GetXmlString());
    auto* loadedPrompt = dynamic_cast<StringParameter*>(loaded.GetParameters()[1]);
    ASSERT_NE(loadedPrompt, nullptr);
    // The loaded list must hold a new object and not the address of the one that was saved.
    EXPECT_NE(loadedPrompt, &prompt);
    EXPECT_EQ(loadedPrompt->GetValue(), "Plug in");
    loaded.DeleteParameters();
    EXPECT_TRUE(loaded.GetParameters().empty());
}

TEST_F(ParameterListFile, DeleteParametersFreesEveryObjectReadBack) {
    {
        // These two end with the block, so the count after loading covers nothing but the objects
        // read back.
        CountedParameter first, second;
        ParameterList saved;
        saved.Insert(&first);
        saved.Insert(&second);
        Save(saved);
    }
    ASSERT_EQ(CountedParameter::living, 0);
    ParameterList loaded;
    Load(loaded);
    EXPECT_EQ(CountedParameter::living, 2);
    loaded.DeleteParameters();
    EXPECT_EQ(CountedParameter::living, 0);
}

TEST_F(ParameterListFile, AListReadBackFreesItsParametersWithItsLastCopy) {
    {
        CountedParameter first, second;
        ParameterList saved;
        saved.Insert(&first);
        saved.Insert(&second);
        Save(saved);
    }
    {
        auto loaded = std::make_unique<ParameterList>();
        Load(*loaded);
        ASSERT_EQ(CountedParameter::living, 2);
        ParameterList copy(*loaded);
        std::unique_ptr<Persistent> made(loaded->CreateCopy());
        // Ownership of parameters read back is shared by the list and its copies. Dropping the
        // original leaves `copy` and `made`, dropping `made` leaves `copy`, and the count stays at
        // 2 until the block ends and `copy` goes too.
        loaded.reset();
        EXPECT_EQ(CountedParameter::living, 2) << "the copies still hold them";
        ASSERT_EQ(copy.GetParameters().size(), 2u);
        EXPECT_EQ(copy.GetParameters()[1]->GetRealClassName(), "CountedParameter");
        made.reset();
        EXPECT_EQ(CountedParameter::living, 2);
    }
    EXPECT_EQ(CountedParameter::living, 0) << "freed with the last copy";
}

// What a damaged file holds: a list where a parameter belongs, read whole with its parameters
// and then refused for its class. Deleting it must free what it read.
TEST_F(ParameterListFile, AListFoundWhereAParameterBelongsGoesWithEveryParameterItRead) {
    {
        CountedParameter first, second;
        ParameterList inner;
        inner.Insert(&first);
        inner.Insert(&second);
        optstream out(path.c_str());
        // A list's object entry (a new object, its class, version 0) holding one "parameter".
        out << 1 << std::string("ParameterList") << 0 << 1ul;
        out << static_cast<const Persistent*>(&inner);
        out.close();
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(CountedParameter::living, 0);
    ParameterList loaded;
    try {
        Load(loaded);
        ADD_FAILURE() << "a list was taken for a parameter";
    } catch (const VokError& error) {
        EXPECT_NE(error.GetText2().find("unexpected class ParameterList"), std::string::npos) << error.GetText2();
    }
    // Checked while `loaded` still exists, so the two parameters must have been freed by the
    // failing read itself and not by the destructor of `loaded`.
    EXPECT_EQ(CountedParameter::living, 0) << "the refused list's parameters are left behind";
    EXPECT_TRUE(loaded.GetParameters().empty());
}

TEST_F(ParameterListFile, AFailedReadLeavesNothingBehind) {
    // A numeric parameter has no registration, so a list holding one cannot be read back.
    CountedParameter first, second;
    // Inserted last, so that the two readable parameters come before the entry that fails.
    NumericParameter<int> numeric;
    ParameterList saved;
    saved.Insert(&first);
    saved.Insert(&second);
    saved.Insert(&numeric);
    Save(saved);

    ParameterList loaded;
    loaded.Insert(&first);
    EXPECT_THROW(Load(loaded), VokError);
    // Only the two local objects may remain; any that the read created before it failed must be
    // gone.
    EXPECT_EQ(CountedParameter::living, 2);
    // A failed read leaves the earlier contents in place. The entry for `first` was inserted and
    // not read, so it must be neither dropped nor freed.
    EXPECT_EQ(loaded.GetParameters(), std::vector<Parameter*>{&first});
}

}  // namespace
