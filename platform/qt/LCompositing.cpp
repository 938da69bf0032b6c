/*
 * Finds out whether windows are composited by asking the X server who owns the compositing
 * manager's selection for the default screen. This takes two blocking round trips, the atom first
 * and then its owner. Nothing is cached, so each call asks again.
 */
#include "platform/qt/LCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace {

// The screen of the display name ("host:display.screen"), 0 when it names none.
int DisplayScreen() {
    const QByteArray name = qgetenv("DISPLAY");
    const int colon = name.lastIndexOf(':');
    // The search starts at the colon, so dots in the host do not count: "my.host:0.1" gives 1,
    // "my.host:0" gives 0.
    const int dot = name.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(name.constData() + dot + 1);
}

}  // namespace

bool LDisplayComposites() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return true;
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DisplayScreen());
    // The atom exists once a manager ever took the selection.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(selection.size()), selection.c_str()),
        nullptr);
    const xcb_atom_t name = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    // The caller owns xcb replies and must free them; a failed request gives null, which free
    // accepts.
    std::free(atom);
    if (name == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, name), nullptr);
    const bool held = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    return held;
}
