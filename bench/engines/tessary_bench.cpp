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
//                                in NAMES-FILE) into DEST, overwriting
//                                existing files
//   tessary-bench delete ARCHIVE NAMES-FILE
//                                deletes the entries named in the file the
//                                way the main window deletes a selection
//
// A NAMES-FILE holds one stored name a line, exactly as `unzip -Z1` or
// `tar tf` print it (folders end in '/'); a line that names no entry stops
// the command with that name.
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
#include <unordered_map>
#include <vector>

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
    if (!archive->ready) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return nullptr;
    }
    if (!archive->SetArchivePath(path)) {
        std::fprintf(stderr, "tessary-bench: %s: the path cannot be used\n", path);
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
    if (!archive) return 1;
    if (!archive->SetArchivePath(path)) {
        std::fprintf(stderr, "tessary-bench: %s: the path cannot be used\n", path);
        return 1;
    }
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

// The lines of a names file, each one entry's stored name; false when the
// file cannot be read.
bool ReadNameLines(const char* namesFile, std::vector<std::string>& lines) {
    std::ifstream in(namesFile);
    if (!in) {
        std::fprintf(stderr, "tessary-bench: %s: cannot be read\n", namesFile);
        return false;
    }
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return true;
}

// An item's path as the listing joins folder and name (one '/' between, none
// after a folder that ends in '/'): the name the archive classes take it by.
std::string ListedPath(const LArchiveItem& item) {
    std::string path(item.folder.c_str());
    if (!item.name.IsEmpty()) {
        if (!path.empty() && path.back() != '/') path += '/';
        path += item.name.c_str();
    }
    return path;
}

// The entry's name as the archive stores it (as `unzip -Z1` and `tar tf`
// print it): the item's stored name when the listing shows it otherwise,
// else its listed path; a folder's ends in '/'.
std::string StoredNameOf(const LArchiveItem& item) {
    std::string stored = item.storedName.IsEmpty() ? ListedPath(item) : std::string(item.storedName.c_str());
    if (item.isFolder && (stored.empty() || stored.back() != '/')) stored += '/';
    return stored;
}

// The listed items the lines name, each line one stored name exactly; the
// window hands the archive the items of its rows the same way. False (the
// first name matched by nothing said) when a line names no entry.
bool FindNamedItems(const LArchiveBase& archive, const char* path, const std::vector<std::string>& lines,
                    std::vector<const LArchiveItem*>& found) {
    std::unordered_map<std::string, const LArchiveItem*> byStoredName;
    for (const LArchiveItem* item = archive.items; item != nullptr; item = item->next)
        byStoredName.emplace(StoredNameOf(*item), item);
    for (const std::string& line : lines) {
        auto at = byStoredName.find(line);
        if (at == byStoredName.end()) {
            std::fprintf(stderr, "tessary-bench: %s: \"%s\" is not an entry of the archive\n", path, line.c_str());
            return false;
        }
        found.push_back(at->second);
    }
    return true;
}

// Opens the archive and reads its contents as the main window does.
std::unique_ptr<LArchiveBase> OpenAndList(const char* path) {
    std::unique_ptr<LArchiveBase> archive = OpenArchive(path);
    if (!archive) return nullptr;
    if (archive->ReadContents(path, nullptr) != LArchiveResult::Done) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return nullptr;
    }
    return archive;
}

// Extracts everything without reading the listing first (the extraction
// reads the archive's directory itself), or the entries the names file
// names, found in the listing.
int Extract(const char* path, const char* destination, const char* namesFile) {
    std::vector<std::string> lines;
    if (namesFile != nullptr && !ReadNameLines(namesFile, lines)) return 2;
    std::unique_ptr<LArchiveBase> archive = namesFile == nullptr ? OpenArchive(path) : OpenAndList(path);
    if (!archive) return 1;
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    LArchiveResult result = LArchiveResult::Failed;
    if (namesFile == nullptr) {
        result = archive->ExtractAll(path, destination, options);
    } else {
        std::vector<const LArchiveItem*> chosen;
        if (!FindNamedItems(*archive, path, lines, chosen)) return 1;
        // A folder brings what the listing holds below it.
        LStringList names;
        for (const LArchiveItem* item : chosen) {
            const std::string listed = ListedPath(*item);
            names.Add(listed.c_str());
            if (!item->isFolder) continue;
            const std::string below = listed.empty() || listed.back() == '/' ? listed : listed + "/";
            for (const LArchiveItem* other = archive->items; other != nullptr; other = other->next) {
                const std::string otherPath = ListedPath(*other);
                if (otherPath.size() > below.size() && otherPath.compare(0, below.size(), below) == 0)
                    names.Add(otherPath.c_str());
            }
        }
        result = archive->ExtractFiles(path, destination, &names, options);
    }
    if (result != LArchiveResult::Done) {
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
        return 1;
    }
    return 0;
}

// Deletes the entries the names file names (one stored name a line, folders
// ending in '/'), each by its listed item, the way the main window deletes a
// selection.
int Delete(const char* path, const char* namesFile) {
    std::vector<std::string> lines;
    if (!ReadNameLines(namesFile, lines)) return 2;
    std::unique_ptr<LArchiveBase> archive = OpenAndList(path);
    if (!archive) return 1;
    std::vector<const LArchiveItem*> chosen;
    if (!FindNamedItems(*archive, path, lines, chosen)) return 1;
    LArchiveItem* head = nullptr;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        auto* item = new LArchiveItem(**it);
        item->next = head;
        head = item;
    }
    int result = 1;
    LHeadlessProgress progress;
    if (archive->DeleteItems(&progress, path, head))
        result = 0;
    else
        std::fprintf(stderr, "tessary-bench: %s: %s\n", path, archive->errorText.c_str());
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
