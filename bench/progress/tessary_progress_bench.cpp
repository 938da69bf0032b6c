// tessary-progress-bench: an extraction through the progress window, for
// timing against the same extraction without a window.
//
//   tessary-progress-bench extract ARCHIVE DEST [--headless]
//                                extracts every entry into DEST, overwriting;
//                                the work runs in the modal progress window
//                                (on the offscreen platform without a
//                                display), or with --headless in the sink
//                                that shows nothing
//
// Exit status 0 on success, 1 when the extraction failed, 2 on bad arguments.

#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "platform/qt/LWindowApplication.h"
#include "ui/framework/LModalDialog.h"

int main(int argc, char** argv) {
    const bool headless = argc == 5 && std::strcmp(argv[4], "--headless") == 0;
    if ((argc != 4 && !headless) || std::strcmp(argv[1], "extract") != 0) {
        std::fprintf(stderr, "usage: tessary-progress-bench extract ARCHIVE DEST [--headless]\n");
        return 2;
    }
    LWindowApplication application(argc, argv);
    if (!headless) LInstallProgressWindowRunner(true);
    const char* path = argv[2];
    LShortString extension;
    PathGetExtension(extension, path);
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path));
    if (!archive->ready || !archive->SetArchivePath(path)) {
        std::fprintf(stderr, "tessary-progress-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    const LArchiveResult result = archive->ExtractAll(path, argv[3], options);
    if (!headless) LInstallProgressWindowRunner(false);
    if (result != LArchiveResult::Done) {
        std::fprintf(stderr, "tessary-progress-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    return 0;
}
