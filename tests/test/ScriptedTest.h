/*
 * Provides a concrete test that suites steer from outside. The run sequence calls DoSetup, DoRun
 * and DoCleanup, which count their calls; DoRun then calls the onBody hook and lets Perform return
 * or throw what the script lists for that try. Suites set the public script, hooks and flags
 * before a run and read the counters after it. Nothing here resets the counters, so a second run
 * on the same object goes on from the script position the first one reached.
 */
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/FrontendError.h"
#include "common/TickTimer.h"
#include "common/VokError.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"
#include "parameter/BooleanParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

// What the body does on one try.
enum class TryAction { pass, fail, vokError, frontendError, cString, stdString, stdException, unknown };

// A concrete test whose body follows a script, one action per try (the last one repeats), and
// which counts the hooks the run sequence calls.
class ScriptedTest : public Test {
public:
    // Without a device: used for runs that lack one and as the object a saved record is read into.
    ScriptedTest() : ScriptedTest(nullptr) {}
    explicit ScriptedTest(Device* testDevice) : Test("scriptedTest", testDevice) {
        caption = "Scripted test";
        description = "Follows its script";
    }

    void CopyFromPointer(const Persistent* other) override { CopyFromPointerAs(this, other); }
    std::string GetRealClassName() const override { return "ScriptedTest"; }
    Persistent* CreateCopy() const override { return new ScriptedTest(*this); }

    bool LocksDevice() const override { return locks; }
    void SetParameters() override {
        // The addresses of the members are handed over, which is why a suite can read a value sent
        // by the host straight from `level` or `loud` after a run.
        ++setParameterCalls;
        AddParameter(&level);
        AddParameter(&loud);
    }
    void DoSetup(const XmlObject& request) override {
        (void)request;
        // Counted before the hook, so a setup that throws or cancels still shows in the count.
        ++setups;
        if (onSetup) onSetup(*this);
    }
    void DoCleanup(const XmlObject& request) override {
        (void)request;
        ++cleanups;
    }
    bool DoRun(const XmlObject& request) override {
        // Raised before anything can throw. It is the number of the current body counted from 1,
        // and both the script lookup below and the texts in Perform rely on that.
        ++bodies;
        triesSeen.push_back(request.GetAttributeValue(xmldef::currentTry, ""));
        output << "output of try " << GetCurrentTry();
        // Runs before the scripted ending, so a Cancel made here precedes whatever the try returns
        // or throws.
        if (onBody) onBody(*this);
        // With a script of two entries, bodies 1, 2 and 3 pick indexes 0, 1 and 1. An empty script
        // passes, and the test for it also keeps size() - 1 from wrapping.
        return Perform(script.empty() ? TryAction::pass : script[std::min(bodies, script.size()) - 1]);
    }

    // The catalog flag of that name, to set or read.
    bool& Flag(const std::string& flagName) {
        // Built anew on each call because it holds addresses of this object's members; a static
        // table would keep pointing into the first object.
        const std::pair<const char*, bool*> flags[] = {{xmldef::interactive, &interactive},
                                                       {xmldef::requiresMedia, &requiresMedia},
                                                       {xmldef::requiresEquipment, &requiresEquipment},
                                                       {xmldef::requiresWindow, &requiresWindow},
                                                       {xmldef::quick, &quick},
                                                       {xmldef::complete, &complete},
                                                       {xmldef::localOnly, &localOnly},
                                                       {xmldef::singleThread, &singleThread},
                                                       {xmldef::fieldtest, &fieldtest},
                                                       {xmldef::destructive, &destructive},
                                                       {xmldef::runMeNow, &runMeNow},
                                                       {xmldef::romTest, &romTest}};
        for (const auto& flag : flags)
            if (flagName == flag.first) return *flag.second;
        // An unknown name throws, so a misspelt flag stops the test case instead of silently
        // setting nothing.
        throw std::invalid_argument("no flag " + flagName);
    }
    void SetCaption(const std::string& text) { caption = text; }
    void SetDisableUITime(int seconds) { disableUITime = seconds; }
    void SetUnavailable(const std::string& reason) { unavailable = reason; }
    void SetBlankPromptTitle(bool blank) { blankPromptTitle = blank; }
    void SetCpu(int number) { cpu = number; }
    void Write(const std::string& text) { output << text; }
    const TickTimer& Timer() const { return timer; }
    std::size_t ConcurrentPromptCount() const { return concurrentPrompts.size(); }
    const ParameterList& Parameters() const { return parameters; }
    const XmlObject& ErrorObject() const { return errorObject; }

    std::vector<TryAction> script;
    std::function<void(ScriptedTest&)> onSetup;
    std::function<void(ScriptedTest&)> onBody;
    // Returned by LocksDevice. When true, Run is expected to hold the device's busy flag while it
    // works.
    bool locks = false;
    std::size_t setParameterCalls = 0;
    std::size_t setups = 0;
    std::size_t bodies = 0;
    std::size_t cleanups = 0;
    // The request's currentTry attribute as each try saw it.
    std::vector<std::string> triesSeen;
    StringParameter level{"level", "Level", "How loud to play", "soft"};
    BooleanParameter loud{"loud", "Loud", "Play loud", false};

private:
    bool Perform(TryAction action) {
        switch (action) {
            case TryAction::pass: return true;
            case TryAction::fail: return false;
            case TryAction::vokError:
                // The text carries the body's number, so a suite can tell which try's error was
                // reported: the third body gives "try 3".
                throw VokError("User could not hear test tone", "try " + std::to_string(bodies), "");
            case TryAction::frontendError: throw FrontendError("Cancel", "try " + std::to_string(bodies));
            // Thrown as a const char*, which a handler for std::string does not catch; the next
            // case covers that type.
            case TryAction::cString: throw "mixer went away";
            case TryAction::stdString: throw std::string("player crashed");
            case TryAction::stdException: throw std::runtime_error("out of buffers");
            // An int matches no handler for strings or std::exception, which leaves only a
            // catch-all.
            case TryAction::unknown: throw 42;
        }
        // Reached only for a value outside the enumerators, as each case above returns or throws.
        return false;
    }
};
