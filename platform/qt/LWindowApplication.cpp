#include "platform/qt/LWindowApplication.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/LPlatform.h"

namespace {

QtMessageHandler theToolkitHandler = nullptr;

bool Named(const char* value) { return value != nullptr && value[0] != 0; }

// The display the toolkit tried to reach, as its choice of window system
// goes: the one named, else Wayland in a Wayland session, else X. Null for
// a window system without one.
const char* DisplayTried() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const QByteArray chosen = Named(platform)                                              ? QByteArray(platform)
                              : Named(session) && qstrcmp(session, "wayland") == 0 &&
                                        Named(std::getenv("WAYLAND_DISPLAY"))               ? QByteArray("wayland")
                                                                                            : QByteArray("xcb");
    const char* display = chosen.startsWith("wayland") ? std::getenv("WAYLAND_DISPLAY")
                          : chosen.startsWith("xcb")   ? std::getenv("DISPLAY")
                                                       : nullptr;
    return Named(display) ? display : nullptr;
}

// While the toolkit starts, a fatal message means it found no window system
// to show windows on (most often a display that cannot be reached: a stale
// DISPLAY, a server gone). The toolkit would abort, which the crash handler
// takes for a crash; the program says what is wrong and ends with status 1
// instead, as it does when no display is named at all. Nothing of the
// program's own has been opened yet, so nothing is lost by ending here.
void EndWhenNoWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (theToolkitHandler != nullptr) theToolkitHandler(type, context, message);
        return;
    }
    const char* display = DisplayTried();
    if (display != nullptr) {
        std::fprintf(stderr, "Tessary shows windows and needs a graphical display, but the display \"%s\" cannot be "
                     "reached.\n", display);
    } else {
        std::fprintf(stderr, "Tessary shows windows, but its window system cannot be started: %s\n",
                     message.toLocal8Bit().constData());
    }
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

struct LWindowApplication::Application {
    Application(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
};

LWindowApplication::LWindowApplication(int& argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    theToolkitHandler = qInstallMessageHandler(EndWhenNoWindowSystem);
    application_ = new Application(argc, argv);
    qInstallMessageHandler(theToolkitHandler);
    LStartPlatform();
}

LWindowApplication::~LWindowApplication() {
    LStopPlatform();
    delete application_;
}
