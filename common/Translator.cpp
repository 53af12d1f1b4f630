/*
 * Looks texts up in gettext catalogs, in the order they were added. One shared state behind a
 * mutex holds the directory and the catalog names. Directory and catalogs may be set in either
 * order: whichever call comes second does the binding.
 */
#include "common/Translator.h"

#include <libintl.h>
#include <atomic>
#include <clocale>
#include <mutex>
#include <vector>

namespace {

struct TranslatorState {
    std::mutex mutex;
    // Whether path is set, readable without the lock: a catalog asks for hundreds of texts,
    // and without a catalog path every answer is the text itself.
    std::atomic<bool> hasPath{false};
    std::string path;
    std::vector<std::string> catalogs;
};

TranslatorState& State() {
    // Built on first use, which the language makes thread-safe, so it also works during static
    // initialisation.
    static TranslatorState state;
    return state;
}

void Bind(const std::string& catalog, const std::string& path) {
    // Without a directory the catalog is only listed, and TranslatorInitialize binds it later.
    if (path.empty()) return;
    bindtextdomain(catalog.c_str(), path.c_str());
    bind_textdomain_codeset(catalog.c_str(), "UTF-8");
}

}  // namespace

void TranslatorInitialize(const std::string& path, bool useEnvironmentLocale) {
    TranslatorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (useEnvironmentLocale) std::setlocale(LC_MESSAGES, "");
    state.path = path;
    state.hasPath = !path.empty();
    for (const std::string& catalog : state.catalogs) Bind(catalog, path);
}

void TranslatorAddCatalog(const std::string& catalog) {
    TranslatorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const std::string& known : state.catalogs)
        if (known == catalog) return;
    state.catalogs.push_back(catalog);
    Bind(catalog, state.path);
}

std::string Translate(std::string text) {
    // gettext answers the empty text with the catalog header.
    if (text.empty()) return text;
    TranslatorState& state = State();
    if (!state.hasPath) return text;
    std::lock_guard<std::mutex> lock(state.mutex);
    // Tested again under the lock, as the path may have been cleared since the flag was read.
    if (state.path.empty()) return text;
    for (const std::string& catalog : state.catalogs) {
        const char* translated = dgettext(catalog.c_str(), text.c_str());
        // dgettext hands back the text itself when it finds no translation, so an equal answer
        // means trying the next catalog.
        if (translated && text != translated) return translated;
    }
    return text;
}

void TranslatorReset() {
    TranslatorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.path.clear();
    state.hasPath = false;
    state.catalogs.clear();
}
