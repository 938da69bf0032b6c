// tessary-window-bench ARCHIVE: the program's main window opened on the
// archive, timed from the start of the process to the first painted frame of
// the file list showing the archive's root (offscreen platform). Prints
// "first frame <ms> ms, <rows> rows, <entries> entries listed" and when the
// window was up and the archive open.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LWindowApplication.h"

namespace {

// Milliseconds since the process started (its start time in clock ticks since
// boot, against the boot-time clock now).
double MillisecondsSinceStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

class PaintWatcher : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-window-bench ARCHIVE\n");
        return 2;
    }
    LWindowApplication application(argc, argv);
    auto window = std::make_unique<MainDialog>();
    window->SetUpMainWindow();
    const double windowShown = MillisecondsSinceStart();
    if (!window->OpenArchive(argv[1], false)) {
        std::fprintf(stderr, "the archive did not open\n");
        return 1;
    }
    const double opened = MillisecondsSinceStart();
    QWidget* list = LQtWidget(LFindControlView(window->view, kMainFileList));
    auto* scroller = list != nullptr ? list->findChild<QWidget*>("qt_scrollarea_viewport") : nullptr;
    QWidget* painted = scroller != nullptr ? scroller : list;
    if (painted == nullptr) return 1;
    PaintWatcher watcher;
    painted->installEventFilter(&watcher);
    painted->update();
    while (!watcher.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double elapsed = MillisecondsSinceStart();
    std::size_t entries = 0;
    for (const LArchiveItem* item = window->archive->items; item != nullptr; item = item->next) ++entries;
    std::printf("first frame %.1f ms, %d rows, %zu entries listed (window up at %.1f ms, archive open at %.1f ms)\n",
                elapsed, LListViewGetCount(window.get(), kMainFileList), entries, windowShown, opened);
    std::fflush(stdout);
    // The process ends here: tearing the window down is not part of the figure.
    _exit(0);
}
