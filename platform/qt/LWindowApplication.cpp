#include "platform/qt/LWindowApplication.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/LPlatform.h"

namespace {

QtMessageHandler theToolkitHandler = nullptr;
// The display the toolkit said it could not connect to while it started
// ("could not connect to display :1"), empty when it said nothing of it.
QByteArray theUnreachableDisplay;

// The display named in a platform plugin's warning that its connection
// failed; false for every other message.
bool UnreachableDisplayOf(const QMessageLogContext& context, const QString& message, QByteArray& display) {
    const QByteArray category = context.category != nullptr ? QByteArray(context.category) : QByteArray();
    if (category.startsWith("qt.qpa.xcb")) {
        static const QString kConnect = QStringLiteral("could not connect to display");
        const qsizetype at = message.indexOf(kConnect);
        if (at < 0) return false;
        display = message.mid(at + kConnect.size()).trimmed().toLocal8Bit();
        if (display.isEmpty()) display = qgetenv("DISPLAY");
        return true;
    }
    if (category.startsWith("qt.qpa.wayland") && message.contains(QStringLiteral("Failed to create wl_display"))) {
        display = qgetenv("WAYLAND_DISPLAY");
        if (display.isEmpty()) display = "wayland-0";
        return true;
    }
    return false;
}

// While the toolkit starts, a fatal message means it found no window system
// to show windows on (most often a display that cannot be reached: a stale
// DISPLAY, a server gone). The toolkit would abort, which the crash handler
// takes for a crash; the program says what is wrong and ends with status 1
// instead, as it does when no display is named at all. Nothing of the
// program's own has been opened yet, so nothing is lost by ending here.
void EndWhenNoWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        QByteArray display;
        if (UnreachableDisplayOf(context, message, display)) theUnreachableDisplay = display;
        if (theToolkitHandler != nullptr) theToolkitHandler(type, context, message);
        return;
    }
    if (!theUnreachableDisplay.isEmpty()) {
        std::fprintf(stderr, "Tessary shows windows and needs a graphical display, but the display \"%s\" cannot be "
                     "reached.\n", theUnreachableDisplay.constData());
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
