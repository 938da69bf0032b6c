#pragma once
// The modal gate. Qt runs every posted call and timer inside each pass of a
// nested event loop, while the program expects no command for the main window
// to arrive while a progress task or dialog runs modally. So posted commands
// and window timers aimed at windows other than the current modal window are
// held while a modal run is up and released when it ends; the modal window's
// own (and those of windows attached to it) pass at once. Main thread only.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class LModalGate {
public:
    static LModalGate& Instance();

    // A modal run of the top-level window starts or ends. Runs nest.
    void Begin(QWidget* modalWindow);
    void End(QWidget* modalWindow);
    // The innermost modal window, or null.
    QWidget* Current() const;
    int Depth() const { return static_cast<int>(runs_.size()); }

    // Whether work for the widget's window may run now: always without a
    // modal run; else when the widget's window is the modal window or is
    // attached (transiently) to it, or is a panel that works while another
    // window is modal. A null target always passes.
    bool Admits(const QWidget* target) const;

    // Called whenever a modal run ends, so held work can be looked at again.
    int AddReleaseListener(std::function<void()> listener);
    void RemoveReleaseListener(int token);

private:
    std::vector<QPointer<QWidget>> runs_;
    std::map<int, std::function<void()>> listeners_;
    int nextToken_ = 1;
};
