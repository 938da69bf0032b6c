#pragma once
// A message box that tells the user something: its headline, its text and
// its alert style (informational unless given).

#include <cstdint>

#include "foundation/interaction/LInteraction.h"

inline void LTellUser(void* owner, const char* headline, const char* text,
                      std::int64_t style = kLAlertStyleInformational) {
    LMessageBoxParams box;
    box.Init(owner, text, headline);
    box.alertStyle = style;
    LMessageBox(box);
}
