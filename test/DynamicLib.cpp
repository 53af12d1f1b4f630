#include "test/DynamicLib.h"

#include <dlfcn.h>

#include <cstring>

#include "common/Debug.h"

void* OpenDynamicLib(const char* file) {
    void* handle = dlopen(file, RTLD_LAZY);
    if (handle) return handle;
    const char* reason = dlerror();
    dbgprintf("%s\n", reason ? reason : "dlopen failed");
    return nullptr;
}

// A null handle would mean the whole process to dlsym, and so find symbols of libraries that
// failed to open.
void* GetFnAddress(void* handle, const char* symbol) {
    if (!handle || !symbol) return nullptr;
    return dlsym(handle, symbol);
}

bool CloseDynamicLib(void* handle) {
    if (!handle) return false;
    return dlclose(handle) == 0;
}

std::string GetLibName(const char* path) {
    if (!path) return std::string();
    const char* slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    std::string::size_type suffix = name.find(".so");
    if (suffix != std::string::npos) name.erase(suffix);
    return name;
}
