/*
 * Delivers a control's message through one of two routes: the installed shower when there is one,
 * otherwise a QToolTip at the middle of the control's top edge. The shower's signature has no
 * title, so the title waits in a static that holds a value only while the shower runs.
 */
#include "platform/cocoa/controls/LControlBubble.h"

#include <QToolTip>
#include <string>
#include <utility>

#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

LControlBubbleShower& Shower() {
    static LControlBubbleShower shower;
    return shower;
}

const char* theBubbleTitle = nullptr;

}  // namespace

LControlBubbleShower LSetControlBubbleShower(LControlBubbleShower shower) {
    return std::exchange(Shower(), std::move(shower));
}

const char* LControlBubbleTitle() { return theBubbleTitle; }

void LControlShowBubble(LWindow* window, std::int32_t id, const char* text, const char* title) {
    if (!window || !text) return;
    if (Shower()) {
        theBubbleTitle = title != nullptr && title[0] != 0 ? title : nullptr;
        Shower()(window, id, text);
        theBubbleTitle = nullptr;
        return;
    }
    QWidget* control = LQtWidget(LFindControlView(window->view, id));
    if (!control) return;
    QToolTip::showText(control->mapToGlobal(QPoint(control->width() / 2, 0)), LDisplayText(text), control);
}

void LControlScheduleBubble(LWindow* window, std::int32_t id, const char* text) {
    if (!window || !text) return;
    // The queued block holds the window's life reference and its own copy of the text, because
    // both the window and the caller's string may be gone when it runs.
    LWindowLifeRef life = window->Life();
    LPostToMainQueue([life, id, message = std::string(text)] {
        if (life->window) LControlShowBubble(life->window, id, message.c_str());
    });
}
