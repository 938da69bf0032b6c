#pragma once
// Disc image readers: they open one image file, recognise its volume and
// build the node tree of it (LImageNode), without mounting anything.
//
//   LUdfImageReader  UDF when the volume recognition sequence names it,
//                    else ISO 9660 (Rock Ridge, Joliet); when that yields
//                    nothing, HFS+ as the last resort.
//   LHfsImageReader  HFS+ only.
//
// The image is opened read-only under a shared lock and closed again once
// the tree is built; the tree stays with the reader. A failed open leaves
// the reason in ErrorText().

#include <memory>
#include <string>

#include "formats/iso/LImageNode.h"

class LImageFile;

class LDiscImageReader {
public:
    LDiscImageReader() = default;
    virtual ~LDiscImageReader() = default;
    LDiscImageReader(const LDiscImageReader&) = delete;
    LDiscImageReader& operator=(const LDiscImageReader&) = delete;

    // The root of the last volume read ("Label"), or null before the first open.
    LImageNode* GetRootNode() const { return volume_ ? volume_->root.get() : nullptr; }
    bool Succeeded() const { return succeeded_; }
    // Why the last open failed, as a sentence.
    const std::string& ErrorText() const { return errorText_; }

protected:
    // Replaces the volume with an empty one for the path, opens the image,
    // reads it with the subclass's ReadVolume and closes it again.
    bool OpenImage(const char* path);
    virtual bool ReadVolume(const LImageFile& image, LImageNode& root, std::string& reason) = 0;

private:
    std::unique_ptr<LImageVolume> volume_;
    bool succeeded_ = false;
    std::string errorText_;
};

class LUdfImageReader : public LDiscImageReader {
public:
    bool Open(const char* path) { return OpenImage(path); }
    bool IsUdf() const { return udf_; }
    bool IsJoliet() const { return joliet_; }
    bool IsHfsPlus() const { return hfsPlus_; }

protected:
    bool ReadVolume(const LImageFile& image, LImageNode& root, std::string& reason) override;

private:
    bool udf_ = false;
    bool joliet_ = false;
    bool hfsPlus_ = false;
};

class LHfsImageReader : public LDiscImageReader {
public:
    bool Open(const char* path) { return OpenImage(path); }

protected:
    bool ReadVolume(const LImageFile& image, LImageNode& root, std::string& reason) override;
};
