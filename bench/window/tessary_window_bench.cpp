// tessary-window-bench ARCHIVE: the program's main window started for the
// archive as "tessary ARCHIVE" starts it, timed from the start of the process
// to the first painted frame of the file list showing the archive's root
// (offscreen platform). Prints "first frame <ms> ms, <rows> rows, <entries>
// entries listed", when the window was up, and "frame at <ms>": the frame
// on the wall clock (milliseconds since 1970), for a caller that times the
// run from its own start of the process. The start follows the
// program's own: the entry maps no window library, keeps the command line
// and starts reading the archive ahead; then it loads the window part (a
// library beside the window program, bound to it), which hands the document
// to the window and opens it once the window is set up. The run then ends
// as a quit from the menu ends it, so the next run finds no mark of an
// abnormal end.

#include <cstdio>

#include "app/headless/LEarlyListing.h"
#include "app/headless/LProcessEntry.h"
#include "app/headless/LProgramLibrary.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-window-bench ARCHIVE\n");
        return 2;
    }
    InitProcessEnvironment(argc, argv);
    QXStartEarlyListingForArguments();
    const LProgramLibraryEntry run = LLoadProgramLibraryEntry("libtessary-window-bench.so", "TessaryRunWindowBench");
    return run == nullptr ? 1 : run(argc, argv);
}
