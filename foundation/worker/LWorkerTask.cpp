/*
 * Keeps the worker tasks in a linked list and runs one of them by name as the whole job of this
 * process. Control goes from LRunWorkerModeIfAsked through RunWorkerTask to LFindWorkerTask and
 * then into the task's Run, whose answer becomes the exit status. The registry owns its tasks and
 * deletes them when it is destroyed.
 */
#include "foundation/worker/LWorkerTask.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "foundation/threads/LThreadTags.h"
#include "foundation/worker/LWorkerChannel.h"
#include "foundation/worker/LZipOptionsElevateTask.h"

namespace {

class LWorkerTaskRegistry {
public:
    // The program's own tasks.
    LWorkerTaskRegistry() { Add(std::make_unique<LZipOptionsElevateTask>()); }
    ~LWorkerTaskRegistry() {
        while (head) {
            LWorkerTask* task = head;
            // The link is read before the delete, since it lives inside the task.
            head = task->next;
            delete task;
        }
    }

    void Add(std::unique_ptr<LWorkerTask> task) {
        if (!task) return;
        task->next = head;
        head = task.release();
    }

    LWorkerTask* head = nullptr;
};

LWorkerTaskRegistry& Registry() {
    // Built on the first call, so a registration during static initialisation finds a ready list
    // whatever order the source files are initialised in.
    static LWorkerTaskRegistry registry;
    return registry;
}

}  // namespace

void RegisterWorkerTask(std::unique_ptr<LWorkerTask> task) { Registry().Add(std::move(task)); }

LWorkerTask* LFindWorkerTask(const char* name) {
    if (!name) return nullptr;
    for (LWorkerTask* task = Registry().head; task; task = task->next) {
        // New tasks go in at the head, so of two tasks with the same name the one registered later
        // is found.
        if (std::strcmp(task->name, name) == 0) return task;
    }
    return nullptr;
}

int RunWorkerTask(const char* name) {
    // The worker's log entries carry its task's name.
    RenameThreadTag(name);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal : {SIGQUIT, SIGILL, SIGFPE, SIGSEGV, SIGBUS}) sigaction(signal, &standard, nullptr);
    LWorkerTask* task = LFindWorkerTask(name);
    if (!task) return kLWorkerUnknownTask;
    // Without a buffer, text printed through stdio reaches the descriptor at once and is not held
    // back until exit.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    LWorkerChannel channel(STDOUT_FILENO, STDIN_FILENO);
    return task->Run(channel);
}

bool LRunWorkerModeIfAsked(int count, char** arguments, int* exitStatus) {
    if (count < 2 || !arguments || !arguments[1] || std::strcmp(arguments[1], "-exe") != 0) return false;
    *exitStatus = RunWorkerTask(count >= 3 ? arguments[2] : nullptr);
    return true;
}
