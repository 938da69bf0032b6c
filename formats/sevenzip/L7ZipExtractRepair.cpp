/*
 * Turns what the tool printed, and the links it made or refused, into lists and repairs that let a
 * partly failed extraction be finished. Its two text readers work line by line and give up with
 * false at the first line they cannot tie to an entry, so a true result means that the whole error
 * text was understood. Refused links go through three steps: they are read from the errors,
 * matched against the links of the listing, then made in the output folder. The file system work
 * goes through descriptors of open folders, and entry names are compared in the cleaned form that
 * CleanName gives.
 */
#include "formats/sevenzip/L7ZipExtractRepair.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "formats/sevenzip/L7ZipToolWords.h"
#include "foundation/files/LDeepFolderCursor.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"

namespace {

// kFolderNotCreated includes this prefix, so it has to be searched for in a whole line and not in
// the body left once the prefix is cut off.
constexpr std::string_view kErrorPrefix = "ERROR: ";
// The tool's words for a folder it could not make.
constexpr std::string_view kFolderNotCreated = "ERROR: Cannot create folder : ";
// The tool's messages for a link it would not make.
constexpr std::string_view kRefusedLinkMessages[] = {"Dangerous link path was ignored",
                                                     "Dangerous link via another link was ignored"};
// Its messages for an entry whose data failed, followed by the entry's name.
constexpr std::string_view kEntryMessages[] = {"CRC Failed",
                                               "Data Error",
                                               "Unsupported Method",
                                               "Unavailable data",
                                               "Unexpected end of data",
                                               "There are some data after the end of the payload data",
                                               "Is not archive",
                                               "Headers Error"};

// The text after "<message> : " when the body starts with it.
bool AfterMessage(std::string_view body, std::string_view message, std::string_view& rest) {
    // At least one character must follow the separator. "CRC Failed : a.txt" gives "a.txt", while
    // "CRC Failed : " is no match. Since the separator must come right after the message, "Data
    // Error" does not match a longer message that merely begins with those words.
    if (body.size() <= message.size() + 3 || body.substr(0, message.size()) != message ||
        body.substr(message.size(), 3) != " : ") {
        return false;
    }
    rest = body.substr(message.size() + 3);
    return true;
}

// The entry name cleaned as the tool does before writing it: leading '/',
// empty and "." parts dropped. False for a ".." part or nothing left.
bool CleanName(std::string_view name, std::string& cleaned) {
    // "/a/./b//c" becomes "a/b/c", and "a/../b" is refused even though it would stay inside. After
    // a false result the output may hold the parts before the "..", so callers must not use it
    // then.
    cleaned.clear();
    std::size_t start = 0;
    // With <= an empty name, or one ending in '/', yields one last empty part, which is dropped;
    // start then passes the size and the loop ends.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(start, slash - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            if (!cleaned.empty()) cleaned += '/';
            cleaned.append(part);
        }
        start = slash + 1;
    }
    return !cleaned.empty();
}

// The text cut off before an output path still ends in the " : " that stood between the two;
// without this it would show at the end of the reason.
std::string_view TrimSeparator(std::string_view text) {
    while (text.size() >= 3 && text.substr(text.size() - 3) == " : ") text.remove_suffix(3);
    return text;
}

// Gives the link at `name` in the open folder `folder` its stored absolute
// target when the tool pointed it into the staging folder.
void RestoreLink(int folder, const char* name, const std::string& staging) {
    char target[4096];
    const ssize_t length = readlinkat(folder, name, target, sizeof target - 1);
    if (length < 0) return;
    // readlinkat writes no terminating zero, so the length it returns is what bounds the text.
    const std::string_view text(target, static_cast<std::size_t>(length));
    if (text.substr(0, staging.size()) != staging) return;
    const std::string_view rest = text.substr(staging.size());
    // The match must end at a folder boundary: with staging "/d/s", the target "/d/s/usr/lib"
    // becomes "/usr/lib" and "/d/s" itself becomes "/", but "/d/s2/x" is left alone.
    if (!rest.empty() && rest[0] != '/') return;
    const std::string stored = rest.empty() ? std::string("/") : std::string(rest);
    // symlinkat does not replace an existing entry, so the old link has to go first.
    if (unlinkat(folder, name, 0) == 0) symlinkat(stored.c_str(), folder, name);
}

