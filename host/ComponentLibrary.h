#pragma once
#include <mutex>
#include <stdexcept>
#include <string>

// The component library as a host sees it: loaded with dlopen, driven through its C functions.
// Every reply is copied before it is released through the library's release functions.
// Execute may be called from several threads at once (a cancel request while a test runs).
class ComponentLibrary {
public:
    using Callback = char* (*)(const char*);

    // Raises std::runtime_error naming the library or the missing function.
    explicit ComponentLibrary(const std::string& path);
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    // The component's own functions: nothing is raised here; a catalog that cannot be read or
    // a configuration it refuses shows only in its later replies (and its debug output).
    void InitializeTranslator(const std::string& catalogPath);
    void Initialize(const std::string& configXml);
    void Uninitialize(const std::string& configXml);
    // False before Initialize and after Uninitialize.
    bool IsInitialized();
    // The reply copied; empty when the library gave none (a null reply).
    std::string SetCallback(Callback callback);
    // The reply copied, a failure being the component's error element; empty for a null reply.
    std::string Execute(const std::string& commandXml);
    const std::string& Path() const { return path; }
    // The library's file name, which the component expects in its "component" attributes; the
    // whole path when it has no directory.
    std::string FileName() const;

private:
    template <class Function>
    Function Resolve(const char* name);
    void BeginCall();
    void EndCall();

    std::string path;
    void* handle = nullptr;
    void (*initialize)(const char*) = nullptr;
    void (*uninitialize)(const char*) = nullptr;
    bool (*isInitialized)() = nullptr;
    char* (*setCallback)(Callback) = nullptr;
    char* (*executeXMLCommand)(const char*) = nullptr;
    void (*freeLastExecuteXMLCommandResult)() = nullptr;
    void (*freeLastSetCallbackResult)() = nullptr;
    void (*initializeTCTranslator)(const char*) = nullptr;

    std::mutex callMutex;
    int callsUnderWay = 0;
    int repliesHeld = 0;
};
