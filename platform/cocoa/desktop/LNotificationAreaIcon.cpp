/*
 * Puts the program's window icon in the system tray and turns clicks on it into two callbacks.
 * Creation first asks whether there is a tray, where a value set by a test goes before the
 * desktop's answer, and returns a handle that owns the tray object. Qt's signal then runs the
 * callbacks until the handle is destroyed.
 */
#include "platform/cocoa/desktop/LNotificationAreaIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <utility>
#include "graphics/qt/LDisplayText.h"

struct LNotificationAreaIcon {
    QSystemTrayIcon* icon = nullptr;
};

namespace {

// Starts at -1, which leaves the answer to the desktop. From 0 up the value decides and 1 alone
// means yes, so 2 would read as no tray.
int& ExistsForTesting() {
    static int exists = -1;
    return exists;
}

}  // namespace

bool LNotificationAreaExists() {
    if (ExistsForTesting() >= 0) return ExistsForTesting() == 1;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void LSetNotificationAreaForTesting(int exists) { ExistsForTesting() = exists; }

LNotificationAreaIcon* LNotificationAreaIconCreate(const char* tooltip, std::function<void()> onMenu,
                                                   std::function<void()> onDefault) {
    if (!LNotificationAreaExists()) return nullptr;
    auto* handle = new LNotificationAreaIcon;
    handle->icon = new QSystemTrayIcon(QGuiApplication::windowIcon());
    handle->icon->setToolTip(LDisplayText(tooltip));
    // The callbacks live inside the connection until the icon object is deleted. Each is tested
    // first because calling an empty std::function throws.
    QObject::connect(handle->icon, &QSystemTrayIcon::activated,
                     [onMenu = std::move(onMenu), onDefault = std::move(onDefault)](
                         QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                         case QSystemTrayIcon::Context:
                             if (onMenu) onMenu();
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             if (onDefault) onDefault();
                             break;
                         default:
                             break;
                         }
                     });
    // With a null window icon the tray object stays hidden, but the caller still gets a handle to
    // destroy.
    if (!handle->icon->icon().isNull()) handle->icon->show();
    return handle;
}

void LNotificationAreaIconDestroy(LNotificationAreaIcon* icon) {
    if (!icon) return;
    icon->icon->hide();
    delete icon->icon;
    delete icon;
}

QSystemTrayIcon* LNotificationAreaIconObject(LNotificationAreaIcon* icon) { return icon ? icon->icon : nullptr; }
