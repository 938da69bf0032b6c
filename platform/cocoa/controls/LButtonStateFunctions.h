#pragma once
// Button state as the dark painters read it. Main thread.

class LCocoaButtonImpl;

// A disclosure triangle is open: with an owning window, its id is on in that
// window; without one, its own state is not off.
bool LDisclosureIsOpen(const LCocoaButtonImpl* button);
