#include "core/Exports.h"

#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "common/DataRepository.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/ComponentFactory.h"
#include "core/ComponentStore.h"
#include "core/FileUtils.h"
#include "core/FailureLog.h"
#include "core/InitializeConfiguration.h"
#include "core/TestComponent.h"
#include "core/Version.h"
#include "test/ForeignException.h"

TestComponent* pTestComponent = nullptr;
ResultStack executeXMLCommandResultStack;
ResultStack setCallbackResultStack;
std::string vok_version = versionBanner;

namespace {

// A running test and a cancel request on another host thread both push replies.
std::mutex& StackMutex() {
    static std::mutex mutex;
    return mutex;
}

// The host thread each outstanding reply was handed to. With a cancel sent from a second host
// thread while a run is in progress, the top of the shared stack may be the other thread's
// reply: a thread frees the latest reply handed to itself, so neither frees the other's under
// its feet. Only a thread with none outstanding (one that frees for another) takes the top.
std::map<const char*, std::thread::id>& Owners() {
    static std::map<const char*, std::thread::id> owners;
    return owners;
}

// The stack's own container: a thread's latest reply can lie below the top.
std::deque<char*>& Entries(ResultStack& stack) {
    struct Access : ResultStack {
        static std::deque<char*>& Of(ResultStack& of) { return of.*&Access::c; }
    };
    return Access::Of(stack);
}

char* PushReply(ResultStack& stack, const std::string& reply) {
    char* copy = stringdup(reply);
    std::lock_guard<std::mutex> lock(StackMutex());
    stack.push(copy);
    Owners()[copy] = std::this_thread::get_id();
    return copy;
}

void PopReply(ResultStack& stack) {
    char* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(StackMutex());
        std::deque<char*>& entries = Entries(stack);
        if (entries.empty()) return;
        auto chosen = std::prev(entries.end());
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            auto owner = Owners().find(*entry);
            if (owner == Owners().end() || owner->second != std::this_thread::get_id()) continue;
            chosen = std::prev(entry.base());
            break;
        }
        doomed = *chosen;
        entries.erase(chosen);
        Owners().erase(doomed);
    }
    delete[] doomed;
}

std::string InternalError(const std::string& what) { return VokError(internalErrorDescription, what, "").GetXml(); }

// Runs `body` for a reply text; whatever it raises becomes an error element instead.
template <class Body>
std::string GuardedReply(Body body) {
    try {
        return body();
    } catch (const VokError& error) {
        return error.GetXml();
    } catch (const std::exception& error) {
        return InternalError(error.what());
    } catch (...) {
        if (IsForeignException()) throw;  // a cancelled host thread must finish unwinding
        return InternalError("unknown exception");
    }
}

// Runs `body` and swallows whatever it raises: these calls have no way to report.
template <class Body>
void Guarded(Body body) {
    try {
        body();
    } catch (...) {
        if (IsForeignException()) throw;
    }
}

XmlObject ParseConfiguration(const char* configXml) {
    if (!configXml) return XmlObject();
    try {
        return XmlObject(configXml);
    } catch (const VokError& error) {
        dbgprintf("configuration ignored: %s %s\n", error.GetDescription().c_str(), error.GetText2().c_str());
        return XmlObject();
    }
}

// What the operator must learn about the start of this component (a persistent file that did
// not read back); the event log can only carry it once the host has registered its callback.
std::mutex& NoticeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& PendingNotice() {
    static std::string notice;
    return notice;
}

void SetPendingNotice(const std::string& notice) {
    std::lock_guard<std::mutex> lock(NoticeMutex());
    PendingNotice() = notice;
}

// Sends the pending notice as an event-log entry once there is a callback to take it.
void SendPendingNotice(TestComponent& component) {
    if (!component.GetCallback()) return;
    std::string notice;
    {
        std::lock_guard<std::mutex> lock(NoticeMutex());
        notice.swap(PendingNotice());
    }
    if (notice.empty()) return;
    try {
        component.WriteEventLog(Translate("Persistent File Damaged"), notice);
    } catch (const VokError&) {
        // The host's callback went in the meantime; the debug output has the notice.
    }
}

// A persistent file that did not read back and could not be moved aside (its ".damaged" name
// taken by a directory, a directory the component cannot write): what may still be recovered
// from it stays under its name, so no save of this start may go over it.
std::optional<std::pair<dev_t, ino_t>>& DamagedInPlace() {
    static std::optional<std::pair<dev_t, ino_t>> identity;
    return identity;
}

