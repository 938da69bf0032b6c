#pragma once
// The mouse cursor over the program while a progress task runs: the work
// asks for a numbered cursor picture of the resources (0: the arrow again),
// and the one installed shower puts it over the task's dialog, the arrow
// coming back when the dialog closes. The window framework installs the
// shower with its progress window; until one is installed nothing is shown.
// Main thread.

using LProgressCursorShower = void (*)(int number);

// Installs a shower (null: none) and answers the one it replaces.
LProgressCursorShower LSetProgressCursorShower(LProgressCursorShower shower);
// Shows the cursor picture through the installed shower.
void LSetProgressCursorImage(int number);
