/*
 * Keeps the root attributes of the latest configuration in one map that a mutex guards, so a
 * lookup sees either the old set or the new one, complete.
 */
#include "core/InitializeConfiguration.h"

#include <map>
#include <mutex>

#include "common/XmlObject.h"

namespace {

std::mutex mutex;
std::map<std::string, std::string> attributes;

}  // namespace

void KeepInitializeConfiguration(const std::string& configXml) {
    std::map<std::string, std::string> kept;
    try {
        XmlObject config(configXml);
        for (const auto& [name, value] : config.GetAttributes()) kept[name] = value;
    } catch (...) {
        // A configuration that does not parse configures nothing.
    }
    // Parsing is finished before the lock is taken, so readers wait only for the move.
    std::lock_guard<std::mutex> lock(mutex);
    attributes = std::move(kept);
}

std::string InitializeAttribute(const std::string& name, const std::string& fallback) {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = attributes.find(name);
    return found == attributes.end() ? fallback : found->second;
}
