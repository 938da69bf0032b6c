#pragma once
// The version of an installed component as a text, for the places that
// show or report it.

#include "foundation/text/LString.h"

// "0.0" when the component is not present; else the version recorded when it
// was downloaded (the shared settings file, section "ComponentVersions"), or
// "1.0" when none was recorded (a component from the system's packages).
void GetComponentVersionText(const char* component, LShortString& version);
