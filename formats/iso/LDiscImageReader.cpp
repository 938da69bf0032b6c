#include "formats/iso/LDiscImageReader.h"

#include <cstring>

#include "formats/iso/LHfsPlusVolume.h"
#include "formats/iso/LImageFile.h"
#include "formats/iso/LIso9660Volume.h"
#include "formats/iso/LUdfVolume.h"

namespace {

constexpr std::uint64_t kRecognitionStart = 16 * 2048;
constexpr std::uint64_t kRecognitionEnd = 0x80000;  // sectors 16 to 255

enum class Recognised { Nothing, Iso9660, Udf };

// The volume recognition sequence from sector 16: a "NSR02"/"NSR03"
// descriptor means UDF; "CD001" alone means ISO 9660. The scan ends at the
// first sector that is no recognition descriptor, or at the end of the image.
Recognised Recognise(const LImageFile& image) {
    Recognised found = Recognised::Nothing;
    for (std::uint64_t position = kRecognitionStart; position < kRecognitionEnd; position += 2048) {
        char identifier[7] = {};
        if (!image.ReadAt(position, identifier, sizeof identifier)) break;
        const char* id = identifier + 1;
        if (std::memcmp(id, "NSR0", 4) == 0) return Recognised::Udf;
        if (std::memcmp(id, "CD001", 5) == 0) {
            found = Recognised::Iso9660;
        } else if (std::memcmp(id, "BEA01", 5) != 0 && std::memcmp(id, "BOOT2", 5) != 0 &&
                   std::memcmp(id, "CDW02", 5) != 0 && std::memcmp(id, "TEA01", 5) != 0) {
            break;
        }
    }
    return found;
}

// An empty tree again after a failed attempt, so that the next format
// starts from nothing.
void ClearTree(LImageNode& root) {
    while (!root.Children().empty()) root.RemoveChild(root.Children().begin()->second.get());
}

std::string Sentence(const char* format, const std::string& reason) {
    return std::string("The image cannot be read as ") + format + ": " + reason + ".";
}

}  // namespace

bool LDiscImageReader::OpenImage(const char* path) {
    volume_ = std::make_unique<LImageVolume>(path);
    succeeded_ = false;
    errorText_.clear();
    LImageFile image;
    if (const int error = image.Open(path)) {
        errorText_ = std::string("The image cannot be opened: ") + std::strerror(error) + ".";
        return false;
    }
    std::string reason;
    succeeded_ = ReadVolume(image, *volume_->root, reason);
    if (!succeeded_) errorText_ = reason;
    return succeeded_;
}

bool LUdfImageReader::ReadVolume(const LImageFile& image, LImageNode& root, std::string& reason) {
    udf_ = joliet_ = hfsPlus_ = false;
    const Recognised recognised = Recognise(image);
    std::string why;
    if (recognised == Recognised::Udf) {
        udf_ = true;
        if (LReadUdfVolume(image, root, why)) return true;
        reason = Sentence("UDF", why);
        ClearTree(root);
        udf_ = false;
    }
    // An ISO 9660 volume also stands beside most UDF volumes (the bridge
    // format), so a UDF volume this reader cannot read may still be read.
    if (recognised != Recognised::Nothing || !LHasHfsPlusSignature(image)) {
        LIso9660Info info;
        why.clear();
        if (LReadIso9660Volume(image, root, info, why)) {
            joliet_ = info.joliet;
            return true;
        }
        if (reason.empty() && recognised != Recognised::Nothing) reason = Sentence("ISO 9660", why);
        ClearTree(root);
    }
    if (LHasHfsPlusSignature(image)) {
        why.clear();
        if (LReadHfsPlusVolume(image, root, why)) {
            hfsPlus_ = true;
            return true;
        }
        reason = Sentence("HFS+", why);
        ClearTree(root);
    }
    if (reason.empty()) reason = "The file holds no ISO 9660, UDF or HFS+ volume.";
    return false;
}

bool LHfsImageReader::ReadVolume(const LImageFile& image, LImageNode& root, std::string& reason) {
    if (!LHasHfsPlusSignature(image)) {
        reason = "The file holds no HFS+ volume.";
        return false;
    }
    std::string why;
    if (LReadHfsPlusVolume(image, root, why)) return true;
    reason = Sentence("HFS+", why);
    ClearTree(root);
    return false;
}
