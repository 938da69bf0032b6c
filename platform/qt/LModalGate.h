#pragma once
// The modal gate. Qt runs every posted call and timer inside each pass of a
// nested event loop, while the program expects no command for the main window
// to arrive while a progress task or dialog runs modally. So posted commands
// and window timers aimed at windows other than the current modal window are
// held while a modal run is up and released when it ends; the modal window's
// own (and those of windows attached to it) pass at once. Main thread only.
//
// The gate also ends the runs for a quit: every run is begun with its ender,
// which ends it the way its Cancel would. EndRunsThen asks the innermost run
// to end, then the next once it has, and calls its continuation once no run
// is left, from a pass of the event loop. A run that has not
// ended a second after it was asked is made to end (the ender's `force`),
// where its kind allows; a run begun while the quit waits is ended at once.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class LModalGate {
public:
    // Ends the run as its Cancel would; with `force`, ends it even when
    // its window did not take the Cancel.
    using Ender = std::function<void(bool force)>;

    static LModalGate& Instance();

    // A modal run of the top-level window starts or ends. Runs nest.
    void Begin(QWidget* modalWindow, Ender ender = {});
    void End(QWidget* modalWindow);
    // The innermost modal window, or null.
    QWidget* Current() const;
    int Depth() const { return static_cast<int>(runs_.size()); }

    // Ends every run, innermost first, then calls `then` (at once when no run
    // is up). A second call while runs are being ended keeps the first
    // continuation.
    void EndRunsThen(std::function<void()> then);
    bool EndingRuns() const { return static_cast<bool>(then_); }

    // Whether work for the widget's window may run now: always without a
    // modal run; else when the widget's window is the modal window or is
    // attached (transiently) to it, or is a panel that works while another
    // window is modal. A null target always passes.
    bool Admits(const QWidget* target) const;

    // Called whenever a modal run ends, so held work can be looked at again.
    int AddReleaseListener(std::function<void()> listener);
    void RemoveReleaseListener(int token);

private:
    struct Run {
        QPointer<QWidget> window;
        Ender ender;
        std::uint64_t serial = 0;
        std::int64_t askedAt = -1;  // when the ender was asked, monotonic ms
    };

    void ScheduleStep(int delayMs);
    void Step();

    std::vector<Run> runs_;
    std::map<int, std::function<void()>> listeners_;
    int nextToken_ = 1;
    std::uint64_t nextSerial_ = 1;
    std::function<void()> then_;
    bool stepPending_ = false;
};
