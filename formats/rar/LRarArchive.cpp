/*
 * Lists, extracts, tests and describes rar archives through a library loaded at run time; without
 * it, reading, extraction and properties stop at the ready check. ReadContents has to run first:
 * it opens the archive for its flags, settles the questions about volumes and encrypted names,
 * collects the volume names and then lists the entries in a progress task. The naming methods
 * depend on the newNumbering and partText it leaves behind, and its headerPassword makes later
 * password tests answer true at once. Extraction and password tests each open the archive afresh,
 * so no library handle is kept between calls.
 */
#include "formats/rar/LRarArchive.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "archive/LArchivePasswordPrompt.h"
#include "formats/rar/LRarLibrary.h"
#include "formats/rar/LRarTasks.h"
#include "formats/rar/LRarWideText.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/time/LDateTime.h"

namespace {

// ".part" followed by one or more digits only.
bool IsPartText(const char* text, std::size_t* digits = nullptr) {
    // A bare ".part" is refused, so a true result means at least one digit. ReadContents relies on
    // that when it computes digits - 1. The prefix is matched without regard to case.
    if (strncasecmp(text, ".part", 5) != 0 || text[5] == 0) return false;
    for (const char* p = text + 5; *p != 0; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    }
    // Leading zeros count: ".part07" gives 2, the width needed to build the names of the other
    // volumes.
    if (digits != nullptr) *digits = std::strlen(text + 5);
    return true;
}

// The extension of the path's title: ".part2" of "/d/set.part2.rar".
void TitleExtension(LShortString& dest, const char* path) {
    LShortString title;
    PathGetFileNameNoExt(title, path);
    PathGetExtension(dest, title.c_str());
}

// A null list gives an empty vector, and null or empty names are dropped. The strings are copied,
// so the result does not depend on the list staying alive.
std::vector<std::string> NamesOf(const LStringList* names) {
    std::vector<std::string> wanted;
    for (std::uint64_t i = 0; names != nullptr && i < names->count; ++i) {
        if ((*names)[i] != nullptr && *(*names)[i] != 0) wanted.emplace_back((*names)[i]);
    }
    return wanted;
}

}  // namespace

LRarArchive::LRarArchive() : LReadOnlyArchive(ReadOnlyRefusal("RAR")) {
    editable = false;
    ownsCacheCopy = LoadUnrarLibrary(*this, libraryHandle);
    ready = ownsCacheCopy;
    // A reason already left by the loader is kept; the general text only fills an empty one.
    if (!ready && errorText.IsEmpty()) errorText = "The rar library could not be loaded.";
}

// ---- Reading ----

bool LRarArchive::HeaderPasswordWorks(const char* candidate) {
    // The candidate stays in libraryPassword even when it turns out wrong. ReadContents clears it
    // after a cancelled prompt and replaces it after an accepted one.
    libraryPassword.Set(candidate);
    LRarHandle handle;
    // ReadContents may be reading a path other than the member path, so the one it recorded wins
    // while it is set.
    if (!handle.Open(readingPath_.IsEmpty() ? path.c_str() : readingPath_.c_str(), RAR_OM_LIST)) return false;
    // The password must be set before the first header is read, because that header is itself
    // encrypted and reading it is the whole test.
    handle.SetPassword(candidate);
    RARHeaderDataEx header;
    return handle.ReadHeader(header) == ERAR_SUCCESS;
}

