// Walking the block headers of a rar volume (RAR4 or RAR5) from the input as
// the file: what is kept never claims more than the file holds to give.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/rar/LRarHeaderScan.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessary::fuzz::WriteScratchFile("input.rar", data, size);
    LRarVolumeScan scan;
    if (!LRarScanVolume(path.c_str(), scan, 10000)) return 0;
    if (scan.signatureOffset >= size) std::abort();  // the signature lies inside the file
    if (scan.files.size() > 10000) std::abort();
    for (const LRarFileHeader& file : scan.files)
        if (file.name.size() > size) std::abort();  // every name was read from the file
    return 0;
}
