// Extracting every entry of a tar archive (the input; plain or compressed)
// into a fresh folder: names, links (symbolic and hard), folders and data.
// Nothing may appear outside the destination.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/tar/LTarExtractor.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tessary::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LTarExtractJob job;
    job.archivePath = WriteScratchFile("input.tar", data, size);
    job.destination = FreshScratchFolder("out");
    job.askAboutSuspicious = false;
    LHeadlessProgress progress;
    const LTaskResult result = LTarExtractWorker(progress, job);
    if (result == LTaskResult::Failed && job.errorText.empty()) std::abort();  // a failure says why
    RequireOnlyScratchEntries({"input.tar", "out"});
    return 0;
}
