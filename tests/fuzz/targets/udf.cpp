// Reading a UDF volume from the input as the image file: anchors,
// descriptor sequences, partition maps, file entries, allocation descriptors
// and file identifiers.

#include <cstdint>
#include <string>

#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "formats/iso/LUdfVolume.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ImageTreeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessary::fuzz::WriteScratchFile("input.udf", data, size);
    LImageFile image;
    if (image.Open(path.c_str()) != 0) return 0;
    LImageNode root("Label", true);
    std::string error;
    LReadUdfVolume(image, root, error);
    tessary::fuzz::CheckImageTree(root, image.Size());
    return 0;
}
