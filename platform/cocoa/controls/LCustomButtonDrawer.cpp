/*
 * Links a window's buttons to a drawer that paints them. Each call finds the button anew by id,
 * while attached buttons are also remembered, so that the destructor can detach them even after
 * the window has been cleared.
 */
#include "platform/cocoa/controls/LCustomButtonDrawer.h"

#include <QCursor>

#include "platform/cocoa/controls/LControlLookup.h"

LCocoaButtonImpl* LCustomButtonDrawer::Button(std::int32_t id) const {
    return window ? LFindControl<LCocoaButtonImpl>(window, id) : nullptr;
}

LCustomButtonDrawer::~LCustomButtonDrawer() {
    for (const QPointer<LCocoaButtonImpl>& button : attached_) {
        // QPointer turns null when its button is destroyed, so buttons that went first are
        // skipped.
        if (button) button->HandleCustomDrawWith(nullptr);
    }
}

void LCustomButtonDrawer::AttachToButton(std::int32_t id) {
    LCocoaButtonImpl* button = Button(id);
    if (!button) return;
    button->SetShowsBorderOnlyWhileMouseInside(false);
    button->HandleCustomDrawWith(this);
    attached_.emplace_back(button);
}

void LCustomButtonDrawer::SetBorderOnHover(std::int32_t id, bool on) {
    if (LCocoaButtonImpl* button = Button(id)) button->SetShowsBorderOnlyWhileMouseInside(on);
}

void LCustomButtonDrawer::SetButtonCommands(std::int32_t id, std::int32_t upCommand, std::int32_t downCommand,
                                            bool borderOnHover) {
    LCocoaButtonImpl* button = Button(id);
    if (!button) return;
    button->SetShowsBorderOnlyWhileMouseInside(borderOnHover);
    button->SetCommandDown(downCommand);
    button->SetCommandUp(upCommand);
}

bool LCustomButtonDrawer::IsMouseOverButton(std::int32_t id) const {
    const LCocoaButtonImpl* button = Button(id);
    // The global mouse position is turned into the button's own coordinates, in which rect()
    // starts at 0,0.
    return button && button->rect().contains(button->mapFromGlobal(QCursor::pos()));
}
