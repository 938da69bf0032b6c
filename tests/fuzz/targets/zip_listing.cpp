// Listing a zip archive as the program opens it: the end record (and the
// zip64 end record and locator), the central directory read where the end
// record says or by walking the records, the repair of '\' separators, and
// the item list built from it. The input is the archive file.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/LArchiveItem.h"
#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessary::fuzz::WriteScratchFile("input.zip", data, size);
    LZipArchive archive;
    archive.SetArchivePath(path.c_str());
    if (archive.ReadContents(path.c_str(), nullptr) == LArchiveResult::Done) {
        for (const LArchiveItem* item = archive.items; item != nullptr; item = item->next) {
            if (item->name.IsEmpty() && !item->isFolder) std::abort();  // every file has a name
        }
        LString text;
        if (archive.items != nullptr) archive.GetItemPropertiesText(archive.items->name.c_str(), text);
    }
    LZipDirectory directory;
    if (LZipReadCentralDirectory(directory, path.c_str())) {
        LShortString name;
        for (std::size_t i = 0; i < directory.Count(); ++i) LZipGetEntryName(directory.At(i), name);
    }
    return 0;
}
