#pragma once
// Progress tasks: one long operation (a worker procedure over one argument
// record) run inside the modal progress dialog on the main thread, with its
// outcome handed back to the code that started it.
//
// A creator, always in this order: builds the worker's argument record on its
// own stack; constructs the task on its stack with the window title (the
// title is copied, so a title built in a reused buffer stays as it was); sets
// `argument`; calls DoModal with the view of the window that starts it (or
// null: a centred window without owner); reads `result`. The result starts as
// Failed, so a dialog that cannot attach to its owner (DoModal answers 0 and
// the worker never runs) reads as a failure.
//
// The worker receives the task as its LWaitable: IsSignalled pumps the dialog
// and answers true once the user has cancelled, SetStatusText, SetProgress
// and the waits drive the window. Its return value becomes the result; the
// result type names the worker's convention (LArchiveResult for archive
// operations: 1 done, 2 failed, 3 cancelled; LTaskResult for the main
// window's own work: 0 done, 1 cancelled, 2 failed).

#include "foundation/threads/LWaitable.h"
#include "ui/framework/LModalDialog.h"

template <typename Result, typename Argument, typename Base = LModalDialog>
class LProgressTaskOf : public Base {
public:
    using Worker = Result (*)(LWaitable& progress, Argument* argument);

    template <typename... BaseArguments>
    explicit LProgressTaskOf(Worker worker, BaseArguments... baseArguments)
        : Base(baseArguments...), worker_(worker) {}

    bool Run() override {
        result = worker_(*this, argument);
        return true;
    }

    Result result = static_cast<Result>(2);  // failed until the worker answers
    Argument* argument = nullptr;

private:
    Worker worker_;
};

// A task over a worker: (worker, title).
template <typename Result, typename Argument>
using LProgressTask = LProgressTaskOf<Result, Argument, LModalDialog>;

