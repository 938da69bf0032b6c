#pragma once
// The answer of the long archive operations (extracting, reading the
// contents, adding and removing a password): 1 done, 2 failed, 3 cancelled.
//
// The work those operations run inside progress tasks answers an LTaskResult
// (0 done, 1 cancelled, 2 failed); LArchiveResultFromTask translates. The two
// are distinct types, so a mix-up of the conventions does not compile.

#include "foundation/threads/LTaskResult.h"

enum class LArchiveResult : int {
    Done = 1,
    Failed = 2,
    Cancelled = 3,
};

// Done gives Done, Cancelled gives Cancelled, anything else Failed.
constexpr LArchiveResult LArchiveResultFromTask(LTaskResult result) {
    switch (result) {
    case LTaskResult::Done:
        return LArchiveResult::Done;
    case LTaskResult::Cancelled:
        return LArchiveResult::Cancelled;
    case LTaskResult::Failed:
        break;
    }
    return LArchiveResult::Failed;
}

// "done", "failed" or "cancelled", for logs and test messages.
constexpr const char* LArchiveResultName(LArchiveResult result) {
    switch (result) {
    case LArchiveResult::Done:
        return "done";
    case LArchiveResult::Failed:
        return "failed";
    case LArchiveResult::Cancelled:
        return "cancelled";
    }
    return "unknown";
}