// The flags decide the path: a later volume of a set may end the call with the first volume's path
// pending, encrypted names lead to a password prompt, and only then does the listing run. What an
// earlier read left behind is reset before the ready check, so a failed call does not leave old
// entries in place.
LArchiveResult LRarArchive::ReadContents(const char* archivePath, void* ownerView) {
    if (archivePath == nullptr) archivePath = path.c_str();
    errorText = "";
    headerPassword = false;
    pendingPathSet = false;
    partText.Set("");
    LArchiveItemList::Clear(items);
    if (!ready) return LArchiveResult::Failed;

    LRarHandle handle;
    unsigned int flags = 0;
    // When the open fails, flags stays 0, both question blocks are skipped and the listing task
    // decides the outcome.
    if (handle.Open(archivePath, RAR_OM_LIST)) flags = handle.Flags();
    multiVolume = (flags & ROADF_VOLUME) != 0;
    newNumbering = (flags & ROADF_NEWNUMBERING) != 0;

    if (multiVolume && newNumbering) {
        LShortString folder, title, extension, titleExtension;
        PathGetFolder(folder, archivePath);
        PathGetFileNameNoExt(title, archivePath);
        PathGetExtension(extension, archivePath);
        PathGetExtension(titleExtension, title.c_str());
        std::size_t digits = 0;
        const bool partName = IsPartText(titleExtension.c_str(), &digits);
        // Only the prefix is checked here, so partText can hold something like ".partial";
        // CollectVolumeNames checks the digits before using it.
        if (strncasecmp(titleExtension.c_str(), ".part", 5) == 0) partText = titleExtension;
        if ((flags & ROADF_FIRSTVOLUME) == 0) {
            // The first volume: the same digits' width, number 1.
            LShortString firstPath;
            bool firstExists = false;
            if (partName) {
                // The first five characters come from the opened name, which keeps its upper or
                // lower case. For "/d/set.part07.rar" digits is 2, so one zero and a 1 are added
                // to give ".part01", and firstPath becomes "/d/set.part01.rar".
                std::string firstPart(titleExtension.c_str(), 5);
                firstPart.append(digits - 1, '0');
                firstPart += '1';
                LShortString titleOfTitle;
                PathGetFileNameNoExt(titleOfTitle, title.c_str());
                LShortString joined;
                firstExists = PathJoin(joined, folder.c_str(), titleOfTitle.c_str(), firstPart.c_str()) &&
                              firstPath.Format("%s%s", joined.c_str(), extension.c_str()) &&
                              LFileExists(firstPath.c_str());
            }
            LMessageBoxParams box;
            if (firstExists) {
                box.Init(ownerView,
                         "The Rar archive is in multi part format, and you did not opened the first part of "
                         "archive.  Not all files will be loaded.\r\nWould you like to open and load all files?",
                         "Archive incomplete");
                box.alertStyle = 0;
                box.button1.Set("Load All Files");
                box.button2.Set("Load Partial Files");
                if (LMessageBox(box) == 1) {
                    pendingPathSet = true;
                    pendingPath = firstPath;
                    return LArchiveResult::Cancelled;
                }
            } else {
                // With no first volume to offer, the user is only told, and the read goes on with
                // the volumes that can be reached.
                box.Init(ownerView,
                         "The Rar archive is in multi part format, and you did not open the first part of archive, "
                         "or the filename is in wrong format.  Not all files will be loaded.  Please open the "
                         "archive again with the first part.",
                         "Archive incomplete");
                box.alertStyle = 0;
                LMessageBox(box);
            }
        }
    }

    if ((flags & ROADF_ENCHEADERS) != 0) {
        // A library that cannot decrypt names says so at the first header;
        // no password is asked for then.
        RARHeaderDataEx header;
        // Reading one header without a password shows whether the library can handle encrypted
        // names at all, before the user is asked for anything.
        const int probe = handle.ReadHeader(header);
        handle.Close();
        if (probe == ERAR_UNKNOWN_FORMAT) {
            errorText = kRarEncryptedText;
            hasPassword = true;
            return LArchiveResult::Failed;
        }
        if (probe != ERAR_SUCCESS) {
            // While this flag is set, CheckPassword goes to HeaderPasswordWorks. The ordinary
            // check needs readable headers to find an encrypted entry, which this archive does not
            // give without a password. Flag and path are both reset right after the prompt, so
            // later checks take the ordinary route.
            checkingHeaderPassword_ = true;
            readingPath_.Set(archivePath);
            const bool accepted = LPromptForArchivePassword(*this, ownerView);
            checkingHeaderPassword_ = false;
            readingPath_.Set("");
            if (!accepted) {
                // Drops the last candidate tried, which HeaderPasswordWorks left here.
                libraryPassword.Set("");
                return LArchiveResult::Cancelled;
            }
            headerPassword = true;
            // The listing context below takes its password from libraryPassword, so the accepted
            // one has to be in place first.
            libraryPassword = password;
            hasPassword = !password.IsEmpty();
        }
    }
    handle.Close();
    // Must follow the flag handling above, since it reads newNumbering and partText.
    CollectVolumeNames();

    LRarListingContext context;
    context.archivePath.Set(archivePath);
    context.libraryPassword = libraryPassword;
    context.items = &items;
    context.archive = this;
    context.owner = ownerView;
    const LTaskResult code = LRunProgressTask(ownerView, "Reading Contents ...", 0,
                                              [&](LWaitable& progress) { return RarListEntries(progress, context); });
    if (code == LTaskResult::Done) {
        // Replaces the value set after the prompt: from here on it tells whether the listing met
        // an encrypted entry.
        hasPassword = context.encryptedEntrySeen;
        isEmpty = items == nullptr;
        RefreshModificationTime();
        return LArchiveResult::Done;
    }
    // Entries listed before a failure or a cancel are thrown away, so items holds either a
    // finished listing or nothing.
    LArchiveItemList::Clear(items);
    return code == LTaskResult::Cancelled ? LArchiveResult::Cancelled : LArchiveResult::Failed;
}

