#pragma once
// Readable failure messages for the result types: GoogleTest prints a scoped
// enum as raw bytes otherwise.

#include <ostream>

#include "archive/LArchiveResult.h"
#include "foundation/threads/LTaskResult.h"

inline void PrintTo(LTaskResult result, std::ostream* out) {
    *out << "LTaskResult::" << LTaskResultName(result) << " (" << static_cast<int>(result) << ")";
}

inline void PrintTo(LArchiveResult result, std::ostream* out) {
    *out << "LArchiveResult::" << LArchiveResultName(result) << " (" << static_cast<int>(result) << ")";
}
