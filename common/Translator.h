#pragma once
#include <string>

// Message catalogs are GNU gettext text domains bound under one directory
// (<path>/<language>/LC_MESSAGES/<catalog>.mo); the language comes from the process locale.

// Sets the catalog directory. With `useEnvironmentLocale` the process's message locale is also
// taken from the environment; otherwise the host's locale settings are left alone.
void TranslatorInitialize(const std::string& path, bool useEnvironmentLocale);
// Adds a catalog to the search list (once; the order of adding is the search order).
void TranslatorAddCatalog(const std::string& catalog);
// The first translation found in the added catalogs, else the text itself (moved back out, so
// an untranslated temporary is not copied).
std::string Translate(std::string text);
// Forgets the directory and every catalog; for tests and for hosts that reload.
void TranslatorReset();
