#pragma once
// The "Low Disk Space" window: the choices of a failed save as large
// command-link buttons under the handler's heading and message, with Cancel.
// Installed as the save-failure chooser with the window interaction.

class LSaveFailureHandler;

// Runs the window over the handler's owner; the chosen id, -1 for Cancel.
int LShowLowDiskSpaceDialog(LSaveFailureHandler& handler);
