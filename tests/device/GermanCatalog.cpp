/*
 * Compiles a catalog and a German locale with msgfmt and localedef, then points gettext and the
 * translator at them. A failed step returns early and leaves ready false, so callers check Ready
 * first. The locale is set before the catalog is registered.
 */
#include "tests/device/GermanCatalog.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "common/Translator.h"

namespace {

int Run(const std::string& command) { return std::system(command.c_str()); }

// Texts are pasted in verbatim, so quotes and backslashes must already be escaped as a PO file
// wants them.
std::string PoText(const GermanCatalog::Messages& messages) {
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& message : messages) po += "\nmsgid \"" + message.first + "\"\nmsgstr \"" + message.second + "\"\n";
    return po;
}

}  // namespace

GermanCatalog::GermanCatalog(const std::string& catalog, const Messages& messages) {
    std::string catalogs = directory.Path() + "/catalogs";
    std::string locales = directory.Path() + "/locales";
    std::filesystem::create_directories(catalogs + "/de/LC_MESSAGES");
    std::filesystem::create_directories(locales);
    std::string source = directory.WriteFile(catalog + ".po", PoText(messages));
    if (Run("msgfmt -o " + catalogs + "/de/LC_MESSAGES/" + catalog + ".mo " + source) != 0) return;
    // localedef's own exit status is dropped by the semicolon; only the existence of the directory
    // decides.
    if (Run("localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 2>/dev/null; test -d " + locales +
            "/de_DE.UTF-8") != 0)
        return;
    setenv("LOCPATH", locales.c_str(), 1);
    // gettext prefers LANGUAGE to the message locale, so an inherited value could select another
    // language.
    unsetenv("LANGUAGE");
    if (!std::setlocale(LC_MESSAGES, "de_DE.UTF-8")) return;
    TranslatorReset();
    TranslatorInitialize(catalogs, false);
    TranslatorAddCatalog(catalog);
    ready = true;
}

GermanCatalog::~GermanCatalog() {
    std::setlocale(LC_MESSAGES, "C");
    unsetenv("LOCPATH");
    TranslatorReset();
}
