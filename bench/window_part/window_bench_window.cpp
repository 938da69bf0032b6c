// The window part of tessary-window-bench (see bench/window/tessary_window_bench.cpp): a
// library beside the program's window library, loaded by the benchmark's
// entry as the program's entry loads its window program.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/headless/LCommandLineDocuments.h"
#include "app/LProgramServices.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/system/LProcessUptime.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/desktop/LListViewBenchmark.h"
#include "platform/qt/LWindowApplication.h"
#include "ui/framework/LWindowInteraction.h"

extern "C" __attribute__((visibility("default"))) int TessaryRunWindowBench(int, char** argv) {
    LInstallProgramServices();
    int toolkitCount = 1;
    char* toolkitArguments[] = {argv[0], nullptr};
    LWindowApplication application(toolkitCount, toolkitArguments);
    // As in the program: questions and progress show in windows (the wait
    // for the listing read ahead among them).
    LInstallWindowInteraction(true);
    auto window = std::make_unique<MainDialog>();
    LAppleEvent documents;
    if (!LTakeCommandLineDocuments(&documents.documents)) {
        std::fprintf(stderr, "the archive is not a document the program opens\n");
        return 1;
    }
    documents.kind = LAppleEvent::Kind::OpenDocuments;
    window->HandleAppleEvent(documents);
    window->SetUpMainWindow();
    window->ShowWindow(true);
    const double windowShown = LMillisecondsSinceProcessStart();
    // The window opens the document once its start-up command comes round.
    const double elapsed = LWaitForListViewPaint(window.get(), kMainFileList);
    if (elapsed < 0) return 1;
    // The frame on the wall clock, for a caller that times the run from its
    // own start of the process (the process start above is kept in whole
    // clock ticks).
    // The two clocks are read one right after the other (the process clock's
    // own reading comes last in its call).
    const double sinceStart = LMillisecondsSinceProcessStart();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double frameAt =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6 - (sinceStart - elapsed);
    std::size_t entries = 0;
    for (const LArchiveItem* item = window->archive->items; item != nullptr; item = item->next) ++entries;
    std::printf("first frame %.1f ms, %d rows, %zu entries listed (window up at %.1f ms), frame at %.1f\n", elapsed,
                LListViewGetCount(window.get(), kMainFileList), entries, windowShown, frameAt);
    std::fflush(stdout);
    // A normal quit: the settings saved and the running marker deleted. The
    // process ends here: freeing the window and the listing is not part of
    // a quit the user waits for.
    window->Shutdown();
    std::fflush(stdout);
    _exit(0);
}
