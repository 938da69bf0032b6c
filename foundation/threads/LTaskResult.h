#pragma once
// The answer of a piece of work that runs inside a progress task: the main
// window's tasks, the archive workers they run, and the long routines with
// progress and cancel that those call. The numbers are the ones the tasks
// report (0 done, 1 cancelled, 2 failed); a task that fails to start keeps its
// preset Failed.
//
// Archive operations answer in another convention (LArchiveResult); the two
// are distinct types, so handing one where the other is expected does not
// compile.

enum class LTaskResult : int {
    Done = 0,
    Cancelled = 1,
    Failed = 2,
};

// "done", "cancelled" or "failed", for logs and test messages.
constexpr const char* LTaskResultName(LTaskResult result) {
    switch (result) {
    case LTaskResult::Done:
        return "done";
    case LTaskResult::Cancelled:
        return "cancelled";
    case LTaskResult::Failed:
        return "failed";
    }
    return "unknown";
}
