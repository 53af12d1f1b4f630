#include "core/ComponentStore.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "common/Debug.h"
#include "common/Persist.h"
#include "core/ComponentFactory.h"
#include "core/FileUtils.h"
#include "core/TestComponent.h"

TestComponent* LoadComponent(const std::string& path) {
    if (path.empty() || !FileExists(path)) return nullptr;
    try {
        iptstream in(path.c_str());
        std::unique_ptr<TestComponent> component(ReadOwned<TestComponent>(in));
        if (!component) in.Fail("no component");
        if (in.Remaining() != 0) in.Fail("unexpected data after the component");
        if (!IsComponentOfThisLibrary(component.get())) in.Fail("component of class " + component->GetRealClassName());
        return component.release();
    } catch (const VokError& error) {
        dbgprintf("starting a fresh component: %s: %s\n", error.GetDescription().c_str(), error.GetText2().c_str());
        return nullptr;
    }
}

bool SaveComponent(TestComponent& component, const std::string& path) {
    if (path.empty()) return false;
    std::string temporary = path + ".saving." + std::to_string(::getpid());
    bool complete = false;
    try {
        optstream out(temporary.c_str());
        out << static_cast<const Persistent*>(&component);
        out.close();
        complete = out.good();
    } catch (const VokError& error) {
        dbgprintf("saving the component failed: %s\n", error.GetDescription().c_str());
    }
    if (complete && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    dbgprintf("could not save the component to %s\n", path.c_str());
    return false;
}
