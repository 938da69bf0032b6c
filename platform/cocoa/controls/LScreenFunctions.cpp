/*
 * Answers questions about screens and the mouse afresh on each call; nothing is cached, so a
 * changed screen layout shows at the next call. Qt reports points, which are turned into pixels
 * either through the screen list or by a scale factor. Null output pointers are accepted
 * throughout.
 */
#include "platform/cocoa/controls/LScreenFunctions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LScreenGeometry.h"
#include "platform/qt/LScreens.h"

void LScreensUnionRect(int index, LPixelRect* rect) {
    if (rect) *rect = LScreensUnionRectOf(LScreens::Current(), index);
}

void LScreenUnionSize(std::int32_t* width, std::int32_t* height) {
    const LPixelRect rect = LScreensUnionRectOf(LScreens::Current(), 0);
    if (width) *width = rect.Width();
    if (height) *height = rect.Height();
}

LNativeWindow* LGetViewWindow(LNativeView* view) {
    LNativeWindowWidget* top = LNativeWindowWidget::Of(LQtWidget(view));
    return top ? LNativeWindowOf(top) : nullptr;
}

void LGetScreenSizeForView(LNativeView* view, std::int32_t* width, std::int32_t* height) {
    // Zeroed before any lookup, so each early return leaves 0 x 0.
    if (width) *width = 0;
    if (height) *height = 0;
    QWidget* top = LQtWindow(LGetViewWindow(view));
    QScreen* screen = top ? top->screen() : nullptr;
    // A widget has no window handle until its native window exists; until then the size stays 0 x
    // 0.
    if (!screen || !top->windowHandle()) return;
    const double scale = screen->devicePixelRatio();
    // A screen 1440 points wide at ratio 2 gives 2880.
    if (width) *width = static_cast<std::int32_t>(screen->geometry().width() * scale);
    if (height) *height = static_cast<std::int32_t>(screen->geometry().height() * scale);
}


void LGetMouseScreenPos(std::int32_t* x, std::int32_t* y) {
    if (x) *x = 0;
    if (y) *y = 0;
    const std::vector<LScreenInfo> screens = LScreens::Current();
    const QPoint global = QCursor::pos();
    // The pixel under the mouse, as a frame of one point.
    const LScreenRect point = LScreens::FromTopLeft(global.x(), global.y(), 1, 1);
    // The first screen whose frame holds the point decides; its index also tells the conversion
    // which screen to use.
    for (int i = 0; i < int(screens.size()); ++i) {
        if (!LScreenRectContainsPoint(screens[i].frame, point.x, point.y)) continue;
        const LPixelRect pixels = LScreenFrameToPixelRect(screens, i, point);
        if (x) *x = pixels.left;
        if (y) *y = pixels.top;
        return;
    }
}

void LGetMouseCursorRect(LPixelRect* rect, LNativeView* view) {
    if (!rect) return;
    std::int32_t x = 0, y = 0;
    QWidget* widget = LQtWidget(view);
    // Without a native window the view's position on the screen means nothing, so the screen
    // position is used, as for a null view.
    if (widget && widget->window()->windowHandle()) {
        const QPoint local = widget->mapFromGlobal(QCursor::pos());
        const double scale = LViewGetBackingScale(view);
        // Can be negative when the mouse is left of or above the view; the cast cuts toward zero.
        x = static_cast<std::int32_t>(local.x() * scale);
        y = static_cast<std::int32_t>(local.y() * scale);
    } else {
        LGetMouseScreenPos(&x, &y);
    }
    *rect = LPixelRect{x, y, x + 11, y + 17};
}