// Reads the open folder: restores its links, lists its sub-folders.
bool ReadFolder(int fd, const std::string& staging, std::vector<std::string>& folders) {
    // The stream needs a descriptor of its own: closedir closes the one it was given, while the
    // caller goes on using fd to enter the sub-folders.
    const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        // A failed fdopendir does not take over the descriptor, so it is closed here.
        if (listFd >= 0) close(listFd);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        // Some file systems do not report the type in the directory entry. It is then looked up
        // without following links, or a link to a folder would be listed as a folder.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_DIR) {
            folders.emplace_back(name);
        } else if (type == DT_LNK) {
            RestoreLink(fd, name, staging);
        }
    }
    closedir(dir);
    return true;
}

// The errnos of a write the disk did not take.
bool IsWriteFailure(int error) {
    // A missing file (ENOENT) or a denied one (EACCES) is not among them, so a line with such an
    // error normally makes L7ZipReadWriteFailures give up.
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO || error == EFBIG;
}

// The entry named last on standard output ("- name", "- folder/"), cleaned;
// empty when none is.
std::string LastStartedEntry(std::string_view output) {
    // Lines are read from the end backwards. For "- a\n- b\n" the first round sees the empty text
    // after the last newline, the second sees "- b" and returns "b".
    std::size_t end = output.size();
    while (end > 0) {
        std::size_t start = output.rfind('\n', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view line = output.substr(start, end - start);
        end = start > 0 ? start - 1 : 0;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > 2 && line.substr(0, 2) == "- ") {
            std::string cleaned;
            // The search stops at the last "- " line even when its name cannot be cleaned; an
            // earlier entry would be the wrong one to blame.
            return CleanName(line.substr(2), cleaned) ? cleaned : std::string();
        }
        if (start == 0) break;
    }
    return std::string();
}

}  // namespace

// Found errors are appended, and those read before a false result stay in the list. With
// archiveErrors null, an "ERRORS:" line is not recognised and makes the result false.
bool L7ZipReadEntryErrors(std::string_view errorOutput, const std::string& outputFolder,
                          std::vector<L7ZipEntryError>& errors, std::vector<std::string>* archiveErrors) {
    const std::string outputPrefix = outputFolder + "/";
    std::size_t start = 0;
    bool inBlock = false;  // inside an "ERRORS:" block, which ends at a blank line
    while (start < errorOutput.size()) {
        std::size_t end = errorOutput.find('\n', start);
        if (end == std::string_view::npos) end = errorOutput.size();
        std::string_view line = errorOutput.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) {
            inBlock = false;
            continue;
        }
        if (archiveErrors != nullptr && line == "ERRORS:") {
            inBlock = true;
            continue;
        }
        // Inside the block, a line without the "ERROR: " prefix concerns the archive as a whole.
        // One with the prefix is still read as an entry's error.
        if (inBlock && line.substr(0, kErrorPrefix.size()) != kErrorPrefix) {
            archiveErrors->emplace_back(line);
            continue;
        }
        if (line.substr(0, kErrorPrefix.size()) != kErrorPrefix) return false;
        const std::string_view body = line.substr(kErrorPrefix.size());
        // With a wrong password the failure is not one of single entries, so the whole text is
        // given up, even where the line also names an entry.
        if (body.find("Wrong password") != std::string_view::npos) return false;

        L7ZipEntryError error;
        std::string_view rest;
        // The rest is kept unsplit, because both the link's name and its target may contain " : ".
        // L7ZipResolveRefusedLinks splits it with the help of the listing and fills in the name,
        // which stays empty until then.
        for (std::string_view message : kRefusedLinkMessages) {
            if (AfterMessage(body, message, rest)) {
                error.refusedLink = true;
                error.reason = std::string(message);
                error.rest = std::string(rest);
            }
        }
        if (!error.refusedLink) {
            // An output path names the entry below the folder; otherwise the
            // entry's name follows a message about its data.
            std::string_view name;
            // The output path is looked for first, so the text before it becomes the reason
            // whatever its wording. The message table is needed just for lines without such a
            // path.
            const std::size_t at = body.find(outputPrefix);
            if (at != std::string_view::npos) {
                name = body.substr(at + outputPrefix.size());
                error.reason = std::string(TrimSeparator(body.substr(0, at)));
            } else {
                for (std::string_view message : kEntryMessages) {
                    if (name.empty() && AfterMessage(body, message, rest)) {
                        name = rest;
                        error.reason = std::string(message);
                    }
                }
            }
            // An unknown message leaves the name empty, and CleanName refuses an empty name, so
            // this also rejects lines that match nothing in the table.
            if (!CleanName(name, error.name)) return false;
            // A line with an output path always names an entry.
            struct stat written {};
            // A name that looks like a block mark might belong to a real entry; if something of
            // that name exists in the output folder, it is taken as an entry. lstat also counts a
            // dangling link as existing.
            error.block = at == std::string_view::npos && L7ZipIsBlockMark(error.name) &&
                          lstat((outputPrefix + error.name).c_str(), &written) != 0;
        }
        errors.push_back(std::move(error));
    }
    return true;
}

