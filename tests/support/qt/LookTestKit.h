#pragma once
// What the look tests share. Their files build twice: as part of the light
// program and, with TESSARY_DARK_LOOK defined, as the dark-look program. The
// process chooses its look once, before the first window asks for it; a test
// that switches the look at run time puts the program's own look back.
// With TESSARY_GRAB_DIR set, every grab is also saved there as a PNG named
// "<name>-light.png" or "<name>-dark.png".

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdlib>

#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

namespace tessary::test {

#ifdef TESSARY_DARK_LOOK
inline constexpr bool kDarkLook = true;
#else
inline constexpr bool kDarkLook = false;
#endif

// The program's look, chosen when the program starts.
inline const bool theLookIsChosen = [] {
    LSetDarkThemeChooser([] { return kDarkLook; });
    return true;
}();

// The widget as drawn now, after what the event loop has queued.
inline QImage GrabLook(QWidget* widget, const char* name) {
    RunPendingEvents();
    QImage image = widget->grab().toImage();
    if (const char* folder = std::getenv("TESSARY_GRAB_DIR")) {
        QDir().mkpath(folder);
        image.save(QString("%1/%2-%3.png").arg(folder, name, kDarkLook ? "dark" : "light"));
    }
    return image;
}

// Switches the program to the other look, as the desktop does while it
// runs, and back to its own look when it goes.
class OtherLookWhileAlive {
public:
    OtherLookWhileAlive() { Choose(!kDarkLook); }
    ~OtherLookWhileAlive() { Choose(kDarkLook); }
    OtherLookWhileAlive(const OtherLookWhileAlive&) = delete;
    OtherLookWhileAlive& operator=(const OtherLookWhileAlive&) = delete;

private:
    static void Choose(bool dark) {
        LSetDarkThemeChooser(dark ? +[] { return true; } : +[] { return false; });
        LRefreshDarkTheme();
        RunPendingEvents();
    }
};

}  // namespace tessary::test
