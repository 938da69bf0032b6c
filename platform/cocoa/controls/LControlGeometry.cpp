/*
 * Converts a control's place in the window's view from points to pixels, collecting it in a local
 * rectangle so that a missing control yields zeros and each output pointer may be null.
 */
#include "platform/cocoa/controls/LControlGeometry.h"

#include <cmath>

#include "platform/cocoa/controls/LControlLookup.h"

void LControlGetRect(LWindow* window, std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                     std::int32_t* height) {
    std::int32_t rect[4] = {0, 0, 0, 0};
    QWidget* view = LWindowViewWidget(window);
    QWidget* control = view ? LQtWidget(LFindControlView(window->view, id)) : nullptr;
    if (control) {
        const double scale = LWindowBackingScale(window);
        const QPoint origin = control->parentWidget() == view ? control->pos() : control->mapTo(view, QPoint(0, 0));
        rect[0] = static_cast<std::int32_t>(std::lround(origin.x() * scale));
        // The tool-bar height is added after scaling, so it must already be in pixels.
        rect[1] = static_cast<std::int32_t>(std::lround(origin.y() * scale)) + LWindowGetToolbarHeight(window->view);
        // Sizes are cut, not rounded: a width of 33 at scale 1.5 gives 49.
        rect[2] = static_cast<std::int32_t>(control->width() * scale);
        rect[3] = static_cast<std::int32_t>(control->height() * scale);
    }
    if (x) *x = rect[0];
    if (y) *y = rect[1];
    if (width) *width = rect[2];
    if (height) *height = rect[3];
}
