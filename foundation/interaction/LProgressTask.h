#pragma once
// Running a piece of work inside a progress dialog from code without windows.
//
// The work receives the dialog as its LWaitable (status lines, progress bar,
// cancel) and answers an LTaskResult. The work goes to the
// one installed LProgressTaskRunner: the window framework installs the one
// that shows the modal progress dialog; tests install a recorder. Until one is
// installed the work runs at once with a headless progress sink, which shows
// nothing and is never cancelled.
//
// Progress tasks are run on the main thread, or on a worker thread inside an
// LProgressTaskWorkerScope.

#include <functional>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

using LProgressWork = std::function<LTaskResult(LWaitable& progress)>;

class LProgressTaskRunner {
public:
    virtual ~LProgressTaskRunner() = default;
    // Shows a progress dialog with the title and width (dialog units) over
    // the owner (a view; null: the current modal window), runs the work with
    // the dialog as its progress interface and answers the work's answer.
    virtual LTaskResult RunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work) = 0;
};

// Installs a runner (null: the headless one) and answers the one it replaces.
// The caller keeps ownership.
LProgressTaskRunner* LSetProgressTaskRunner(LProgressTaskRunner* runner);

// Runs the work through the installed runner.
LTaskResult LRunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work);

// Work read ahead on a worker thread shows no window: while an object of this
// class lives on a thread, the progress tasks that thread runs go straight to
// the waitable (the worker's cancel), whatever runner is installed.
class LProgressTaskWorkerScope {
public:
    explicit LProgressTaskWorkerScope(LWaitable& progress);
    ~LProgressTaskWorkerScope();
    LProgressTaskWorkerScope(const LProgressTaskWorkerScope&) = delete;
    LProgressTaskWorkerScope& operator=(const LProgressTaskWorkerScope&) = delete;

private:
    LWaitable* previous_;
};
