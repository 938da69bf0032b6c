// Reading and setting the check state of buttons by id.
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LButtonStateFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LControlLookup.h"

namespace {


}  // namespace

bool LButtonIsChecked(LWindow* window, std::int32_t id) {
    LCocoaButtonImpl* button = LFindControl<LCocoaButtonImpl>(window, id);
    // A mixed button answers false here but true in LButtonIsOn.
    return button && button->State() == 1;
}

bool LButtonIsCheckedAlt(LWindow* window, std::int32_t id) { return LButtonIsChecked(window, id); }

// The answer is numbered differently from State(): on changes from 1 to 2, mixed from -1 to 1, and
// -1 now means no button. It is therefore not a value to hand back to LButtonSetCheck.
int LButtonGetCheckState(LWindow* window, std::int32_t id) {
    LCocoaButtonImpl* button = LFindControl<LCocoaButtonImpl>(window, id);
    if (!button) return -1;
    switch (button->State()) {
        case 0:
            return 0;
        case 1:
            return 2;
        default:
            return 1;
    }
}

bool LButtonIsOn(LWindow* window, std::int32_t id) {
    LCocoaButtonImpl* button = LFindControl<LCocoaButtonImpl>(window, id);
    return button && button->State() != 0;
}

void LButtonSetRadioState(LWindow* window, std::int32_t id, int state) {
    if (LCocoaButtonImpl* button = LFindControl<LCocoaButtonImpl>(window, id)) button->SetState(state);
}

void LButtonSetCheck(LWindow* window, std::int32_t id, int state) {
    LCocoaButtonImpl* button = LFindControl<LCocoaButtonImpl>(window, id);
    if (!button) return;
    if (button->IsTypeRadioButton()) {
        LButtonSetRadioState(window, id, state);
        return;
    }
    button->SetState(state);
    // Comes after SetState so that the text colour is worked out from the new state.
    if (button->IsTypeCheckButton()) button->UpdateCheckTypeTextColor();
}

bool LDisclosureIsOpen(const LCocoaButtonImpl* button) {
    if (!button) return false;
    // With a window the answer comes from whichever button the lookup finds under this tag, which
    // need not be the object passed in; if it finds none, the triangle counts as closed.
    if (LWindow* window = button->KestWindow())
        return LButtonIsOn(window, static_cast<std::int32_t>(button->Tag()));
    return button->State() != 0;
}