// Records and entries are read as pairs by index. A link recognised by its mode alone has an empty
// target, to be taken later from the tool's message.
std::vector<L7ZipStoredLink> L7ZipStoredLinks(const L7ZipListing& listing) {
    std::vector<L7ZipStoredLink> links;
    for (std::size_t i = 0; i < listing.records.size() && i < listing.entries.size(); ++i) {
        const L7ZipRecord& record = listing.records[i];
        L7ZipStoredLink link;
        link.name = listing.entries[i].path;
        if (const std::string* target = record.Find("Symbolic Link"); target && !target->empty()) {
            link.target = *target;
        } else if (const std::string* hard = record.Find("Hard Link"); hard && !hard->empty()) {
            link.target = *hard;
            link.hard = true;
        } else {
            // 7z, zip and wim keep the link's mode ("A lrwxrwxrwx", " lrwxrwxrwx").
            const std::string_view mode = record.Value("Attributes");
            // The mode is what follows the last space: "A lrwxrwxrwx" gives "lrwxrwxrwx", whose
            // leading 'l' marks a symbolic link.
            const std::size_t space = mode.rfind(' ');
            const std::string_view bits = space == std::string_view::npos ? mode : mode.substr(space + 1);
            if (bits.empty() || bits[0] != 'l') continue;
        }
        links.push_back(std::move(link));
    }
    return links;
}

// Must run after L7ZipReadEntryErrors has filled in the rest of each refused link. Links resolved
// before a false result remain in the output list.
bool L7ZipResolveRefusedLinks(std::vector<L7ZipEntryError>& errors, const std::vector<L7ZipStoredLink>& links,
                              std::vector<L7ZipStoredLink>& resolved) {
    for (L7ZipEntryError& error : errors) {
        if (!error.refusedLink) continue;
        // "<name> : <target>": the longest listed link name that the line
        // starts with (a stored target, where the listing shows it, must
        // match too).
        const L7ZipStoredLink* best = nullptr;
        for (const L7ZipStoredLink& link : links) {
            const std::string prefix = link.name + " : ";
            if (error.rest.compare(0, prefix.size(), prefix) != 0) continue;
            if (!link.target.empty() && error.rest.compare(prefix.size(), std::string::npos, link.target) != 0) {
                continue;
            }
            // For the rest "a : b : c" and listed links "a" and "a : b", both without a known
            // target, both prefixes match; the longer one wins, giving the target "c".
            if (best == nullptr || link.name.size() > best->name.size()) best = &link;
        }
        if (best == nullptr || !CleanName(best->name, error.name)) return false;
        L7ZipStoredLink link = *best;
        // The offset is counted with the listed name, as the line starts with that one and not
        // with the cleaned name, which may be shorter; 3 is the length of " : ".
        if (link.target.empty()) link.target = error.rest.substr(best->name.size() + 3);
        link.name = error.name;
        resolved.push_back(std::move(link));
    }
    return true;
}

