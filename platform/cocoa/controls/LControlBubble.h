#pragma once
// The bubble message a control shows at itself: "You can only type a number
// here." after a rejected keystroke, the range message of a numeric input.
// The message goes to the installed shower (the bubble tooltips of the
// window); without one it appears as a plain tooltip at the control. Tests
// install a recorder. Main thread.

#include <cstdint>
#include <functional>

class LWindow;

// Shows text at the control with the id in the window.
using LControlBubbleShower = std::function<void(LWindow* window, std::int32_t id, const char* text)>;

// Installs the shower (empty: the plain tooltip) and answers the one it
// replaces.
LControlBubbleShower LSetControlBubbleShower(LControlBubbleShower shower);

// Shows the bubble now, with the title (null: none) in bold above the text;
// nothing without a window or a text.
void LControlShowBubble(LWindow* window, std::int32_t id, const char* text, const char* title = nullptr);
// While a shower runs: the title of the bubble it shows (null for none).
const char* LControlBubbleTitle();
// Shows it from the main queue, after the event being handled now.
void LControlScheduleBubble(LWindow* window, std::int32_t id, const char* text);
