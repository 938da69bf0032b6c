// Extracting every entry of a zip archive (the input) into a fresh folder
// with a password at hand: local headers, stored and deflated data, the
// traditional cipher, sizes and CRCs. Nothing may appear outside the
// destination.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipExtractor.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tessary::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LZipExtractJob job;
    job.archivePath = WriteScratchFile("input.zip", data, size);
    job.destinationFolder = FreshScratchFolder("out");
    job.password = "secret";
    job.overwriteMode = 3;
    LHeadlessProgress progress;
    LZipExtractOutcome outcome;
    const LTaskResult result = LZipExtractWorker(progress, job, outcome);
    // A failure says why, but for an archive whose directory does not read:
    // the main window has its own text for that.
    if (result == LTaskResult::Failed && outcome.errorText.IsEmpty()) {
        LZipDirectory directory;
        if (LZipReadCentralDirectory(directory, job.archivePath.c_str()) && directory.Count() > 0) std::abort();
    }
    RequireOnlyScratchEntries({"input.zip", "out"});
    return 0;
}
