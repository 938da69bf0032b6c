#include "platform/LApplicationLoop.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <QFile>
#include <QWindow>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/files/LBundle.h"
#include "foundation/files/LPath.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LNotificationAreaIcon.h"
#include "platform/qt/LModalGate.h"


namespace {

LApplicationDelegate* theDelegate = nullptr;

// The write end of the signal pipe, for the handler.
std::atomic<int> signalPipeWrite{-1};

extern "C" void ForwardSignal(int number) {
    const int saved = errno;
    const int descriptor = signalPipeWrite.load();
    if (descriptor >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds a quit request; the byte may go.
        [[maybe_unused]] const ssize_t written = write(descriptor, &byte, 1);
    }
    errno = saved;
}

// SIGTERM and SIGINT as quit events while the loop runs.
class SignalBridge {
public:
    SignalBridge() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            fds_[0] = fds_[1] = -1;
            return;
        }
        signalPipeWrite.store(fds_[1]);
        notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Drain(); });
        struct sigaction action = {};
        action.sa_handler = ForwardSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, &previousTerm_);
        sigaction(SIGINT, &action, &previousInt_);
    }
    ~SignalBridge() {
        if (fds_[0] < 0) return;
        sigaction(SIGTERM, &previousTerm_, nullptr);
        sigaction(SIGINT, &previousInt_, nullptr);
        signalPipeWrite.store(-1);
        delete notifier_;
        close(fds_[0]);
        close(fds_[1]);
    }
    SignalBridge(const SignalBridge&) = delete;
    SignalBridge& operator=(const SignalBridge&) = delete;

private:
    void Drain() {
        unsigned char bytes[16];
        ssize_t count;
        while ((count = read(fds_[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < count; ++i) {
                // Modal windows up (a message box, a file panel, a dialog, a
                // task's progress) end first, each as its Cancel would;
                // the quit runs once none is left.
                const bool byTheSession = bytes[i] == SIGTERM;
                LModalGate::Instance().EndRunsThen([byTheSession] {
                    if (theDelegate) theDelegate->ApplicationTerminationSignal(byTheSession);
                });
            }
        }
    }

    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ = {};
    struct sigaction previousInt_ = {};
};

// The program's icon on its windows (and its entry in a notification area):
// the desktop's icon theme's, else the program's own drawing.
void SetProgramIcon() {
    LShortString resources, icon;
    if (LGetResourcesPath(resources) && PathJoin(icon, resources.text, "icons/tessary.svg")) {
        QGuiApplication::setWindowIcon(QIcon::fromTheme("tessary", QIcon(QFile::decodeName(icon.text))));
    }
}

// Sets the program's icon on the loop's next pass after the first window has
// been painted. Finding it (the icon theme read, the drawing's reader loaded)
// and handing it to a window in each size a desktop asks for took 15-50 ms
// ahead of a start's first frame; a window shows it a moment later.
class IconAfterFirstFrame final : public QObject {
public:
    explicit IconAfterFirstFrame(QObject* application) : QObject(application) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window is painted while this expose is delivered.
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                SetProgramIcon();
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

int LRunApplication(LApplicationDelegate& delegate) {
    QApplication* application = qApp;
    if (!application) return 0;
    theDelegate = &delegate;
    // The desktop matches the windows to the program's desktop entry and icon.
    QGuiApplication::setDesktopFileName("tessary");
    // A notification area's entry takes the icon as the main window is set
    // up; elsewhere the icon waits for the first frame.
    if (LNotificationAreaExists()) {
        SetProgramIcon();
    } else {
        application->installEventFilter(new IconAfterFirstFrame(application));
    }
    // Closing the main window hides it; the delegate decides when the program ends.
    application->setQuitOnLastWindowClosed(false);
    const QMetaObject::Connection lastWindow =
        QObject::connect(application, &QGuiApplication::lastWindowClosed, application, [&delegate] {
            if (delegate.ApplicationShouldTerminateAfterLastWindowClosed()) LRequestApplicationQuit();
        });
    {
        SignalBridge bridge;
        delegate.ApplicationWillFinishLaunching();
        QTimer::singleShot(0, application, [&delegate] { delegate.ApplicationDidFinishLaunching(); });
        application->exec();
    }
    QObject::disconnect(lastWindow);
    delegate.ApplicationWillTerminate();
    theDelegate = nullptr;
    return 0;
}
