#pragma once
#include <string>

// The built vudozeraze.so, loaded with dlopen and reached only through its exported symbols,
// exactly as a host reaches it. Each test runs in its own process, so the library's state is
// fresh for every test.
struct ComponentBoundary {
    using Callback = char* (*)(const char*);

    ComponentBoundary();  // raises std::runtime_error when loading fails
    ~ComponentBoundary();
    ComponentBoundary(const ComponentBoundary&) = delete;
    ComponentBoundary& operator=(const ComponentBoundary&) = delete;

    // Sends a command and returns the reply text, freeing it at once.
    std::string Execute(const std::string& command);
    std::string Execute(const char* command);
    // Registers the callback and returns the reply text, freeing it at once.
    std::string Register(Callback callback);
    void* Symbol(const char* name) const;

    void* handle = nullptr;
    void (*Initialize)(const char*) = nullptr;
    void (*Uninitialize)(const char*) = nullptr;
    bool (*IsInitialized)() = nullptr;
    char* (*SetCallback)(Callback) = nullptr;
    char* (*ExecuteXMLCommand)(const char*) = nullptr;
    void (*FreeLastExecuteXMLCommandResult)() = nullptr;
    void (*FreeLastSetCallbackResult)() = nullptr;
    void (*InitializeTCTranslator)(const char*) = nullptr;
    void (*CreateTestComponentFailureLogFile)(const std::string&) = nullptr;
    const std::string* vok_version = nullptr;
};