// Works from the member path and probes the disk for each name, stopping at the first one that
// does not exist; volumes after a gap are not collected.
void LRarArchive::CollectVolumeNames() {
    volumeNames.Clear();
    LShortString folder, title, extension;
    PathGetFolder(folder, path.c_str());
    PathGetFileNameNoExt(title, path.c_str());
    PathGetExtension(extension, path.c_str());
    if (!newNumbering) {
        // Two digits allow .r00 to .r99. An archive that is not part of a set has no .r00 file, so
        // its list holds just the opened path.
        for (int number = 0; number < 100; ++number) {
            LShortString suffix, volume;
            suffix.Format(".r%02d", number);
            if (!PathJoin(volume, folder.c_str(), title.c_str(), suffix.c_str()) || !LFileExists(volume.c_str())) {
                break;
            }
            volumeNames.Add(volume.c_str());
        }
        volumeNames.Add(path.c_str());
        return;
    }
    std::size_t width = 0;
    // Six characters is the shortest usable text, ".part" and one digit. Without a usable number
    // the list stays empty, even without the opened file.
    if (partText.size() < 6 || !IsPartText(partText.c_str(), &width)) return;
    unsigned long number = std::strtoul(partText.c_str() + 5, nullptr, 10);
    LShortString setTitle;
    GetPathTitle(path.c_str(), setTitle);
    // Counting starts at the opened volume: ".part03" gives width 3 - 1 = 2 digits and number 3,
    // so set.part03.rar, set.part04.rar and so on are tried. The width is a minimum, so ".part9"
    // is followed by ".part10".
    for (;; ++number) {
        LShortString suffix, volume;
        if (!suffix.Format(".part%0*lu%s", static_cast<int>(width), number, extension.c_str()) ||
            !PathJoin(volume, folder.c_str(), setTitle.c_str(), suffix.c_str()) || !LFileExists(volume.c_str())) {
            break;
        }
        volumeNames.Add(volume.c_str());
    }
}

bool LRarArchive::GetExtension(LShortString& dest) { return dest.Format("%s%s", partText.c_str(), extension.c_str()); }

// With the newer naming the part text belongs to the extension: "/d/set.part2.rar" gives
// ".part2.rar", otherwise ".rar". GetPathTitle cuts at the matching place.
bool LRarArchive::GetPathExtension(const char* otherPath, LShortString& dest) {
    if (!newNumbering) return PathGetExtension(dest, otherPath);
    LShortString titleExtension, pathExtension;
    TitleExtension(titleExtension, otherPath);
    PathGetExtension(pathExtension, otherPath);
    return dest.Format("%s%s", titleExtension.c_str(), pathExtension.c_str());
}

bool LRarArchive::GetPathTitle(const char* otherPath, LShortString& dest) {
    if (PathGetFileNameNoExt(dest, otherPath) < 0) return false;
    if (!newNumbering) return true;
    // The second cut removes ".part2" from "set.part2" to leave "set". It reads from a copy
    // because dest is also where the result goes.
    const LShortString title = dest;
    return PathGetFileNameNoExt(dest, title.c_str()) >= 0;
}

// ---- Extracting ----

