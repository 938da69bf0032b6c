/*
 * Reads Qt's screens and flips their geometry about the primary's bottom edge. Current and
 * IndexOfWindowScreen walk the screens in the same order, primary first, and must stay in step,
 * because an index from one is used in the list of the other.
 */
#include "platform/qt/LScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

QRect PrimaryGeometry() {
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the rectangle is all zero, so the flips still work, about the
    // origin.
    return primary ? primary->geometry() : QRect();
}

LScreenInfo Describe(QScreen* screen) {
    LScreenInfo info;
    QRect frame = screen->geometry();
    QRect visible = screen->availableGeometry();
    info.frame = LScreens::FromTopLeft(frame.x(), frame.y(), frame.width(), frame.height());
    info.visibleFrame = LScreens::FromTopLeft(visible.x(), visible.y(), visible.width(), visible.height());
    // Conversions divide by the scale, so it must stay above zero.
    info.scale = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    return info;
}

}  // namespace

std::vector<LScreenInfo> LScreens::Current() {
    std::vector<LScreenInfo> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return screens;
    screens.push_back(Describe(primary));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) screens.push_back(Describe(screen));
    }
    return screens;
}

int LScreens::IndexOfWindowScreen(const void* qwindow) {
    const QWindow* window = static_cast<const QWindow*>(qwindow);
    QScreen* screen = window ? window->screen() : nullptr;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!screen || screen == primary) return 0;
    int index = 1;
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate == primary) continue;
        if (candidate == screen) return index;
        ++index;
    }
    // A screen that Qt no longer lists counts as the primary.
    return 0;
}

LScreenRect LScreens::FromTopLeft(double x, double y, double width, double height) {
    QRect primary = PrimaryGeometry();
    // Flips the lower edge: on a primary 900 high at y 0, y 100 with height 200 gives 900 - 300 =
    // 600, and ToTopLeft turns that back into 900 - 800 = 100.
    return LScreenRect{x - primary.x(), primary.y() + primary.height() - (y + height), width, height};
}

void LScreens::ToTopLeft(const LScreenRect& frame, double* x, double* y) {
    QRect primary = PrimaryGeometry();
    if (x) *x = frame.x + primary.x();
    if (y) *y = primary.y() + primary.height() - frame.MaxY();
}
