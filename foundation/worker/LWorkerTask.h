#pragma once
// Worker tasks: the named pieces of work the program runs as a worker process
// for another instance ("<program> -exe <task name>").
//
// Tasks are kept in one registry, newest first; the first task whose name
// equals the asked name exactly is run. The program's own tasks are in the
// registry from its first use; a program may register more during static
// initialisation with LWorkerTaskRegistration.
//
// A task reports through its LWorkerChannel and answers the worker process's
// exit status.

#include <memory>

class LWorkerChannel;

class LWorkerTask {
public:
    explicit LWorkerTask(const char* taskName) : name(taskName) {}
    virtual ~LWorkerTask() = default;
    LWorkerTask(const LWorkerTask&) = delete;
    LWorkerTask& operator=(const LWorkerTask&) = delete;

    virtual int Run(LWorkerChannel& channel) = 0;

    LWorkerTask* next = nullptr;
    const char* name;  // a constant string
};

// Puts the task at the head of the registry, which owns it from then on.
void RegisterWorkerTask(std::unique_ptr<LWorkerTask> task);

// The first registered task of that name, or null.
LWorkerTask* LFindWorkerTask(const char* name);

// Registers a task class T (constructed from its name) at static
// initialisation: `static LWorkerTaskRegistration<MyTask> registration("MyTask");`
template <class T>
struct LWorkerTaskRegistration {
    explicit LWorkerTaskRegistration(const char* name) { RegisterWorkerTask(std::make_unique<T>(name)); }
};

// The exit status of a worker whose task is unknown.
inline constexpr int kLWorkerUnknownTask = 2;

// Runs a task as this process's worker: the crash signals (SIGQUIT, SIGILL,
// SIGFPE, SIGSEGV, SIGBUS) go back to their default action, so that a crash
// ends the worker without the program's crash handling; the task runs with a
// channel on standard output and input. Answers the task's result, or 2 when
// no task has the name (nothing is written then).
int RunWorkerTask(const char* name);

// The worker mode of the program's start: when the arguments (after the
// program's own path) begin with "-exe", runs the task named by the next one
// (RunWorkerTask; none gives 2), stores the exit status and answers true.
// Otherwise answers false and leaves the status alone. main calls this first.
bool LRunWorkerModeIfAsked(int count, char** arguments, int* exitStatus);
