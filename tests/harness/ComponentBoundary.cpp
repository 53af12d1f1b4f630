/*
 * Loads the component library and binds its exported functions to typed pointers, so that tests
 * call it across the same C boundary as a host. The constructor resolves every pointer or throws,
 * so a constructed object has no null entry. Execute and Register copy each reply before handing
 * it back to the library.
 */
#include "tests/harness/ComponentBoundary.h"

#include <dlfcn.h>
#include <stdexcept>

#include "simulator/machine/BenchPaths.h"

ComponentBoundary::ComponentBoundary() {
    // RTLD_NOW makes an unresolved reference fail here rather than in the middle of a test;
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
    handle = dlopen(ComponentLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    // dlsym knows no types: the signatures in the header must match the library's, or the calls
    // are undefined.
    Initialize = reinterpret_cast<decltype(Initialize)>(Symbol("Initialize"));
    Uninitialize = reinterpret_cast<decltype(Uninitialize)>(Symbol("Uninitialize"));
    IsInitialized = reinterpret_cast<decltype(IsInitialized)>(Symbol("IsInitialized"));
    SetCallback = reinterpret_cast<decltype(SetCallback)>(Symbol("SetCallback"));
    ExecuteXMLCommand = reinterpret_cast<decltype(ExecuteXMLCommand)>(Symbol("ExecuteXMLCommand"));
    FreeLastExecuteXMLCommandResult =
        reinterpret_cast<decltype(FreeLastExecuteXMLCommandResult)>(Symbol("FreeLastExecuteXMLCommandResult"));
    FreeLastSetCallbackResult =
        reinterpret_cast<decltype(FreeLastSetCallbackResult)>(Symbol("FreeLastSetCallbackResult"));
    InitializeTCTranslator = reinterpret_cast<decltype(InitializeTCTranslator)>(Symbol("InitializeTCTranslator"));
    CreateTestComponentFailureLogFile =
        reinterpret_cast<decltype(CreateTestComponentFailureLogFile)>(Symbol("CreateTestComponentFailureLogFile"));
    // A variable, not a function: the symbol's address is that of the string object itself.
    vok_version = static_cast<const std::string*>(Symbol("vok_version"));
}

ComponentBoundary::~ComponentBoundary() {
    // Uninitialize is library code, so it must run before dlclose can unmap it.
    if (IsInitialized && IsInitialized()) Uninitialize(nullptr);
    if (handle) dlclose(handle);
}

void* ComponentBoundary::Symbol(const char* name) const {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw std::runtime_error(std::string("missing symbol ") + name);
    return symbol;
}

std::string ComponentBoundary::Execute(const std::string& command) { return Execute(command.c_str()); }

std::string ComponentBoundary::Execute(const char* command) {
    char* reply = ExecuteXMLCommand(command);
    // The copy has to precede the free; a null reply becomes an empty text.
    std::string text = reply ? reply : "";
    FreeLastExecuteXMLCommandResult();
    return text;
}

std::string ComponentBoundary::Register(Callback callback) {
    char* reply = SetCallback(callback);
    std::string text = reply ? reply : "";
    FreeLastSetCallbackResult();
    return text;
}
