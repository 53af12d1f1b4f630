#include "host/ComponentLibrary.h"

#include <dlfcn.h>

ComponentLibrary::ComponentLibrary(const std::string& path) : path(path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load " + path + ": " + (reason ? reason : "unknown error"));
    }
    try {
        initialize = Resolve<decltype(initialize)>("Initialize");
        uninitialize = Resolve<decltype(uninitialize)>("Uninitialize");
        isInitialized = Resolve<decltype(isInitialized)>("IsInitialized");
        setCallback = Resolve<decltype(setCallback)>("SetCallback");
        executeXMLCommand = Resolve<decltype(executeXMLCommand)>("ExecuteXMLCommand");
        freeLastExecuteXMLCommandResult =
            Resolve<decltype(freeLastExecuteXMLCommandResult)>("FreeLastExecuteXMLCommandResult");
        freeLastSetCallbackResult = Resolve<decltype(freeLastSetCallbackResult)>("FreeLastSetCallbackResult");
        initializeTCTranslator = Resolve<decltype(initializeTCTranslator)>("InitializeTCTranslator");
    } catch (...) {
        dlclose(handle);
        throw;
    }
}

ComponentLibrary::~ComponentLibrary() {
    if (handle) dlclose(handle);
}

template <class Function>
Function ComponentLibrary::Resolve(const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw std::runtime_error(path + " does not export " + name);
    return reinterpret_cast<Function>(symbol);
}

std::string ComponentLibrary::FileName() const { return path.substr(path.find_last_of('/') + 1); }

void ComponentLibrary::InitializeTranslator(const std::string& catalogPath) {
    initializeTCTranslator(catalogPath.c_str());
}

void ComponentLibrary::Initialize(const std::string& configXml) { initialize(configXml.c_str()); }

void ComponentLibrary::Uninitialize(const std::string& configXml) { uninitialize(configXml.c_str()); }

bool ComponentLibrary::IsInitialized() { return isInitialized(); }

std::string ComponentLibrary::SetCallback(Callback callback) {
    char* reply = setCallback(callback);
    std::string text = reply ? reply : "";
    freeLastSetCallbackResult();
    return text;
}

std::string ComponentLibrary::Execute(const std::string& commandXml) {
    BeginCall();
    char* reply = executeXMLCommand(commandXml.c_str());
    std::string text = reply ? reply : "";
    EndCall();
    return text;
}

void ComponentLibrary::BeginCall() {
    std::lock_guard<std::mutex> lock(callMutex);
    ++callsUnderWay;
}

// The release function frees the most recent reply, whoever it belongs to. While a test runs
// on one thread and a cancel request is answered on another, the test's reply may land on top
// of the cancel's; so replies are released only once no call is under way, when every reply
// handed out has been copied.
void ComponentLibrary::EndCall() {
    std::lock_guard<std::mutex> lock(callMutex);
    --callsUnderWay;
    ++repliesHeld;
    if (callsUnderWay > 0) return;
    for (; repliesHeld > 0; --repliesHeld) freeLastExecuteXMLCommandResult();
}
