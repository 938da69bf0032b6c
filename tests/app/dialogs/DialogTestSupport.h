#pragma once
// What the tests of the convert, split and encryption dialogs share: the
// bubbles shown at controls, and a look at a dialog's picture.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LControlBubble.h"
#include "tests/support/qt/BubbleRecorder.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "ui/framework/LWindow.h"

namespace tessary::test {

// The dialog's window as it is drawn, saved as a PNG for a person to look at.
inline QImage GrabDialog(LWindow& window, const std::string& pngPath) {
    QWidget* widget = LWindowViewWidget(&window)->window();
    const QImage image = widget->grab().toImage();
    image.save(QString::fromStdString(pngPath));
    return image;
}

// Where the control lies in the grabbed picture.
inline QRect ControlRect(LWindow& window, std::int32_t id) {
    QWidget* control = LFindControl<QWidget>(&window, id);
    QWidget* top = LWindowViewWidget(&window)->window();
    if (control == nullptr) return {};
    const double ratio = top->devicePixelRatioF();
    const QRect local(control->mapTo(top, QPoint(0, 0)), control->size());
    return QRect(static_cast<int>(local.x() * ratio), static_cast<int>(local.y() * ratio),
                 static_cast<int>(local.width() * ratio), static_cast<int>(local.height() * ratio));
}

// True when some pixel of the rectangle is dark (drawn text).
inline bool HasDarkPixel(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 100) return true;
    return false;
}

}  // namespace tessary::test