bool L7ZipLinkStaysInside(std::string_view linkName, std::string_view target) {
    return LLinkTargetStaysBelow(std::string(linkName).c_str(), std::string(target).c_str());
}

L7ZipLinkOnTheWay L7ZipFindLinkOnTheWay(int folder, const std::string& entryName,
                                        const std::vector<L7ZipStoredLink>& refused, std::string& link) {
    L7ZipLinkOnTheWay found = L7ZipLinkOnTheWay::None;
    // The walk closes each descriptor as it moves on, so it starts from one of its own and leaves
    // the caller's open. For "a/b/c.txt" it looks at "a", then at "b" inside it.
    int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    while (fd >= 0) {
        // The entry's own last part is no folder on its way.
        const std::size_t slash = entryName.find('/', start);
        if (slash == std::string::npos) break;
        const std::string part = entryName.substr(start, slash - start);
        link = entryName.substr(0, slash);
        struct stat info {};
        // A part that does not exist yet ends the walk with None: nothing below it can be a link.
        if (fstatat(fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) break;
        if (S_ISLNK(info.st_mode)) {
            found = LStagedLinkStaysBelow(fd, part.c_str(), link.c_str()) ? L7ZipLinkOnTheWay::Kept
                                                                           : L7ZipLinkOnTheWay::LeadsOut;
            break;
        }
        // A plain file where a folder should be can be the empty file left for a refused link.
        // That link is judged by its stored target, as if it had been made. Hard links are passed
        // over, since they do not lead into folders.
        if (S_ISREG(info.st_mode)) {
            for (const L7ZipStoredLink& stored : refused) {
                if (stored.hard || stored.name != link) continue;
                found = L7ZipLinkStaysInside(stored.name, stored.target) ? L7ZipLinkOnTheWay::Kept
                                                                         : L7ZipLinkOnTheWay::LeadsOut;
            }
            break;
        }
        if (!S_ISDIR(info.st_mode)) break;
        // O_NOFOLLOW makes the open fail if the part has become a link since it was looked at; fd
        // is then negative and the loop ends.
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
        start = slash + 1;
    }
    if (fd >= 0) close(fd);
    if (found == L7ZipLinkOnTheWay::None) link.clear();
    return found;
}

// Returns 0 or an errno. A sub-folder that cannot be entered or read does not stop the walk;
// failing to read the top folder, or to climb back up, gives EIO.
int L7ZipRestoreAbsoluteLinks(const std::string& stagingFolder) {
    const int fd = open(stagingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    LDeepFolderCursor cursor(fd);
    // One level for each folder between the top and the cursor, holding its sub-folders and the
    // next one to visit. An explicit stack keeps the nesting depth of the archive off the call
    // stack.
    struct Level {
        std::vector<std::string> folders;
        std::size_t next = 0;
    };
    std::vector<Level> levels(1);
    if (!ReadFolder(cursor.Descriptor(), stagingFolder, levels.back().folders)) return EIO;
    for (;;) {
        Level& level = levels.back();
        if (level.next < level.folders.size()) {
            // The name is copied and level is not touched after emplace_back, which may move the
            // vector's elements and leave the reference dangling. A level is added just when Enter
            // succeeds, so stack and cursor stay in step.
            const std::string name = level.folders[level.next++];
            if (cursor.Enter(name)) {
                levels.emplace_back();
                ReadFolder(cursor.Descriptor(), stagingFolder, levels.back().folders);
            }
            continue;
        }
        if (cursor.Depth() == 0) break;
        if (!cursor.Leave()) return EIO;
        levels.pop_back();
    }
    return 0;
}

// Returns 0 or an errno. The name is checked before anything is deleted, but the targets are
// checked after, so a link refused with EPERM has already lost its empty file.
int L7ZipMakeLink(LExtractDestination& folder, const L7ZipStoredLink& link, bool anyTarget) {
    LShortString name;
    if (!name.Set(std::string_view(link.name)) || !LIsNormalizedEntryName(name.c_str())) return EINVAL;
    // The tool left an empty file in the link's place.
    LDeleteEntryBelow(folder.Descriptor(), link.name, false);
    LShortString target;
    if (link.hard && LNormalizeEntryName(link.target.c_str(), target) != LEntryNameVerdict::Ok) return EPERM;
    // anyTarget lifts this check for symbolic links alone; a hard link's target must pass the name
    // check above in any case.
    if (!link.hard && !anyTarget && !L7ZipLinkStaysInside(link.name, link.target)) return EPERM;
    int parent = -1;
    LShortString leaf;
    if (const int error = folder.OpenParent(name.c_str(), true, &parent, leaf)) return error;
    int made = 0;
    if (!link.hard) {
        made = symlinkat(link.target.c_str(), parent, leaf.c_str()) == 0 ? 0 : errno;
    } else {
        // A hard link to a file that was extracted.
        int targetParent = -1;
        LShortString targetLeaf;
        struct stat info {};
        // The target file must already be in place, so hard links have to be made after the files
        // they point to. Looking without following links means that a symbolic link or a folder as
        // target ends in EPERM.
        made = folder.OpenParent(target.c_str(), false, &targetParent, targetLeaf);
        if (made == 0) {
            if (fstatat(targetParent, targetLeaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                made = errno;
            } else if (!S_ISREG(info.st_mode)) {
                made = EPERM;
            } else if (linkat(targetParent, targetLeaf.c_str(), parent, leaf.c_str(), 0) != 0) {
                made = errno;
            }
            close(targetParent);
        }
    }
    close(parent);
    return made;
}

// True means that the failures found explain every line of the error text and that there is at
// least one. In all other cases the list comes back empty, so a mixed failure is not taken for a
// full disk.
bool L7ZipReadWriteFailures(std::string_view errorOutput, std::string_view output, const std::string& outputFolder,
                            std::vector<L7ZipWriteFailure>& failures) {
    failures.clear();
    const std::string outputPrefix = outputFolder + "/";
    // A folder the disk took no more of: the files the tool then could not
    // open inside it (errno 2) fail for that reason, not one of their own.
    std::vector<std::string> failedFolders;
    auto insideFailedFolder = [&](const std::string& name) {
        for (const std::string& folder : failedFolders) {
            // The '/' after the folder's name is required: "a/b" covers "a/b/c" but not "a/bc".
            if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 && name[folder.size()] == '/')
                return true;
        }
        return false;
    };
    bool systemError = false;  // the line before was "System ERROR:"
    std::size_t start = 0;
    while (start < errorOutput.size()) {
        std::size_t end = errorOutput.find('\n', start);
        if (end == std::string_view::npos) end = errorOutput.size();
        std::string_view line = errorOutput.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (!systemError && line == "System ERROR:") {
            systemError = true;
            continue;
        }
        const bool afterSystemError = systemError;
        systemError = false;
        L7ZipWriteFailure failure;
        failure.error = L7ZipErrnoIn(line);
        bool named = false;
        // These lines carry an error number but no path. The entry is taken from standard output
        // instead, where the tool names each one as it starts on it.
        if (afterSystemError ? line.substr(0, 6) == "errno=" : line.substr(0, 13) == "ERROR: errno=") {
            failure.name = LastStartedEntry(output);  // the entry it was writing
            named = !failure.name.empty();
        } else if (line.substr(0, kErrorPrefix.size()) == kErrorPrefix) {
            const std::size_t at = line.find(outputPrefix);
            named = at != std::string_view::npos && CleanName(line.substr(at + outputPrefix.size()), failure.name);
        }
        // If "d" failed with ENOSPC, a later ENOENT for "d/x" is dropped without spoiling the
        // result, and the list names "d" alone. This depends on the folder's line coming first.
        if (named && failure.error == ENOENT && insideFailedFolder(failure.name)) continue;
        if (named && IsWriteFailure(failure.error) && line.find(kFolderNotCreated) != std::string_view::npos)
            failedFolders.push_back(failure.name);
        // Any other line, or one that names no entry: not only writes failed.
        if (!named || !IsWriteFailure(failure.error)) {
            failures.clear();
            return false;
        }
        failures.push_back(std::move(failure));
    }
    // The text ended right after "System ERROR:", so the cause is unknown and the failures read so
    // far do not explain everything.
    if (systemError) failures.clear();
    return !failures.empty();
}
