// Reading an HFS+ volume from the input as the image file: the volume
// header, the catalog and extents overflow B-trees with their nodes, records
// and keys, and hard links.

#include <cstdint>
#include <string>

#include "formats/iso/LHfsPlusVolume.h"
#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ImageTreeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessary::fuzz::WriteScratchFile("input.hfs", data, size);
    LImageFile image;
    if (image.Open(path.c_str()) != 0) return 0;
    LImageNode root("Label", true);
    std::string error;
    LReadHfsPlusVolume(image, root, error);
    tessary::fuzz::CheckImageTree(root, image.Size());
    return 0;
}