// The saved component, or a fresh one when there is none; a file that is there but does not
// read back is moved aside, and `notice` says so.
TestComponent* LoadOrCreate(const std::string& persistentFile, const char* configXml, std::string& notice) {
    RemoveStaleSaves(persistentFile);
    std::string damage;
    TestComponent* component = LoadComponent(persistentFile, &damage);
    DamagedInPlace().reset();
    if (!damage.empty()) {
        notice = KeepDamagedFile(persistentFile, damage);
        DamagedInPlace() = RegularFileIdentity(persistentFile);
    }
    if (!component) component = CreateTestComponent(configXml ? configXml : "");
    return component;
}

void SaveUnlessDamaged(TestComponent& component, const std::string& path) {
    if (!path.empty() && DamagedInPlace() && RegularFileIdentity(path) == DamagedInPlace()) {
        dbgprintf(
            "the component is not saved to %s: it holds what did not read back and could not be moved aside, and "
            "is left as it was\n",
            path.c_str());
        return;
    }
    SaveComponent(component, path);
}

void DestroyComponent() {
    TestComponent* component = pTestComponent;
    pTestComponent = nullptr;
    if (!component) return;
    component->Uninitialize();
    delete component;
}

}  // namespace

std::string UninitializedTCException() { return VokError("Uninitialized Test Component", "", "").GetXml(); }

extern "C" {

void Initialize(const char* configXml) {
    Guarded([&] {
        Uninitialize(nullptr);
        XmlObject config = ParseConfiguration(configXml);
        KeepInitializeConfiguration(configXml ? configXml : "");
        std::string persistentFile = config.GetAttributeValue("persistentFilename", "");
        std::string notice;
        TestComponent* component = LoadOrCreate(persistentFile, configXml, notice);
        pTestComponent = component;
        if (config.GetAttributeValue("debugEnabled", "") == "1") EnableDebugOutput(true);
        if (!notice.empty()) dbgprintf("%s\n", notice.c_str());
        SetPendingNotice(notice);
        component->SetComponentName(config.GetAttributeValue(xmldef::component, ""));
        component->Initialize();
    });
}

void Uninitialize(const char* configXml) {
    Guarded([&] {
        if (!pTestComponent) return;
        if (configXml) {
            XmlObject config = ParseConfiguration(configXml);
            SaveUnlessDamaged(*pTestComponent, config.GetAttributeValue("persistentFilename", ""));
        }
        DestroyComponent();
    });
}

bool IsInitialized(void) { return pTestComponent != nullptr; }

char* SetCallback(char* (*callback)(const char*)) {
    std::string reply = GuardedReply([&] {
        if (!pTestComponent) return UninitializedTCException();
        pTestComponent->SetCallback(callback);
        XmlObject element;
        element.SetTag(xmldef::diagOutput);
        element.SetAttribute(xmldef::type, xmldef::setCallback);
        element.SetAttribute(xmldef::status, Translate("Success"));
        return element.GetXmlString();
    });
    try {
        return PushReply(setCallbackResultStack, reply);
    } catch (...) {
        return nullptr;
    }
}

char* ExecuteXMLCommand(const char* commandXml) {
    std::string reply = GuardedReply([&] {
        if (!pTestComponent) return UninitializedTCException();
        SendPendingNotice(*pTestComponent);
        // A null command is answered like any text that is not a command.
        return pTestComponent->ExecuteXMLCommand(commandXml ? commandXml : "");
    });
    try {
        return PushReply(executeXMLCommandResultStack, reply);
    } catch (...) {
        return nullptr;
    }
}

void FreeLastExecuteXMLCommandResult(void) {
    Guarded([] { PopReply(executeXMLCommandResultStack); });
}

void FreeLastSetCallbackResult(void) {
    Guarded([] { PopReply(setCallbackResultStack); });
}

void InitializeTCTranslator(const char* catalogPath) {
    if (!catalogPath) return;
    Guarded([&] {
        TranslatorInitialize(catalogPath, false);
        for (const char* catalog : {"sdl", "vmlhw", "vmosi"}) TranslatorAddCatalog(catalog);
    });
}

void SetDataRepositoryProvider(DataRepository* (*provider)()) {
    Guarded([&] { setDataRepositoryProvider(provider); });
}

void CreateTestComponentFailureLogFile(const std::string& componentFile) {
    Guarded([&] { WriteFailureMarker(componentFile); });
}

}  // extern "C"
