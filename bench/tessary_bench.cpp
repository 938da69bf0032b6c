// tessary-bench: runs one engine operation from the command line, for timing.
//
//   tessary-bench list ARCHIVE   reads the archive's contents the way the
//                                program opens an archive and prints the
//                                number of items listed
//   tessary-bench extract ARCHIVE FOLDER
//                                extracts every entry of the archive into the
//                                folder, as the Extract command does on an
//                                archive the program has open (overwriting
//                                files that exist)
//
// Exit status 0 on success, 1 when the operation failed, 2 on bad arguments.

#include <cstdio>
#include <cstring>

#include <memory>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"

namespace {

int Fail(const char* path, const LArchiveBase& archive) {
    std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive.errorText.c_str());
    return 1;
}

// The factory's class for the extension, given the path, as the main window
// makes it; null (after a message) when it cannot serve.
std::unique_ptr<LArchiveBase> Make(const char* path) {
    LShortString extension;
    PathGetExtension(extension, path);
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path));
    if (!archive->ready || !archive->SetArchivePath(path)) {
        Fail(path, *archive);
        archive.reset();
    }
    return archive;
}

// Opens the archive as the main window does: then its contents are read
// (with the headless progress sink).
int List(const char* path) {
    std::unique_ptr<LArchiveBase> archive = Make(path);
    if (!archive) return 1;
    if (archive->ReadContents(path, nullptr) != kArchiveDone) return Fail(path, *archive);
    unsigned long long count = 0;
    for (const LArchiveItem* item = archive->items; item != nullptr; item = item->next) ++count;
    std::printf("%llu\n", count);
    return 0;
}

int Extract(const char* path, const char* folder) {
    std::unique_ptr<LArchiveBase> archive = Make(path);
    if (!archive) return 1;
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    if (archive->ExtractAll(path, folder, options) != kArchiveDone) return Fail(path, *archive);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0) return Extract(argv[2], argv[3]);
    std::fprintf(stderr, "usage: tessary-bench list ARCHIVE\n       tessary-bench extract ARCHIVE FOLDER\n");
    return 2;
}
