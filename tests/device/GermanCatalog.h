#pragma once
#include <string>
#include <utility>
#include <vector>

#include "simulator/machine/TempDirectory.h"

// A gettext catalog of the given translations, compiled in a scratch directory and made the
// only one Translate searches, under a German message locale built there too. Everything is
// put back when the object goes.
class GermanCatalog {
public:
    using Messages = std::vector<std::pair<std::string, std::string>>;
    // `catalog` must be a name no other test of the process uses: gettext keeps what it loaded.
    GermanCatalog(const std::string& catalog, const Messages& messages);
    ~GermanCatalog();
    GermanCatalog(const GermanCatalog&) = delete;
    GermanCatalog& operator=(const GermanCatalog&) = delete;

    // False when the tools or the locale were not available.
    bool Ready() const { return ready; }

private:
    TempDirectory directory;
    bool ready = false;
};
