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
        freeLastExecuteXMLCommandResult = Resolve<decltype(freeLastExecuteXMLCommandResult)>("FreeLastExecuteXMLCommandResult");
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

void ComponentLibrary::InitializeTranslator(const std::string& catalogPath) { initializeTCTranslator(catalogPath.c_str()); }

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
    char* reply = executeXMLCommand(commandXml.c_str());
    std::string text = reply ? reply : "";
    freeLastExecuteXMLCommandResult();
    return text;
}
