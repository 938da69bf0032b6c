/*
 * Runs windows modally, each in a nested event loop whose state lives on the stack of the call
 * that started it. A list of pointers to these states, innermost last, lets a stop request find
 * its run, while the modal gate is told of each begin and end. The stop code travels back through
 * the run's state, not through the loop's result.
 */
#include "platform/cocoa/controls/LModalRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LModalGate.h"
#include "ui/framework/LWindow.h"

namespace {

struct Run {
    LWindowLifeRef life;
    QEventLoop* loop = nullptr;
    bool stopped = false;
    std::int32_t code = kLCommandCancel;
};

std::vector<Run*> theRuns;
int theDrags = 0;

}  // namespace

std::int32_t LRunModalLoop(LWindow* window, const std::function<void()>& started) {
    if (!window) return kLCommandCancel;
    // Turns null if the widget is destroyed while the loop runs.
    QPointer<QWidget> top = LTopLevelOf(window);
    QEventLoop loop;
    Run run;
    run.life = window->Life();
    run.loop = &loop;
    theRuns.push_back(&run);
    // Ended for a quit by the window's Cancel; a window that keeps running
    // after it is stopped with the Cancel code.
    LModalGate::Instance().Begin(top, [&run](bool force) {
        if (run.stopped) return;
        LWindow* running = LWindowOfLife(run.life);
        // An unforced end goes through the window's own Cancel command, and the run goes on until
        // something stops it. When forced, or when the window is gone, the loop is left directly.
        if (!force && running) {
            running->PostCommand(kLCommandCancel);
            return;
        }
        run.stopped = true;
        run.code = kLCommandCancel;
        run.loop->exit(kLCommandCancel);
    });
    if (started && !run.stopped) started();
    // An exit requested before exec has no lasting effect, so the flag must be tested here or a
    // stop made in the callback would be lost.
    if (!run.stopped) loop.exec(QEventLoop::DialogExec);
    theRuns.erase(std::find(theRuns.begin(), theRuns.end(), &run));
    LModalGate::Instance().End(top);
    return run.code;
}

void LStopModalLoop(LWindow* window, std::int32_t code) {
    if (theRuns.empty()) return;
    Run* run = theRuns.back();
    // Searches from the innermost run. With runs A then B, stopping A marks A's loop, but its call
    // returns only after B's nested loop has returned.
    for (auto it = theRuns.rbegin(); it != theRuns.rend(); ++it) {
        if ((*it)->life && (*it)->life->window == window) {
            run = *it;
            break;
        }
    }
    run->stopped = true;
    run->code = code;
    run->loop->exit(code);
}

int LModalRunDepth() { return static_cast<int>(theRuns.size()); }

bool LModalRunOfAnotherWindow(LWindow* window) {
    const LModalGate& gate = LModalGate::Instance();
    return gate.Depth() > 0 && gate.Current() != LTopLevelOf(window);
}

void LEndModalRunsThen(std::function<void()> then) { LModalGate::Instance().EndRunsThen(std::move(then)); }

bool LModalRunsEndingForQuit() { return LModalGate::Instance().EndingRuns(); }

bool LMenuOrDragRunning() { return theDrags > 0 || QApplication::activePopupWidget() != nullptr; }

LDragRunMark::LDragRunMark() { ++theDrags; }

LDragRunMark::~LDragRunMark() { --theDrags; }
