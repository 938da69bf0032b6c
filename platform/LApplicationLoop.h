#pragma once
// The application's main loop and its delegate.
//
// LRunApplication runs the event loop of the application object
// (LWindowApplication must exist) with a delegate around it:
//   1. ApplicationWillFinishLaunching, before the loop runs;
//   2. ApplicationDidFinishLaunching, as the loop's first work;
//   3. the loop, until LRequestApplicationQuit, or until the last window has
//      closed and ApplicationShouldTerminateAfterLastWindowClosed agrees;
//   4. ApplicationWillTerminate, after the loop.
// While the loop runs, SIGTERM and SIGINT no longer end the process at
// once: each arrives through a pipe on the main thread as
// ApplicationTerminationSignal, and the delegate decides how to quit. The
// handlers are taken away again when the loop has ended.

class LApplicationDelegate {
public:
    virtual ~LApplicationDelegate() = default;
    virtual void ApplicationWillFinishLaunching() = 0;
    virtual void ApplicationDidFinishLaunching() = 0;
    virtual bool ApplicationShouldTerminateAfterLastWindowClosed() = 0;
    virtual void ApplicationWillTerminate() = 0;
    // SIGTERM (byTheSession: what a session sends to every program when it
    // ends) or SIGINT (an interrupt from the terminal) arrived.
    virtual void ApplicationTerminationSignal(bool byTheSession) = 0;
};

// Runs the loop as above; answers 0.
int LRunApplication(LApplicationDelegate& delegate);
