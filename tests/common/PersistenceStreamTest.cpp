/*
 * Saves trees of objects to a file, loads them back and pins down the byte format in between. Save
 * returns the file's bytes as a string and Load writes such a string to a file again, so a test
 * can cut or alter the bytes on the way. The stream names the class of an object, and loading
 * depends on that name having been registered, which the suite does once before its tests. Damaged
 * input has to end in a VokError.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Persist.h"
#include "common/PersistentClassRegistry.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// A node that owns children and refers to one other node, like a device and its tests.
class Node : public Persistent {
public:
    // Only the children are owned. The partner is not deleted: in Tree it points back to the
    // parent, whose destructor is the one deleting this child.
    ~Node() override {
        for (Node* child : children) delete child;
    }
    // One function serves both directions, so the order of these calls is the file format. Moving
    // one changes the expected bytes and the offsets computed by hand in the tests below.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int) override {
        Persist(stream, dir, label);
        Persist(stream, dir, flag);
        Persist(stream, dir, number);
        PersistOwnedPointers(stream, dir, children);
        PersistSharedPointer(stream, dir, partner);
    }
    void CopyFromPointer(const Persistent*) override {}
    std::string GetRealClassName() const override { return "StreamTestNode"; }
    Persistent* CreateCopy() const override { return nullptr; }

    std::string label;
    bool flag = false;
    int number = 0;
    std::vector<Node*> children;
    Node* partner = nullptr;
};

Persistent* CreateNode() { return new Node(); }

class PersistenceStream : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The name must equal what GetRealClassName returns, since that is the name written to the
        // stream.
        PersistentClassRegistry::RegisterPersistentClass({"StreamTestNode", &CreateNode, nullptr});
    }

    std::string Save(const Node& root) {
        std::string path = directory.Path() + "/saved";
        optstream out(path.c_str());
        out << static_cast<const Persistent*>(&root);
        // Closed before the state is checked, so that a failure to write out buffered bytes shows
        // in good().
        out.close();
        EXPECT_TRUE(out.good());
        return Bytes(path);
    }

    std::unique_ptr<Node> Load(const std::string& bytes) {
        std::string path = directory.WriteFile("loaded", bytes);
        iptstream in(path.c_str());
        return std::unique_ptr<Node>(ReadOwned<Node>(in));
    }

    static std::string Bytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    // The caller owns the root and, through it, both children.
    static Node* Tree() {
        auto* root = new Node();
        root->label = "root";
        root->number = -7;
        for (const char* label : {"first", "second"}) {
            auto* child = new Node();
            child->label = label;
            child->flag = true;
            child->partner = root;  // a back reference, as a test refers to its device
            root->children.push_back(child);
        }
        return root;
    }

    TempDirectory directory;
};

}  // namespace

TEST_F(PersistenceStream, RoundTripResolvesBackReferences) {
    std::unique_ptr<Node> root(Tree());
    std::unique_ptr<Node> loaded = Load(Save(*root));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->label, "root");
    EXPECT_EQ(loaded->number, -7);
    ASSERT_EQ(loaded->children.size(), 2u);
    EXPECT_EQ(loaded->children[1]->label, "second");
    EXPECT_TRUE(loaded->children[0]->flag);
    EXPECT_EQ(loaded->children[0]->partner, loaded.get());
    EXPECT_EQ(loaded->children[1]->partner, loaded.get());
}

TEST_F(PersistenceStream, PrimitivesAreRawLittleEndianBytes) {
    Node node;
    node.label = "ab";
    node.flag = true;
    node.number = 0x01020304;
    std::string bytes = Save(node);
    // Explicit lengths keep the zero bytes, at which a plain C string would end. A string is
    // stored as an eight-byte length and its characters: 0x0e is 14 for "StreamTestNode". The
    // number 0x01020304 comes out lowest byte first.
    std::string expected = std::string("\x01\0\0\0", 4)                               // new object entry
                           + std::string("\x0e\0\0\0\0\0\0\0", 8) + "StreamTestNode"  // class name
                           + std::string("\0\0\0\0", 4)                               // version
                           + std::string("\x02\0\0\0\0\0\0\0", 8) + "ab"              // label
                           + std::string("\x01", 1)                                   // flag
                           + std::string("\x04\x03\x02\x01", 4)                       // number
                           + std::string(8, '\0')                                     // no children
                           + std::string(4, '\0');                                    // null partner
    EXPECT_EQ(bytes, expected);
}

TEST_F(PersistenceStream, AnyNonZeroBoolByteReadsTrue) {
    Node node;
    std::string bytes = Save(node);
    // Object entry 4, name length 8, name 14, version 4 and label length 8 put the flag at byte
    // 38; the empty label adds no bytes.
    std::string::size_type flagAt = 4 + 8 + 14 + 4 + 8;
    bytes[flagAt] = 2;
    EXPECT_TRUE(Load(bytes)->flag);
}

TEST_F(PersistenceStream, EveryTruncationFailsCleanly) {
    std::unique_ptr<Node> root(Tree());
    std::string bytes = Save(*root);
    // Covers every cut from the empty file to one byte short. The complete bytes load afterwards,
    // which shows that the cut alone caused the errors.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(Load(bytes.substr(0, length)), VokError) << "length " << length;
    EXPECT_NO_THROW(Load(bytes));
}

TEST_F(PersistenceStream, HugeCountsAndUnknownClassesAreRefused) {
    Node node;
    std::string bytes = Save(node);
    std::string hugeCount = bytes;
    // The offset is 43: the flag's 38, one byte of flag and four of number. The count becomes the
    // largest signed 64-bit value, and it must be refused with a VokError, not with the exception
    // of a failed allocation.
    hugeCount.replace(4 + 8 + 14 + 4 + 8 + 1 + 4, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
    EXPECT_THROW(Load(hugeCount), VokError);
    std::string foreign = bytes;
    // The name starts at byte 12, after the entry and the name length. Only its last letter
    // changes, so the stored length of 14 still fits and the name itself is what gets refused.
    foreign.replace(12, 14, "StreamTestNodf");
    EXPECT_THROW(Load(foreign), VokError);
    std::string badReference = bytes;
    // The final four bytes are the null partner. They become entry kind 2 with the eight-byte
    // number 9, a reference that matches nothing in a stream holding one object.
    badReference.replace(badReference.size() - 4, 4, std::string("\x02\0\0\0\x09\0\0\0\0\0\0\0", 12));
    EXPECT_THROW(Load(badReference), VokError);
}
