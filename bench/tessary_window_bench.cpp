// tessary-window-bench ARCHIVE: the program's main window opened on the
// archive, timed from the start of the process to the first painted frame of
// the file list showing the archive's root (offscreen platform). Prints
// "first frame <ms> ms, <rows> rows, <entries> entries listed" and when the
// window was up and the archive open. The run then ends as a quit from the
// menu ends it, so the next run finds no mark of an abnormal end.

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/system/LProcessUptime.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/desktop/LListViewBenchmark.h"
#include "platform/qt/LWindowApplication.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-window-bench ARCHIVE\n");
        return 2;
    }
    LWindowApplication application(argc, argv);
    auto window = std::make_unique<MainDialog>();
    window->SetUpMainWindow();
    const double windowShown = LMillisecondsSinceProcessStart();
    if (!window->OpenArchive(argv[1], false)) {
        std::fprintf(stderr, "the archive did not open\n");
        return 1;
    }
    const double opened = LMillisecondsSinceProcessStart();
    if (!LWaitForListViewPaint(window.get(), kMainFileList)) return 1;
    const double elapsed = LMillisecondsSinceProcessStart();
    std::size_t entries = 0;
    for (const LArchiveItem* item = window->archive->items; item != nullptr; item = item->next) ++entries;
    std::printf("first frame %.1f ms, %d rows, %zu entries listed (window up at %.1f ms, archive open at %.1f ms)\n",
                elapsed, LListViewGetCount(window.get(), kMainFileList), entries, windowShown, opened);
    std::fflush(stdout);
    // A normal quit: the settings saved and the running marker deleted. The
    // process ends here: freeing the window and the listing is not part of
    // a quit the user waits for.
    window->Shutdown();
    std::fflush(stdout);
    _exit(0);
}
