// tessary-bench: runs one engine operation from the command line, for timing.
//
//   tessary-bench list ARCHIVE   reads the archive's contents the way the
//                                program opens an archive and prints the
//                                number of items listed
//   tessary-bench list-tar ARCHIVE
//                                the same with the tar class, whatever the
//                                extension (plain ".tar" files go to the
//                                7-Zip class otherwise)
//   tessary-bench extract ARCHIVE DEST [NAMES-FILE]
//                                extracts every entry (or the entries named
//                                in NAMES-FILE, one full name a line) into
//                                DEST, overwriting existing files
//   tessary-bench delete ARCHIVE NAMES-FILE
//                                deletes the items named in the file (one
//                                full name a line, folders ending in '/')
//                                the way the main window deletes a selection
//   tessary-bench add ARCHIVE BASE NAMES-FILE
//                                adds the files named in the file (one path
//                                a line, relative to BASE) in one operation,
//                                each under its path relative to BASE
//   tessary-bench json FILE      parses the JSON file the way service replies
//                                are read and prints the number of values
//   tessary-bench list-view N [--minimal]
//                                fills the file list with N rows of name,
//                                size and date through the list view's
//                                manager (or a minimal item model with
//                                --minimal) and prints the time to the first
//                                painted frame and the peak memory
//   tessary-bench list-sort N    the same, then sorts the list by name, size
//                                and date and prints each sort's time
//
// The two list-view commands draw: they run in tessary-list-view-bench
// beside this program, so that the others load no window library.
//
// Exit status 0 on success, 1 when the operation failed, 2 on bad arguments.

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "formats/tar/LTarArchive.h"
#include "foundation/files/LPath.h"
#include "foundation/json/LJsonValue.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/files/LBundle.h"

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
// extension (or the tar class), its path, then its contents (with the
// headless progress sink).
int List(const char* path, bool tarClass = false) {
    std::unique_ptr<LArchiveBase> archive =
        tarClass ? std::unique_ptr<LArchiveBase>(new LTarArchive()) : OpenArchive(path);
    if (!archive || !archive->SetArchivePath(path)) return 1;
    LArchiveResult result = archive->ReadContents(path, nullptr);
    if (result != LArchiveResult::Done) {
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
    LArchiveResult result = LArchiveResult::Failed;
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
    if (result != LArchiveResult::Done) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    return 0;
}

// Deletes the named items: one item per line, as the main window's folder
// records hold them (folder and name; a folder line ends in '/').
int Delete(const char* path, const char* namesFile) {
    std::ifstream names(namesFile);
    if (!names) {
        std::fprintf(stderr, "tessary-bench: %s: cannot be read\n", namesFile);
        return 2;
    }
    LArchiveItem* head = nullptr;
    LArchiveItem** tail = &head;
    for (std::string line; std::getline(names, line);) {
        if (line.empty()) continue;
        auto* item = new LArchiveItem();
        item->isFolder = line.back() == '/';
        if (item->isFolder) line.pop_back();
        std::size_t slash = line.rfind('/');
        item->folder.Set(std::string_view(line).substr(0, slash == std::string::npos ? 0 : slash));
        item->name.Set(std::string_view(line).substr(slash == std::string::npos ? 0 : slash + 1));
        *tail = item;
        tail = &item->next;
    }
    std::unique_ptr<LArchiveBase> archive = OpenArchive(path);
    int result = 1;
    if (archive) {
        LHeadlessProgress progress;
        if (archive->DeleteItems(&progress, path, head)) result = 0;
        else std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
    }
    LArchiveItemList::Clear(head);
    return result;
}

// Adds the named files (paths relative to the base folder) in one AddFiles,
// as a folder's structure is added.
int Add(const char* path, const char* base, const char* namesFile) {
    std::ifstream names(namesFile);
    if (!names) {
        std::fprintf(stderr, "tessary-bench: %s: cannot be read\n", namesFile);
        return 2;
    }
    LStringList sources;
    for (std::string line; std::getline(names, line);) {
        if (!line.empty()) sources.Add((std::string(base) + "/" + line).c_str());
    }
    std::unique_ptr<LArchiveBase> archive = OpenArchive(path);
    if (!archive) return 1;
    LHeadlessProgress progress;
    if (!archive->AddFiles(&progress, &sources, 0, base, "")) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    return 0;
}

std::uint64_t CountValues(const LJsonValue& value) {
    std::uint64_t count = 1;
    for (const LJsonMember* member = value.members; member; member = member->next) count += CountValues(member->node);
    for (std::uint64_t k = 0; k < value.count; ++k) count += CountValues(value.elements[k]);
    return count;
}

int Json(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "tessary-bench: cannot read %s\n", path);
        return 1;
    }
    const std::string text = contents.str();
    LJsonCursor cursor;
    LJsonValue root;
    if (ParseJson(cursor, nullptr, &root, text.c_str()) != LJsonParseResult::Done) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, cursor.error);
        return 1;
    }
    std::printf("%llu values\n", static_cast<unsigned long long>(CountValues(root)));
    return 0;
}

// Runs the drawing command in the list-view benchmark program beside this one.
int RunDrawingCommand(char** argv) {
    LShortString self, folder, program;
    if (!LGetExecutablePath(self) || !PathGetFolder(folder, self.c_str()) ||
        !PathJoin(program, folder.c_str(), "tessary-list-view-bench")) {
        return 1;
    }
    execv(program.c_str(), argv);
    std::fprintf(stderr, "tessary-bench: %s cannot be started\n", program.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "list-view") == 0) return RunDrawingCommand(argv);
    if (argc == 3 && std::strcmp(argv[1], "list-sort") == 0) return RunDrawingCommand(argv);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "list-tar") == 0) return List(argv[2], true);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "extract") == 0)
        return Extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 4 && std::strcmp(argv[1], "delete") == 0) return Delete(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "add") == 0) return Add(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "json") == 0) return Json(argv[2]);
    std::fprintf(stderr,
                 "usage: tessary-bench list ARCHIVE\n       tessary-bench list-tar ARCHIVE\n"
                 "       tessary-bench extract ARCHIVE DEST [NAMES-FILE]\n"
                 "       tessary-bench delete ARCHIVE NAMES-FILE\n       tessary-bench add ARCHIVE BASE NAMES-FILE\n"
                 "       tessary-bench json FILE\n");
    return 2;
}
