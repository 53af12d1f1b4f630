/*
 * Holds the texts of one choice and stores or restores them through a single routine for both
 * directions.
 */
#include "parameter/EnumOption.h"

#include "common/Persist.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<EnumOption> EnumOptionClassRegistrar;

EnumOption::EnumOption(const std::string& name, const std::string& caption, const std::string& description)
    : name(name), caption(caption), description(description) {}

void EnumOption::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    // The order of these calls is the stored format.
    Persist(stream, dir, name);
    Persist(stream, dir, caption);
    Persist(stream, dir, description);
}

void EnumOption::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }
