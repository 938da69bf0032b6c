#pragma once
// LAppDelegate: the application's delegate around its event loop. It owns the
// one application object, the main window: creates it before launching
// finishes, runs the start-up checks and builds and shows the window once the
// loop runs, turns the desktop's requests into the window's events, and
// deletes the window when the program ends.

#include "platform/LApplicationLoop.h"

class LWindow;

class LAppDelegate : public LApplicationDelegate {
public:
    LAppDelegate() = default;
    ~LAppDelegate() override;
    LAppDelegate(const LAppDelegate&) = delete;
    LAppDelegate& operator=(const LAppDelegate&) = delete;

    void ApplicationWillFinishLaunching() override;
    void ApplicationDidFinishLaunching() override;
    // True when there is no main window or it has no native window any more;
    // otherwise whether it is being destroyed: closing the main window only
    // hides it, and the program keeps running.
    bool ApplicationShouldTerminateAfterLastWindowClosed() override;
    void ApplicationWillTerminate() override;
    void ApplicationTerminationSignal(bool byTheSession) override;

    LWindow* Application() const { return application_; }

private:
    LWindow* application_ = nullptr;
};
