#pragma once
// The component's C boundary, as the public header declares it to hosts (call order, ownership,
// threads: include/rodadev/rodadev.h). Declaring the exports there only, and defining them with
// the export mark here, keeps what hosts are told and what the library exports one list.
// No C++ exception leaves any of these functions.
#include <string>

#define VOK_EXPORT __attribute__((visibility("default")))
#define RODADEV_API VOK_EXPORT
#include "rodadev/rodadev.h"

// The reply to calls that need a component while there is none: the
// "Uninitialized Test Component" error element.
std::string UninitializedTCException();
