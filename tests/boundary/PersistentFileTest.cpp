// The persistent file through the built library: one that does not read back is moved aside
// whole, said in the debug output and in the event log, and the fresh component's save works;
// a save that cannot be written leaves the file that was there as it was and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/Debug.h"
#include "common/XmlObject.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/DroppedFileOverride.h"
#include "tests/harness/EndedProcess.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/TempDirectory.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string Config(const std::string& file) {
    return "<config persistentFilename=\"" + file + "\" debugEnabled=\"1\" component=\"vudozeraze.so\"/>";
}

// The component's debug output while the object lives, without switching it on: only the
// configuration's "debugEnabled" does that.
class DebugText {
public:
    DebugText() {
        SetDebugSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            collected += text;
        });
    }
    ~DebugText() { SetDebugSink({}); }
    std::string Text() const {
        std::lock_guard<std::mutex> lock(mutex);
        return collected;
    }

private:
    mutable std::mutex mutex;
    std::string collected;
};

// The bytes of a whole saved component that knows the speaker, made through the library.
std::string SavedComponent(const std::string& file) {
    ComponentBoundary component;
    component.Initialize("<config/>");
    component.Register(&ScriptedHost::Callback);
    component.Execute("<id/>");
    component.Uninitialize(("<config persistentFilename=\"" + file + "\"/>").c_str());
    return Bytes(file);
}

bool KnowsTheSpeaker(ComponentBoundary& component) {
    XmlObject reply(component.Execute("<cancelTest device=\"intspk0\" test=\"noSuchTest\"/>"));
    return reply.GetAttributeValue("description", "") == "Test not found";
}

// A component started from `file` knows the speaker: the file holds a whole identified component.
bool ReadsBackWithTheSpeaker(const std::string& file) {
    ComponentBoundary reloaded;
    reloaded.Initialize(Config(file).c_str());
    reloaded.Register(&ScriptedHost::Callback);
    return KnowsTheSpeaker(reloaded);
}

// Pieces of an entry, in the file's encoding.
std::string Int(int value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Count(unsigned long value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Text(const std::string& text) { return Count(text.size()) + text; }
std::string Repeated(const std::string& piece, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += piece;
    return all;
}

// Lists of parameters inside one another where the component and a parameter belong, the
// innermost holding an enumeration parameter, as the fuzzer found it
// (fuzz/corpus/persistent_file/list-where-a-parameter-belongs.hex): what the refused list had
// read must go with it, which the leak checkers that run these tests see.
std::string ListsWhereAParameterBelongs(const std::string&) {
    const std::string list = Int(1) + Text("ParameterList") + Int(1) + Count(15);
    const std::string null = Int(0);
    const std::string enumeration = Int(1) + Text("EnumerationParameter") + Int(0) + Repeated(Text(""), 5) + Count(0);
    const std::string neverRead = std::string(70, '\0') + std::string("\x7a\x01\0\0\0\x0d", 6) + std::string(17, '\0') +
                                  std::string("\x01\0\0\xa3\0", 5);
    return list + Repeated(null, 3) + list + Repeated(null, 3) + list + Repeated(null, 4) + enumeration +
           Repeated(null, 10) + neverRead;
}

struct Damage {
    const char* name;
    // The file's bytes, made from a whole saved component's bytes.
    std::string (*make)(const std::string& whole);
    const char* reason;  // part of what the debug output and the event say was wrong
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage damages[] = {
    {"Garbage", [](const std::string&) { return std::string("not a component at all"); }, "unknown entry tag"},
    {"Empty", [](const std::string&) { return std::string(); }, "needed 4 bytes, 0 left"},
    {"Truncated", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }, "left at byte"},
    {"TrailingBytes", [](const std::string& whole) { return whole + "x"; }, "unexpected data after the component"},
    // An object entry whose class name carries a control byte, which no XML text can hold.
    {"ControlByteInAClassName",
     [](const std::string&) {
         const std::string name =
             "Bad\x01"
             "Class";
         std::string entry("\x01\0\0\0", 4);
         entry += static_cast<char>(name.size());
         entry += std::string(7, '\0');
         return entry + name + std::string(4, '\0');
     },
     "unknown class \"Bad\\x01Class\""},
    {"ListsWhereAParameterBelongs", &ListsWhereAParameterBelongs, "unexpected class ParameterList"},
};

class DamagedFile : public testing::TestWithParam<Damage> {
protected:
    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    std::string aside = file + ".damaged";
    ScriptedHost host;
};

}  // namespace

TEST_P(DamagedFile, IsMovedAsideWholeAndReportedAndTheFreshComponentSavesAgain) {
    const Damage& damage = GetParam();
    std::string damaged = damage.make(SavedComponent(file));
    directory.WriteFile("rodadev.dat", damaged);
    directory.WriteFile("rodadev.dat.damaged", "an older damaged file");
    DebugText debug;
    {
        ComponentBoundary component;
        component.Initialize(Config(file).c_str());
        ASSERT_TRUE(component.IsInitialized());
        EXPECT_FALSE(Exists(file)) << "nothing is left to be saved over";
        EXPECT_EQ(Bytes(aside), damaged) << "moved aside whole, replacing the older one";
        EXPECT_NE(debug.Text().find(damage.reason), std::string::npos) << debug.Text();
        EXPECT_NE(debug.Text().find(aside), std::string::npos) << debug.Text();

        std::size_t before = host.Events().size();
        component.Register(&ScriptedHost::Callback);
        EXPECT_EQ(host.Events().size(), before) << "the notice waits for a command";
        EXPECT_FALSE(KnowsTheSpeaker(component)) << "a fresh component has no devices";
        std::vector<std::string> events = host.Events();
        ASSERT_EQ(events.size(), before + 1) << "the notice, at the first command";
        XmlObject notice(events.back());
        EXPECT_EQ(notice.GetTag(), "diagEvent");
        EXPECT_EQ(notice.GetAttributeValue("caption", ""), "Persistent File Damaged");
        EXPECT_EQ(notice.GetAttributeValue("component", ""), "vudozeraze.so");
        std::string description = notice.GetAttributeValue("description", "");
        EXPECT_NE(description.find(damage.reason), std::string::npos) << description;
        EXPECT_NE(description.find(aside), std::string::npos) << description;

        component.Execute("<getDiagVersion/>");
        EXPECT_EQ(host.Events().size(), before + 1) << "said once";
        component.Execute("<id/>");
        component.Uninitialize(Config(file).c_str());
    }
    ComponentBoundary reloaded;
    reloaded.Initialize(Config(file).c_str());
    reloaded.Register(&ScriptedHost::Callback);
    EXPECT_TRUE(KnowsTheSpeaker(reloaded)) << "the next save reads back";
    EXPECT_EQ(Bytes(aside), damaged) << "a good file is not moved";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, testing::ValuesIn(damages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(PersistentFile, AMissingFileIsNoDamage) {
    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    ScriptedHost host;
    DebugText debug;
    ComponentBoundary component;
    component.Initialize(Config(file).c_str());
    component.Register(&ScriptedHost::Callback);
    component.Execute("<getDiagVersion/>");
    EXPECT_TRUE(host.EventsTagged("diagEvent").empty());
    EXPECT_FALSE(Exists(file + ".damaged"));
    EXPECT_EQ(debug.Text().find("could not be read back"), std::string::npos) << debug.Text();
}

// A directory stands in for a device here: moving either would take away what is not the
// component's, and a directory is safe to try it on.
TEST(PersistentFile, APathThatIsNoRegularFileStaysWhereItIs) {
    TempDirectory directory;
    std::string path = directory.Path() + "/rodadev.dat";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ScriptedHost host;
    DebugText debug;
    ComponentBoundary component;
    component.Initialize(Config(path).c_str());
    ASSERT_TRUE(component.IsInitialized());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_FALSE(Exists(path + ".damaged"));
    EXPECT_NE(debug.Text().find("no regular file and stays where it is"), std::string::npos) << debug.Text();
    component.Uninitialize(Config(path).c_str());
    EXPECT_NE(debug.Text().find("could not save the component to " + path), std::string::npos) << debug.Text();
    EXPECT_NE(debug.Text().find("Is a directory"), std::string::npos) << debug.Text();
}

namespace {

// Runs `call` on a thread of its own and tells whether it came back within a time no healthy
// machine needs (a start or a save takes milliseconds). One that did not is freed by `release`
// (it opens the FIFO's other end), called until it comes back, as it may wait more than once,
// so that a failure ends the test instead of hanging it.
bool ReturnsPromptly(std::function<void()> call, std::function<void()> release) {
    std::packaged_task<void()> task(std::move(call));
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    bool prompt = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) release();
    thread.join();
    return prompt;
}

}  // namespace

// A FIFO named as the file would hold an open for reading until some writer came, and one for
// writing until some reader came: the start and the save do neither, the FIFO is told like a
// file that does not read back and stays where it is, and the fresh component works.
TEST(PersistentFile, AFifoIsNeitherWaitedOnNorSavedTo) {
    TempDirectory directory;
    std::string fifo = directory.Path() + "/rodadev.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ScriptedHost host;
    DebugText debug;
    ComponentBoundary component;
    int heldEnd = -1;
    ASSERT_TRUE(ReturnsPromptly([&] { component.Initialize(Config(fifo).c_str()); },
                                [&] { ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); }))
        << "the start waits on the FIFO";
    ASSERT_TRUE(component.IsInitialized());
    EXPECT_NE(debug.Text().find(fifo + " could not be read back (Unusable persistent file: a FIFO, no regular file)"),
              std::string::npos)
        << debug.Text();
    EXPECT_NE(debug.Text().find("no regular file and stays where it is"), std::string::npos) << debug.Text();

    component.Register(&ScriptedHost::Callback);
    EXPECT_FALSE(KnowsTheSpeaker(component)) << "a fresh component has no devices";
    std::vector<std::string> notices = host.EventsTagged("diagEvent");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(XmlObject(notices[0]).GetAttributeValue("caption", ""), "Persistent File Damaged");
    component.Execute("<id/>");
    EXPECT_TRUE(KnowsTheSpeaker(component)) << "the fresh component finds its devices";

    // The reader is kept open until the save is over: a write to a FIFO nobody reads any more
    // would end this process with SIGPIPE.
    EXPECT_TRUE(ReturnsPromptly([&] { component.Uninitialize(Config(fifo).c_str()); },
                                [&] {
                                    if (heldEnd < 0) heldEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                                }))
        << "the save waits on the FIFO";
    if (heldEnd >= 0) ::close(heldEnd);
    EXPECT_FALSE(component.IsInitialized());
    EXPECT_NE(debug.Text().find("could not save the component to " + fifo), std::string::npos) << debug.Text();
    EXPECT_NE(debug.Text().find("is a FIFO, no file to save to"), std::string::npos) << debug.Text();
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays the FIFO";
    EXPECT_EQ(FileNames(directory.Path()), std::vector<std::string>{"rodadev.dat"});
}

namespace {

// Why a save cannot be written, and what stands in the way. These run as root here, where
// permission bits stop nothing: a full device, a file size limit, a directory that is a file,
// and a read-only directory for a user without the right to write there. Each save runs in a
// child process, so that a limit or a change of user stays there.
struct SaveObstacle {
    const char* name;
    const char* reason;  // the system's own words, in the debug output
    // Sets the obstacle up for `file` in `directory`; returns the path to save to.
    std::string (*arrange)(const std::string& directory, const std::string& file);
    // Done in the saving child before it saves.
    void (*inChild)();
};

void PrintTo(const SaveObstacle& obstacle, std::ostream* out) { *out << obstacle.name; }

void Nothing() {}

const SaveObstacle obstacles[] = {
    {"FullDevice", "No space left on device",
     [](const std::string&, const std::string&) { return std::string("/dev/full"); }, Nothing},
    {"FileSizeLimit", "File too large", [](const std::string&, const std::string& file) { return file; },
     [] {
         // The limit stops every write past the first bytes; its signal would end the child.
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{16, 16};
         ::setrlimit(RLIMIT_FSIZE, &limit);
     }},
    {"DirectoryIsAFile", "Not a directory",
     [](const std::string& directory, const std::string&) { return directory + "/rodadev.dat/inside.dat"; }, Nothing},
    {"ReadOnlyDirectory", "Permission denied",
     [](const std::string& directory, const std::string& file) {
         ::chmod(directory.c_str(), 0555);
         return file;
     },
     [] {
         if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
     }},
};

class FailingSave : public testing::TestWithParam<SaveObstacle> {
protected:
    void TearDown() override { ::chmod(directory.Path().c_str(), 0700); }

    // Saves the component to `target` in a child process and returns the debug output of the
    // save; `child` receives the saving process's id.
    std::string Save(ComponentBoundary& component, const std::string& target, void (*inChild)(), pid_t& child) {
        int ends[2];
        if (::pipe(ends) != 0) return "no pipe";
        child = ::fork();
        if (child == 0) {
            ::close(ends[0]);
            inChild();
            DebugText debug;
            component.Uninitialize(Config(target).c_str());
            std::string text = debug.Text();
            ssize_t written = ::write(ends[1], text.data(), text.size());
            ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
        }
        ::close(ends[1]);
        component.Uninitialize(nullptr);  // this process's copy goes unsaved
        std::string text;
        char buffer[512];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
        ::close(ends[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saving child ended with " << status;
        return text;
    }

    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    ScriptedHost host;
};

}  // namespace

TEST_P(FailingSave, LeavesTheOldFileAsItWasAndSaysWhy) {
    const SaveObstacle& obstacle = GetParam();
    std::string old = SavedComponent(file);
    ASSERT_FALSE(old.empty());
    ComponentBoundary component;
    component.Initialize(Config(file).c_str());
    component.Register(&ScriptedHost::Callback);
    // Its component name differs from the file's, so a save that got through would show.
    ASSERT_TRUE(KnowsTheSpeaker(component));
    std::string target = obstacle.arrange(directory.Path(), file);

    pid_t saver = 0;
    std::string debug = Save(component, target, obstacle.inChild, saver);

    EXPECT_NE(debug.find("could not save the component to " + target), std::string::npos) << debug;
    EXPECT_NE(debug.find(obstacle.reason), std::string::npos) << debug;
    EXPECT_EQ(Bytes(file), old) << "the file that was there is left as it was";
    ::chmod(directory.Path().c_str(), 0700);
    EXPECT_EQ(FileNames(directory.Path()), std::vector<std::string>{"rodadev.dat"})
        << "no half-written file is left behind";
    EXPECT_FALSE(Exists("/dev/full.saving." + std::to_string(saver)));
    struct stat status {};
    ASSERT_EQ(::stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "a device target stays the device";
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailingSave, testing::ValuesIn(obstacles),
                         [](const testing::TestParamInfo<SaveObstacle>& info) { return info.param.name; });

namespace {

// Where a save to "rodadev.dat" must land. The file that gets the component holds a stale one
// before; what is a link stays that link, and a file whose directory takes no new name (not
// even from root, whose override the save drops) is written in place.
struct SaveTarget {
    const char* name;
    const char* path;  // the name the host gives, in the test's directory
    // Makes the file (mode 0640) and whatever leads to it under `directory`; returns its path.
    std::string (*arrange)(const std::string& directory);
};

void PrintTo(const SaveTarget& target, std::ostream* out) { *out << target.name; }

std::string StaleFile(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "a stale component";
    ::chmod(path.c_str(), 0640);
    return path;
}

std::string Subdirectory(const std::string& directory, const char* name) {
    std::string path = directory + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return path;
}

// A file in a directory that takes no new file.
std::string LockedFile(const std::string& directory) {
    std::string locked = Subdirectory(directory, "locked");
    std::string file = StaleFile(locked + "/rodadev.dat");
    ::chmod(locked.c_str(), 0555);
    return file;
}

const SaveTarget saveTargets[] = {
    {"PlainFile", "rodadev.dat", [](const std::string& directory) { return StaleFile(directory + "/rodadev.dat"); }},
    {"LinkToAFile", "rodadev.dat",
     [](const std::string& directory) {
         std::string file = StaleFile(Subdirectory(directory, "real") + "/rodadev.dat");
         ::symlink(file.c_str(), (directory + "/rodadev.dat").c_str());
         return file;
     }},
    {"RelativeLinkChain", "rodadev.dat",
     [](const std::string& directory) {
         std::string file = StaleFile(Subdirectory(directory, "real") + "/rodadev.dat");
         ::symlink("real/rodadev.dat", (directory + "/hop").c_str());
         ::symlink("hop", (directory + "/rodadev.dat").c_str());
         return file;
     }},
    {"WritableFileInAReadOnlyDirectory", "locked/rodadev.dat", &LockedFile},
    {"LinkToAFileInAReadOnlyDirectory", "rodadev.dat",
     [](const std::string& directory) {
         std::string file = LockedFile(directory);
         ::symlink(file.c_str(), (directory + "/rodadev.dat").c_str());
         return file;
     }},
};

class SavedFile : public testing::TestWithParam<SaveTarget> {
protected:
    void TearDown() override { ::chmod((directory.Path() + "/locked").c_str(), 0700); }

    // Every name under the directory that a save's temporary would have.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const char* sub : {"", "/real", "/locked"})
            for (const std::string& name : FileNames(directory.Path() + sub))
                if (name.find(".saving.") != std::string::npos) found.push_back(directory.Path() + sub + "/" + name);
        return found;
    }

    TempDirectory directory;
    std::string path = directory.Path() + "/" + GetParam().path;
    ScriptedHost host;
};

std::string LinkText(const std::string& path) {
    char text[4096];
    ssize_t length = ::readlink(path.c_str(), text, sizeof text);
    return length < 0 ? std::string() : std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

TEST_P(SavedFile, IsTheFileTheNameEndsAtWithItsLinksKept) {
    const SaveTarget& target = GetParam();
    std::string file = target.arrange(directory.Path());
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    std::string linkBefore = LinkText(path);
    DebugText debug;
    {
        ComponentBoundary component;
        component.Initialize("<config debugEnabled=\"1\"/>");
        component.Register(&ScriptedHost::Callback);
        component.Execute("<id/>");
        DroppedFileOverride asAnyUser;
        component.Uninitialize(Config(path).c_str());
    }
    EXPECT_EQ(debug.Text().find("could not save"), std::string::npos) << debug.Text();
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode)) << "a link stays a link, a file a file";
    EXPECT_EQ(LinkText(path), linkBefore);
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the file keeps its permissions";
    EXPECT_NE(Bytes(file), "a stale component");
    EXPECT_TRUE(ReadsBackWithTheSpeaker(file)) << "the file the name ends at holds the component";
    EXPECT_TRUE(ReadsBackWithTheSpeaker(path));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Targets, SavedFile, testing::ValuesIn(saveTargets),
                         [](const testing::TestParamInfo<SaveTarget>& info) { return info.param.name; });

// The save's temporary has a name anyone can predict: a link planted there while the host
// waits must neither receive the component nor end up in the file's place.
TEST(PersistentFile, ASaveNeverWritesThroughALinkPlantedAtItsTemporaryName) {
    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    std::string victim = directory.WriteFile("victim", "somebody's secret");
    std::string temporary = file + ".saving." + std::to_string(::getpid());
    ScriptedHost host;
    ComponentBoundary component;
    component.Initialize(Config(file).c_str());
    component.Register(&ScriptedHost::Callback);
    component.Execute("<id/>");
    ASSERT_EQ(::symlink(victim.c_str(), temporary.c_str()), 0);
    component.Uninitialize(Config(file).c_str());

    EXPECT_EQ(Bytes(victim), "somebody's secret");
    struct stat status {};
    ASSERT_EQ(::lstat(file.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << "the file is the component, not a link";
    EXPECT_EQ(FileNames(directory.Path()), (std::vector<std::string>{"rodadev.dat", "victim"}));
    EXPECT_TRUE(ReadsBackWithTheSpeaker(file));
}

// Its ".damaged" name taken by a directory, the file cannot be moved aside: it stays as it was,
// the notice says so, and the save at the end leaves it alone instead of replacing it.
TEST(PersistentFile, ADamagedFileThatCannotBeMovedAsideIsKeptAndNeverSavedOver) {
    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    std::string damaged = "not a component";
    directory.WriteFile("rodadev.dat", damaged);
    ASSERT_EQ(::mkdir((file + ".damaged").c_str(), 0700), 0);
    directory.WriteFile("rodadev.dat.damaged/older", "kept by someone");
    ScriptedHost host;
    DebugText debug;
    {
        ComponentBoundary component;
        component.Initialize(Config(file).c_str());
        ASSERT_TRUE(component.IsInitialized());
        EXPECT_EQ(Bytes(file), damaged);
        EXPECT_NE(debug.Text().find("could not be moved to " + file + ".damaged"), std::string::npos) << debug.Text();
        component.Register(&ScriptedHost::Callback);
        EXPECT_FALSE(KnowsTheSpeaker(component));
        std::vector<std::string> notices = host.EventsTagged("diagEvent");
        ASSERT_EQ(notices.size(), 1u);
        std::string description = XmlObject(notices[0]).GetAttributeValue("description", "");
        EXPECT_NE(description.find("kept as it was, never saved over"), std::string::npos) << description;
        component.Execute("<id/>");
        component.Uninitialize(Config(file).c_str());
    }
    EXPECT_EQ(Bytes(file), damaged) << "what may still be recovered is not saved over";
    EXPECT_NE(debug.Text().find("the component is not saved to " + file), std::string::npos) << debug.Text();
    EXPECT_EQ(Bytes(file + ".damaged/older"), "kept by someone");
    EXPECT_EQ(FileNames(directory.Path()), (std::vector<std::string>{"rodadev.dat", "rodadev.dat.damaged"}));

    // Once the file is moved out of the way by hand, the next start saves as usual.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    SavedComponent(file);
    EXPECT_TRUE(ReadsBackWithTheSpeaker(file));
}

// A host killed between writing its save and renaming it leaves FILE.saving.<pid>: the next
// start removes those of processes no longer running, and no live process's.
TEST(PersistentFile, AStartRemovesTheUnfinishedSavesOfProcessesNoLongerRunning) {
    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    SavedComponent(file);
    std::string dead = "rodadev.dat.saving." + std::to_string(EndedProcessId());
    std::string live = "rodadev.dat.saving." + std::to_string(::getppid());
    directory.WriteFile(dead, "half a save");
    directory.WriteFile(live, "a save under way");
    ScriptedHost host;
    ComponentBoundary component;
    component.Initialize(Config(file).c_str());
    component.Register(&ScriptedHost::Callback);
    EXPECT_TRUE(KnowsTheSpeaker(component)) << "the file itself is read as always";
    EXPECT_EQ(FileNames(directory.Path()), (std::vector<std::string>{"rodadev.dat", live}));
}
