// Reading an ISO 9660 volume (with Rock Ridge and Joliet) from the input as
// the image file: volume descriptors, folder records, system use areas and
// their continuations, multi-extent files and moved folders.

#include <cstdint>
#include <string>

#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "formats/iso/LIso9660Volume.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ImageTreeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessary::fuzz::WriteScratchFile("input.iso", data, size);
    LImageFile image;
    if (image.Open(path.c_str()) != 0) return 0;
    LImageNode root("Label", true);
    LIso9660Info info;
    std::string error;
    LReadIso9660Volume(image, root, info, error);
    tessary::fuzz::CheckImageTree(root, image.Size());
    return 0;
}
