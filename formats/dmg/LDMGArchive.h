#pragma once
// Disk images (.dmg). The UDIF container is turned into a raw image by the
// conversion tool (dmg2img, in the archive's private working folder), and
// that image is listed and extracted like a disc image (LISOArchive: HFS+,
// UDF or ISO 9660 read by the program itself). Encrypted images, and images
// whose volume does not start at the image's first byte (a partition map in
// front), are not read. The converted image is removed with the object.

#include <string>

#include "formats/iso/LISOArchive.h"

class LWaitable;

class LDMGArchive : public LISOArchive {
public:
    // Looks the conversion tool up: ready is false (and errorText names the
    // Debian package) when it is not installed.
    LDMGArchive();
    ~LDMGArchive() override;

    // Converts the image (inside the "Reading Contents ..." task) and lists
    // it: 1 done, 2 failed, 3 cancelled.
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;
    // Convert again first when the converted image's place changed (or the
    // image is gone), then extract from it.
    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options) override;
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                              const LExtractOptions& options) override;
    // From the converted image, read as HFS+.
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    const char* GetClassName() override { return "LDMGArchive"; }

    // The converted image's path: the working folder, then the archive's
    // file name with every ".dmg" in it replaced by ".img". False when it
    // does not fit.
    bool GetImagePath(std::string& imagePath) const;
    // Runs the tool on the archive into the image path. The
    // image appears only when the conversion succeeded; on failure errorText
    // says why (the tool's "ERROR:" line when it printed one).
    LTaskResult ConvertImage(LWaitable& progress, const char* dmgPath, const std::string& imagePath);

    std::string toolPath;
    std::string convertedImagePath;  // the image converted last; empty before

protected:
    LTaskResult PrepareImage(LWaitable& progress, const std::string& imagePath) override;

private:
    // Converts (once) when the image is not the one converted last or is gone.
    LTaskResult EnsureImage(std::string& imagePath);
    std::string dmgPath_;  // the archive file the image is made from
};