LArchiveResult LRarArchive::RunExtraction(const char* archivePath, const char* destinationFolder,
                                          const std::vector<std::string>* names, const LExtractOptions& options) {
    errorText = "";
    if (!ready) return LArchiveResult::Failed;
    LRarExtractionContext context;
    // A null archive path means the opened archive. A null destination becomes an empty one, and
    // an empty one is refused before any task starts.
    if (!context.archivePath.Set(archivePath != nullptr ? archivePath : path.c_str()) ||
        !context.destination.Set(destinationFolder != nullptr ? destinationFolder : "") ||
        context.destination.IsEmpty()) {
        errorText = "File extraction failed: the path is too long.";
        return LArchiveResult::Failed;
    }
    context.password = password;
    context.options = options;
    context.names = names;
    context.archive = this;
    context.owner = owner;
    const LTaskResult code = LRunProgressTask(
        owner, "Extracting", 0, [&](LWaitable& progress) { return RarExtractEntries(progress, context); });
    return LArchiveResultFromTask(code);
}

LArchiveResult LRarArchive::ExtractFiles(const char* archivePath, const char* destinationFolder,
                                         const LStringList* names, const LExtractOptions& options) {
    // The vector lives in this frame and the context only points to it, so it must last until
    // RunExtraction returns. ExtractAll passes null in its place, which keeps "everything" apart
    // from an empty list.
    const std::vector<std::string> wanted = NamesOf(names);
    return RunExtraction(archivePath, destinationFolder, &wanted, options);
}

LArchiveResult LRarArchive::ExtractAll(const char* archivePath, const char* destinationFolder,
                                       const LExtractOptions& options) {
    return RunExtraction(archivePath, destinationFolder, nullptr, options);
}

int LRarArchive::OpenItem(LArchiveItem* item, void*) { return OpenItemFromWorkingFolder(item); }

// ---- Passwords ----

bool LRarArchive::RunPasswordCheck(LWaitable& progress, const char* candidate) {
    // The names could only be read with a password that worked, so the candidate is not tried
    // again.
    if (headerPassword) return true;
    if (candidate == nullptr) candidate = "";
    LRarHandle handle;
    // Opened for extraction rather than listing, because RAR_TEST has to read the entry's data.
    if (progress.IsSignalled() || !handle.Open(path.c_str(), RAR_OM_EXTRACT)) return false;
    // The password is tried on the first encrypted entry: an entry stored
    // without encryption would take any password.
    while (true) {
        RARHeaderDataEx header;
        const int code = handle.ReadHeader(header);
        if (code == ERAR_END_ARCHIVE) return true;  // nothing is encrypted
        if (code != ERAR_SUCCESS) {
            if (code == ERAR_UNKNOWN_FORMAT) errorText = kRarEncryptedText;
            return false;
        }
        // An entry continued from an earlier volume is passed over, as its data does not start in
        // this one and could not be tested from here.
        if ((header.Flags & RHDF_ENCRYPTED) != 0 && (header.Flags & RHDF_SPLITBEFORE) == 0) break;
        // The library needs each entry processed, even if only skipped, before it can deliver the
        // next header.
        handle.Process(RAR_SKIP);
        if (progress.IsSignalled()) return false;
    }
    if (progress.IsSignalled()) return false;
    // As in HeaderPasswordWorks, the candidate stays in libraryPassword whatever the test says.
    libraryPassword.Set(candidate);
    handle.SetPassword(candidate);
    // Unpacks the entry in memory and checks it without writing a file; a wrong password shows up
    // as an error code. The time taken grows with the size of that entry.
    const int tested = handle.Process(RAR_TEST);
    if (tested == ERAR_UNKNOWN_FORMAT) errorText = kRarEncryptedText;
    return tested == ERAR_SUCCESS;
}

bool LRarArchive::CheckPassword(const char* candidate) {
    if (checkingHeaderPassword_) return HeaderPasswordWorks(candidate);
    // Stands in for a progress task: nothing signals it, so this check runs to its end.
    LWaitHandler nobody;
    return RunPasswordCheck(nobody, candidate);
}

bool LRarArchive::CheckStoredPassword() {
    if (password.IsEmpty()) return false;
    const LShortString stored = password;
    return CheckPassword(stored.c_str());
}

bool LRarArchive::TestPassword(const char* candidate, void* ownerView) {
    if (headerPassword) return true;
    const LTaskResult code = LRunProgressTask(ownerView, "Testing password...", 0, [&](LWaitable& progress) {
        progress.SetIndeterminate();
        return RunPasswordCheck(progress, candidate) ? LTaskResult::Done : LTaskResult::Failed;
    });
    // A cancelled task and a wrong password both come out as false.
    return code == LTaskResult::Done;
}

