// tessary-bench: runs one engine operation from the command line, for timing.
//
//   tessary-bench list ARCHIVE   reads the archive's contents the way the
//                                program opens an archive and prints the
//                                number of items listed
//   tessary-bench extract ARCHIVE DEST [NAMES-FILE]
//                                extracts every entry (or the entries named
//                                in NAMES-FILE, one full name a line) into
//                                DEST, overwriting existing files
//
// Exit status 0 on success, 1 when the operation failed, 2 on bad arguments.

#include <cstdio>
#include <cstring>

#include <fstream>
#include <memory>
#include <string>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"

namespace {

// Makes the archive object for the path as the main window does: the
// factory's class for the extension, with its path set.
std::unique_ptr<LArchiveBase> OpenArchive(const char* path) {
    LShortString extension;
    PathGetExtension(extension, path);
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path));
    if (!archive->ready || !archive->SetArchivePath(path)) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return nullptr;
    }
    return archive;
}

// Opens the archive as the main window does: the factory's class for the
// extension, its path, then its contents (with the headless progress sink).
int List(const char* path) {
    std::unique_ptr<LArchiveBase> archive = OpenArchive(path);
    if (!archive) return 1;
    int result = archive->ReadContents(path, nullptr);
    if (result != kArchiveDone) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    unsigned long long count = 0;
    for (const LArchiveItem* item = archive->items; item != nullptr; item = item->next) ++count;
    std::printf("%llu\n", count);
    return 0;
}

// Extracts everything, or the named entries, without reading the listing
// first (the extraction reads the central directory itself).
int Extract(const char* path, const char* destination, const char* namesFile) {
    std::unique_ptr<LArchiveBase> archive = OpenArchive(path);
    if (!archive) return 1;
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    int result = kArchiveFailed;
    if (namesFile == nullptr) {
        result = archive->ExtractAll(path, destination, options);
    } else {
        std::ifstream in(namesFile);
        if (!in) {
            std::fprintf(stderr, "tessary-bench: cannot read %s\n", namesFile);
            return 2;
        }
        LStringList names;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) names.Add(line.c_str());
        result = archive->ExtractFiles(path, destination, &names, options);
    }
    if (result != kArchiveDone) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "extract") == 0)
        return Extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    std::fprintf(stderr, "usage: tessary-bench list ARCHIVE\n       tessary-bench extract ARCHIVE DEST [NAMES-FILE]\n");
    return 2;
}
