#pragma once
// The questions of code without windows, asked with windows: message boxes
// become alerts over their owner window and text prompts a text-input
// dialog; progress tasks run in the progress window.
//
// The program installs this at start-up once its windows exist; tests
// install it to see the real windows, or a scripted answerer instead, and
// command-line runs keep the headless answers. Main thread only.

struct LMessageBoxParams;

// Installs (true) or removes (false) the window answerer and the progress
// window runner, and the "Low Disk Space" window as the save-failure chooser;
// removing puts back what was installed before.
void LInstallWindowInteraction(bool install);

// The alert of a message box: over the owner view's window (the current modal
// window without one), with the main menu disabled while it runs; answers 1,
// 2 or 3 and writes the check box's state back (false when not shown).
int LShowAlert(LMessageBoxParams& params);
