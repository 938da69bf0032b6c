#pragma once
// LAppDelegate: the application's delegate around its event loop. It owns the
// one application object, the main window (MainDialog): creates it before
// launching finishes, runs the start-up checks and builds and shows the
// window once the loop runs, turns the desktop's requests (documents on the
// command line, a quit signal) into the window's events, and deletes the
// window when the program ends.

#include "platform/LApplicationLoop.h"

class MainDialog;

class LAppDelegate : public LApplicationDelegate {
public:
    LAppDelegate() = default;
    ~LAppDelegate() override;
    LAppDelegate(const LAppDelegate&) = delete;
    LAppDelegate& operator=(const LAppDelegate&) = delete;

    // The first-run step, then the main window (not yet shown).
    void ApplicationWillFinishLaunching() override;
    // The start-up checks (a later start hands its documents to the running
    // instance here and ends), the command line's documents, the window's
    // set-up and showing.
    void ApplicationDidFinishLaunching() override;
    // True when there is no main window or it has no native window any more;
    // otherwise whether it is being destroyed: closing the main window only
    // hides it, and the program keeps running.
    bool ApplicationShouldTerminateAfterLastWindowClosed() override;
    // The exit-time steps; the main window is deleted.
    void ApplicationWillTerminate() override;
    // A quit event for the main window: SIGTERM with the reason "quit all"
    // (the session ends), SIGINT without a reason.
    void ApplicationTerminationSignal(bool byTheSession) override;

    MainDialog* Application() const { return application_; }

private:
    // Ends the program's launch: the loop stops before the window is built.
    void EndLaunch();

    MainDialog* application_ = nullptr;
    bool launchEnded_ = false;
};
