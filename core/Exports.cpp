#include "core/Exports.h"

#include <cxxabi.h>
#include <exception>
#include <mutex>

#include "common/DataRepository.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/ComponentFactory.h"
#include "core/ComponentStore.h"
#include "core/FailureLog.h"
#include "core/TestComponent.h"
#include "core/Version.h"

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

char* PushReply(ResultStack& stack, const std::string& reply) {
    char* copy = stringdup(reply);
    std::lock_guard<std::mutex> lock(StackMutex());
    stack.push(copy);
    return copy;
}

void PopReply(ResultStack& stack) {
    char* top = nullptr;
    {
        std::lock_guard<std::mutex> lock(StackMutex());
        if (stack.empty()) return;
        top = stack.top();
        stack.pop();
    }
    delete[] top;
}

std::string InternalError(const std::string& what) {
    return VokError("Velmora Diagnostics internal error", what, "").GetXml();
}

// Runs `body` for a reply text; whatever it raises becomes an error element instead.
template <class Body>
std::string GuardedReply(Body body) {
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        throw;  // a cancelled host thread must finish unwinding
    } catch (const VokError& error) {
        return error.GetXml();
    } catch (const std::exception& error) {
        return InternalError(error.what());
    } catch (...) {
        return InternalError("unknown exception");
    }
}

// Runs `body` and swallows whatever it raises: these calls have no way to report.
template <class Body>
void Guarded(Body body) {
    try {
        body();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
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
        std::string persistentFile = config.GetAttributeValue("persistentFilename", "");
        TestComponent* component = LoadComponent(persistentFile);
        if (!component) component = CreateTestComponent(configXml ? configXml : "");
        pTestComponent = component;
        if (config.GetAttributeValue("debugEnabled", "") == "1") EnableDebugOutput(true);
        component->SetComponentName(config.GetAttributeValue(xmldef::component, ""));
        component->Initialize();
    });
}

void Uninitialize(const char* configXml) {
    Guarded([&] {
        if (!pTestComponent) return;
        if (configXml) {
            XmlObject config = ParseConfiguration(configXml);
            SaveComponent(*pTestComponent, config.GetAttributeValue("persistentFilename", ""));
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
        // A null command is answered like any text that is not a command.
        return pTestComponent->ExecuteXMLCommand(commandXml ? commandXml : "");
    });
    try {
        return PushReply(executeXMLCommandResultStack, reply);
    } catch (...) {
        return nullptr;
    }
}

void FreeLastExecuteXMLCommandResult(void) { PopReply(executeXMLCommandResultStack); }

void FreeLastSetCallbackResult(void) { PopReply(setCallbackResultStack); }

void InitializeTCTranslator(const char* catalogPath) {
    if (!catalogPath) return;
    Guarded([&] {
        TranslatorInitialize(catalogPath, false);
        for (const char* catalog : {"sdl", "vmlhw", "vmosi"}) TranslatorAddCatalog(catalog);
    });
}

void SetDataRepositoryProvider(DataRepository* (*provider)()) { setDataRepositoryProvider(provider); }

void CreateTestComponentFailureLogFile(const std::string& componentFile) {
    Guarded([&] { WriteFailureMarker(componentFile); });
}

}  // extern "C"