// ---- Properties ----

bool LRarArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    if (itemPath == nullptr || !ready) return false;
    const std::string asked = itemPath;
    // The trailing slash alone decides between folder totals and a single file's details.
    const bool folder = !asked.empty() && asked.back() == '/';
    const std::string fileName = folder ? asked.substr(0, asked.size() - 1) : asked;
    LRarHandle handle;
    if (!handle.Open(path.c_str(), RAR_OM_LIST)) return false;
    if (!password.IsEmpty()) handle.SetPassword(password.c_str());

    unsigned long files = 0, folders = 0;
    unsigned long long packed = 0, unpacked = 0;
    bool found = false;
    std::string foundName;
    // Declared outside the loop because the details of a found file are read from it after the
    // loop ends.
    RARHeaderDataEx header;
    while (true) {
        const int code = handle.ReadHeader(header);
        // Only this code makes the call fail. Any other code except success, the normal end of the
        // archive included, ends the scan, and the text is built from what was gathered so far.
        if (code == ERAR_UNKNOWN) return false;
        if (code != ERAR_SUCCESS) break;
        const std::string name = RarEntryName(header);
        if (folder) {
            // The slash is part of the comparison, so "docs/" matches "docs/a.txt" but not
            // "docs2/a.txt". Folder names are compared by exact case, while the file search below
            // ignores case.
            if (name.compare(0, asked.size(), asked) == 0) {
                if (RarIsDirectory(header)) {
                    ++folders;
                } else {
                    ++files;
                    packed += RarPackedSize(header);
                    unpacked += RarUnpackedSize(header);
                }
            }
        } else if (!RarIsDirectory(header) && strcasecmp(name.c_str(), fileName.c_str()) == 0) {
            found = true;
            foundName = name;
            break;
        }
        // In a listing open the library only moves on to the next header here, whatever the
        // operation, so nothing is written to disk.
        handle.Process(RAR_EXTRACT);
    }

    if (folder) {
        text.Format(
            "Folder:  %s\r\n\nSub Files:  %lu\r\nSub Folders:  %lu\r\n\nCompressed Size:  %llu "
            "Bytes\r\nUncompressed Size:  %llu Bytes\r\n",
            fileName.c_str(), files, folders, packed, unpacked);
        return true;
    }
    if (!found) {
        // Still answers true: this message takes the place of the properties.
        text = "The file was not found or no properties are available.\r\n";
        return true;
    }
    LShortString name, relative;
    PathGetFileName(name, foundName.c_str());
    PathGetFolder(relative, foundName.c_str());
    // The copy is needed because Format writes into the same string it would be reading from.
    if (!relative.IsEmpty()) relative.Format("%s/", std::string(relative.c_str()).c_str());
    char modified[64] = {};
    LDateTime(RarFileTime(header.FileTime)).FormatDateTime(modified, sizeof modified);
    static const char* const kHosts[] = {"MS DOS", "OS/2", "Win32", "Unix"};
    // The table has four names, so a higher host number must not be used as an index.
    const char* host = header.HostOS < 4 ? kHosts[header.HostOS] : "Unknown";
    static const char* const kMethods[] = {"Store (no compression)", "Fastest", "Fast", "Normal", "Good", "Best"};
    // Methods are numbered from 0x30: 0x33 gives index 3, "Normal". The range test keeps the index
    // within the six names.
    const char* method = header.Method >= 0x30 && header.Method <= 0x35 ? kMethods[header.Method - 0x30] : "Unknown";
    text.Format(
        "File Name:  %s\r\nRelative Path:  %s\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - "
        "-\r\nCompressed Size:  %llu Bytes\r\nUncompressed Size:  %llu Bytes\r\nModified Time:  %s\r\n- - - "
        "- - - - - - - - - - - - - - - - - - - - - - - -\r\nEncrypted:  %s\r\nHost OS:  %s\r\nCRC:  "
        "0x%X\r\nMethod:  %s",
        name.c_str(), relative.c_str(), RarPackedSize(header), RarUnpackedSize(header), modified,
        (header.Flags & RHDF_ENCRYPTED) ? "Yes" : "No", host, header.FileCRC, method);
    return true;
}
