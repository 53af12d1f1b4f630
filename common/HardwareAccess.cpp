#include "common/HardwareAccess.h"

#include <cstdlib>
#include <cstring>

namespace {

// Only "1" counts: the boot media and the factory image set exactly that.
bool EnvironmentSaysYes(const char* variable) {
    const char* value = std::getenv(variable);
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

bool dvmIsFactory() { return EnvironmentSaysYes("VOKCOMMON_FACTORY"); }

bool dvmIsDiagsCD() { return EnvironmentSaysYes("VOKCOMMON_DIAGS_MEDIA"); }
