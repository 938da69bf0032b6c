// Joining the parts of a split zip archive: the input holds up to four files
// (see SplitParts), written as "input.z01", "input.z02", ... and last
// "input.zip". The joined file, when one is made, must list again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tessary::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(data, size, 4);
    const std::string folder = FreshScratchFolder("split");
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "split/input.z%02u", static_cast<unsigned>(i + 1));
        WriteScratchFile(name, parts[i]);
    }
    const std::string last = WriteScratchFile("split/input.zip", parts.back());
    const std::string joined = folder + "/joined.zip";

    LHeadlessProgress progress;
    LZipArchive archive;
    LShortString output(joined.c_str());
    LShortString error;
    if (archive.CombineSplitParts(&progress, last.c_str(), output, error, true)) {
        LZipDirectory directory;
        LZipReadCentralDirectory(directory, output.c_str());
    } else if (error.IsEmpty()) {
        std::abort();  // a failed join always says why
    }
    return 0;
}
