#pragma once
// Setting a status line of a progress sink from a format.

#include "foundation/text/LFormat.h"
#include "foundation/threads/LWaitable.h"

// Formats (the program's formatter) into 8,192 bytes and sets the sink's
// status line; the sink is any LWaitable (a progress dialog, a worker's
// channel) or null.
template <typename... Args>
void LProgressPrintf(LWaitable* sink, int line, const char* format, const Args&... args) {
    char text[8192];
    LFormatInto(text, sizeof text, format, args...);
    if (sink) sink->SetStatusText(text, line);
}
