#pragma once
// The responder of modal runs: when one is installed it is called once every
// modal window is up and its run has begun (dialogs, message boxes built on
// LDialog, property sheets, wizards). It may act on the window as a user
// would (set control texts, send commands); a command that ends the window
// ends the run. Tests install a scripted responder so that no run waits for a
// person; a run without a responder waits for the user. Main thread only.

class LWindow;

class LModalResponder {
public:
    virtual ~LModalResponder() = default;
    virtual void RespondToModalRun(LWindow& window) = 0;
};

// Installs a responder (null: none) and answers the one it replaces.
LModalResponder* LSetModalResponder(LModalResponder* responder);
LModalResponder* LGetModalResponder();
