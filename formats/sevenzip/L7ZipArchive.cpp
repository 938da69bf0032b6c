#include "formats/sevenzip/L7ZipArchive.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipHeaderReader.h"
#include "formats/sevenzip/L7ZipProperties.h"
#include "formats/tar/LTarSource.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

constexpr const char* kEncryptedNamesText = "The archive's contents are encrypted: a password is needed to open it.";
constexpr const char* kNoSplitRecordText = "The split archive cannot be read: its end record is missing.";

// A set of numbered parts ("x.7z.001", "x.7z.002", ...) is cut into parts of
// one size, only the last may be shorter: the first part before the last
// whose size is not the one most of them have is damaged. "" when none is (or
// the path names no such set).
// True when the path names one of numbered parts (ends in ".NNN").
bool IsNumberedPartName(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length < 5 || path[length - 4] != '.') return false;
    for (std::size_t i = length - 3; i < length; ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) return false;
    return true;
}

std::string DamagedNumberedPart(const char* path) {
    if (!IsNumberedPartName(path)) return std::string();
    const std::size_t length = std::strlen(path);
    const std::string base(path, length - 3);
    std::vector<std::pair<std::string, off_t>> parts;
    for (int number = 1; number <= 999; ++number) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", number);
        struct stat st;
        if (stat((base + digits).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) break;
        parts.emplace_back(base + digits, st.st_size);
    }
    if (parts.size() < 2) return std::string();
    std::map<off_t, int> sizes;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) ++sizes[parts[i].second];
    off_t common = parts[0].second;
    for (const auto& [size, count] : sizes)
        if (count >= sizes[common]) common = size;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].second != common) return parts[i].first;
    return std::string();
}

bool HasExtension(const char* path, const char* extension) {
    LShortString actual;
    PathGetExtension(actual, path);
    return strcasecmp(actual.c_str(), extension) == 0;
}

bool EqualsNoCase(const std::string& text, const char* other) { return strcasecmp(text.c_str(), other) == 0; }

// The outer layer of a compressed tar: a single compressed stream.
bool IsStreamType(const std::string& type) {
    return EqualsNoCase(type, "gzip") || EqualsNoCase(type, "bzip2") || EqualsNoCase(type, "xz");
}

// The texts the tool prints when a password it was given does not open the
// archive or decode its data.
// The one entry of the folder when it is a regular file.
bool OnlyFileIn(const char* folder, LShortString& file) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return false;
    int count = 0;
    std::string name;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ++count;
        name = entry->d_name;
    }
    closedir(dir);
    struct stat info {};
    return count == 1 && PathJoin(file, folder, name.c_str()) && lstat(file.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

bool ShowsWrongPassword(const std::string& errorOutput) {
    return errorOutput.find("Wrong password") != std::string::npos ||
           errorOutput.find("Cannot open encrypted archive") != std::string::npos;
}

}  // namespace

L7ZipArchive::L7ZipArchive() {
    editable = true;
    LString message;
    ready = EnsureToolInstalled(toolPath, &message);
    if (!ready) errorText.Set(message.c_str());
    ownsCacheCopy = ready;
}

bool L7ZipArchive::EnsureToolInstalled(LShortString& tool, LString* message) {
    if (LGetComponentPath("7za3x64", tool)) return true;
    return LEnsureComponent("7za3x64", tool, nullptr, message);
}

LTaskResult L7ZipArchive::ListContents(LWaitable& progress, L7ZipListJob& job) {
    return L7ZipListContents(progress, job);
}

bool L7ZipArchive::ParseListing(LWaitable* progress, L7ZipListJob& job, std::string_view output) {
    return L7ZipParseListing(progress, job, output);
}

bool L7ZipArchive::FormatItemProperties(LString& text, std::string_view technicalListing, const char* itemPath,
                                        bool notZip) {
    return L7ZipFormatItemProperties(text, technicalListing, itemPath, notZip);
}

LTaskResult L7ZipArchive::ExtractItems(LWaitable& progress, L7ZipExtractJob& job) {
    return L7ZipExtractItems(progress, job);
}

// ---- Reading ----

LTaskResult L7ZipArchive::RunListing(L7ZipListJob& job, const char* archivePath, LArchiveItem*& list, void* ownerView) {
    job.archivePath = archivePath;
    job.toolPath = toolPath.c_str();
    job.password = password.c_str();
    job.items = &list;
    job.owner = ownerView;
    job.maxEntries = listingLimit;
    return LRunProgressTask(ownerView, "Reading Contents ...", 0,
                            [&](LWaitable& progress) { return ListContents(progress, job); });
}

void L7ZipArchive::DropInnerTar() {
    if (!innerTarFolder_.IsEmpty()) LDeleteFolderTreeForce(innerTarFolder_.c_str());
    innerTarFolder_.Set("");
    innerTarPath.Set("");
    compressedTar = false;
}

LArchiveResult L7ZipArchive::ReadContents(const char* archivePath, void* ownerView) {
    LArchiveItemList::Clear(items);
    errorText = "";
    listingCut = false;
    DropInnerTar();
    unsafeNames.clear();
    leftOutHidden = false;
    dottedNames_.clear();
    allDotted_ = false;
    if (archivePath == nullptr) archivePath = path.c_str();

    const bool isZip = L7ZipHoldsZip(archivePath);
    if (isZip) {
        multiVolume = LZipArchive::IsSplitZip(archivePath);
        if (multiVolume) {
            std::uint8_t record[kZipEndRecordSize];
            if (!LZipArchive::ReadEndOfCentralDirectory(archivePath, record)) {
                errorText = kNoSplitRecordText;
                return LArchiveResult::Failed;
            }
            CollectVolumeNames();
        }
    }

    L7ZipListJob job;
    LArchiveItem* list = nullptr;
    LShortString innerName;
    const bool tarball = L7ZipIsShortTarName(archivePath) || IsCompressedTarName(archivePath, innerName);
    // Listing with one of our own readers instead of the tool.
    const auto listOurselves = [&](LTaskResult (*worker)(LWaitable&, L7ZipListJob&)) {
        job.archivePath = archivePath;
        job.items = &list;
        job.owner = ownerView;
        return LRunProgressTask(ownerView, "Reading Contents ...", 0,
                                [&](LWaitable& progress) { return worker(progress, job); });
    };
    const auto listWithTarReader = [&] { return listOurselves(L7ZipListCompressedTar); };
    // A tar in a compressed stream is listed by our own tar reader in one
    // pass, with nothing unpacked; the inner tar is unpacked only when an
    // extraction (or the properties text) needs it.
    bool streamHoldsNoTar = false;
    if (tarball && LDetectFileCompression(archivePath) != LTarCompression::None) {
        const LTaskResult code = listWithTarReader();
        if (code == LTaskResult::Cancelled) {
            LArchiveItemList::Clear(list);
            return LArchiveResult::Cancelled;
        }
        if (code == LTaskResult::Done) {
            compressedTar = true;
        } else {
            LArchiveItemList::Clear(list);
            if (!job.notTar) {
                errorText.Set(std::string_view(job.errorText));
                return LArchiveResult::Failed;
            }
            // Not a tar inside: the stream is listed as the single file it holds.
            streamHoldsNoTar = true;
            job = L7ZipListJob();
        }
    }
    // A plain tar is listed by our own tar reader as well: it seeks past the
    // members' data, which the tool's child reads through. What the reader
    // cannot read (damage, another format under the name) is left to the tool.
    bool plainTarListed = false;
    bool tarReaderFailed = false;  // what it found wrong is said when the tool cannot list it either
    if (!tarball && HasExtension(archivePath, ".tar") && LDetectFileCompression(archivePath) == LTarCompression::None) {
        job.maxEntries = listingLimit;
        const LTaskResult listed = listWithTarReader();
        if (listed == LTaskResult::Cancelled) {
            LArchiveItemList::Clear(list);
            return LArchiveResult::Cancelled;
        }
        plainTarListed = listed == LTaskResult::Done;
        if (!plainTarListed) {
            LArchiveItemList::Clear(list);
            tarReaderFailed = !job.notTar;
            job = L7ZipListJob();
        }
    }
    // A 7z archive is listed by our own header reader too, when it reads the
    // headers as the tool shows them; numbered parts, encrypted headers and
    // whatever the reader does not know are left to the tool.
    bool headersListed = false;
    if (!tarball && !isZip && !plainTarListed && !IsNumberedPartName(archivePath) && L7ZipHasSignature(archivePath)) {
        job.maxEntries = listingLimit;
        const LTaskResult listed = listOurselves(L7ZipListWithHeaderReader);
        if (listed == LTaskResult::Cancelled) {
            LArchiveItemList::Clear(list);
            return LArchiveResult::Cancelled;
        }
        headersListed = listed == LTaskResult::Done;
        if (!headersListed) {
            LArchiveItemList::Clear(list);
            job = L7ZipListJob();
        }
    }
    const LTaskResult code = compressedTar || plainTarListed || headersListed
                                 ? LTaskResult::Done
                                 : RunListing(job, archivePath, list, ownerView);
    if (code != LTaskResult::Done) {
        LArchiveItemList::Clear(list);
        if (code == LTaskResult::Cancelled) return LArchiveResult::Cancelled;
        if (job.askedForPassword) hasPassword = true;
        const bool needsPassword = job.askedForPassword && password.IsEmpty();
        const std::string tarDamage = tarReaderFailed ? L7ZipTarDamageText(archivePath) : std::string();
        errorText.Set(needsPassword       ? std::string_view(kEncryptedNamesText)
                      : tarDamage.empty() ? std::string_view(job.errorText)
                                          : std::string_view(tarDamage));
        const std::string damaged = needsPassword ? std::string() : DamagedNumberedPart(archivePath);
        if (!damaged.empty()) {
            // The part's file name first: a long tool message may not fit.
            LString text;
            text.Format(kDamagedVolumeText, damaged.substr(damaged.rfind('/') + 1).c_str());
            if (!job.errorText.empty()) text.Append((" " + job.errorText).c_str());
            errorText.Set(text.c_str());
        }
        return LArchiveResult::Failed;
    }

    // A tar in a compressed stream that our reader does not know: the tool
    // lists only the stream's one member. It is unpacked once, and the inner
    // tar is listed instead.
    if (tarball && !compressedTar && !streamHoldsNoTar && IsStreamType(job.type) && list != nullptr &&
        list->next == nullptr && !list->isFolder) {
        // The name the tool gives the stream when it writes it.
        if (!PathJoin(innerName, list->folder.c_str(), list->name.c_str())) innerName.Set("");
        const LArchiveResult unpacked =
            innerName.IsEmpty() ? LArchiveResult::Failed : UnpackOuterLayer(archivePath, innerName.c_str());
        if (unpacked == LArchiveResult::Cancelled) {
            LArchiveItemList::Clear(list);
            return LArchiveResult::Cancelled;
        }
        if (unpacked == LArchiveResult::Done) {
            L7ZipListJob innerJob;
            LArchiveItem* innerList = nullptr;
            const LTaskResult innerCode = RunListing(innerJob, innerTarPath.c_str(), innerList, ownerView);
            if (innerCode == LTaskResult::Cancelled) {
                LArchiveItemList::Clear(list);
                DropInnerTar();
                return LArchiveResult::Cancelled;
            }
            if (innerCode == LTaskResult::Done && EqualsNoCase(innerJob.type, "tar")) {
                LArchiveItemList::Clear(list);
                list = innerList;
                job = std::move(innerJob);
                job.items = nullptr;
                compressedTar = true;
            } else {
                // Not a tar after all: the stream's member stays the one item.
                LArchiveItemList::Clear(innerList);
                DropInnerTar();
            }
        }
        errorText = "";
    }

    items = list;
    hasPassword = hasPassword || job.hasPassword || job.askedForPassword;
    oneRun = job.oneRun;
    awaitingListing = false;
    isEmpty = items == nullptr;
    editable = job.editable && !multiVolume && !job.multiVolume;
    unsafeNames = std::move(job.unsafeNames);
    leftOutHidden = job.leftOutHidden;
    dottedNames_ = std::move(job.dottedNames);
    allDotted_ = job.allDotted;
    listingCut = job.limitReached;
    if (!job.errorText.empty()) errorText.Set(std::string_view(job.errorText));
    RefreshModificationTime();

    // A listing cut at its limit is said for every format (the archive stays
    // read-only); a ".zip" that is no zip archive is said as well.
    if (job.limitReached || (isZip && !editable)) {
        LMessageBoxParams params;
        params.Init(ownerView,
                    job.limitReached ? "Your archive file exceeds the limit. Only a few portion of the file will be "
                                       "opened"
                                     : "Cannot open file as zip archive.This archive will not be editable",
                    "Open Archive Warning");
        LMessageBox(params);
    }
    return LArchiveResult::Done;
}

LArchiveResult L7ZipArchive::UnpackOuterLayer(const char* archivePath, const char* innerName) {
    DropInnerTar();
    LShortString folder;
    if (temporaryFolder.IsEmpty() || !PathJoin(folder, temporaryFolder.c_str(), "0XXXXXX") ||
        mkdtemp(folder.text) == nullptr) {
        errorText = "The compressed tar archive cannot be unpacked: no private folder could be made.";
        return LArchiveResult::Failed;
    }
    chmod(folder.c_str(), 0700);

    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    L7ZipExtractJob job;
    InitExtractJob(job, archivePath, folder.c_str(), options);
    job.everything = true;
    job.unsafeNames.clear();
    const LTaskResult code = RunExtractJob(job);
    // The inner tar by the name the tool gives it, or, when that is not
    // known, the one file the tool wrote.
    LShortString inner;
    const bool found = code == LTaskResult::Done &&
                       (innerName != nullptr && *innerName != 0 ? PathJoin(inner, folder.c_str(), innerName)
                                                                : OnlyFileIn(folder.c_str(), inner)) &&
                       LFileExists(inner.c_str());
    if (!found) {
        LDeleteFolderTreeForce(folder.c_str());
        return code == LTaskResult::Cancelled ? LArchiveResult::Cancelled : LArchiveResult::Failed;
    }
    innerTarFolder_ = folder;
    innerTarPath = inner;
    return LArchiveResult::Done;
}

bool L7ZipArchive::IsPasswordProtected(const char* archivePath) {
    L7ZipCommandLine tool;
    LWaitHandler nobody;
    if (!tool.Run(k7ZipList, toolPath.c_str(), ToolArchivePath(archivePath ? archivePath : path.c_str()), {}, "",
                  false)) {
        return false;
    }
    // The question comes before the listing; once the table starts there is none.
    while (tool.Poll(nobody)) {
        if (L7ZipAskedForPassword(tool.Result()) || tool.GetOutput().find("----\n") != std::string::npos) break;
    }
    const bool asked = L7ZipAskedForPassword(tool.Result());
    tool.Abort();
    if (asked) hasPassword = true;
    return asked;
}

bool L7ZipArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    L7ZipCommandLine tool;
    LWaitHandler nobody;
    if (itemPath == nullptr || EnsureInnerTar(path.c_str()) != LArchiveResult::Done ||
        !tool.Run(k7ZipTechnicalList, toolPath.c_str(), ToolArchivePath(path.c_str()), {}, password.c_str(), false)) {
        return false;
    }
    tool.Wait(nobody);
    const L7ZipOutcome outcome = tool.Verdict(false).outcome;
    if (outcome != L7ZipOutcome::Ok && outcome != L7ZipOutcome::Warning) return false;
    const std::string& output = tool.GetOutput();
    if (output.find("\nError:") != std::string::npos) return false;
    return FormatItemProperties(text, output, itemPath, !L7ZipHoldsZip(path.c_str()));
}

void L7ZipArchive::CollectVolumeNames() {
    volumeNames.Clear();
    for (const std::string& volume : LZipArchive::CollectVolumePaths(path.c_str())) volumeNames.Add(volume.c_str());
}

// ---- Extracting ----

const char* L7ZipArchive::ToolArchivePath(const char* archivePath) const {
    return compressedTar && !innerTarPath.IsEmpty() ? innerTarPath.c_str() : archivePath;
}

void L7ZipArchive::InitExtractJob(L7ZipExtractJob& job, const char* archivePath, const char* destinationFolder,
                                  const LExtractOptions& options) {
    job.archivePath = archivePath ? archivePath : "";
    job.destination = destinationFolder ? destinationFolder : "";
    job.password = password.c_str();
    job.options = options;
    job.toolPath = toolPath.c_str();
    job.listFolder = temporaryFolder.c_str();
    if (!title.IsEmpty()) {
        job.title = title.c_str();
    } else {
        LShortString archiveTitle;
        PathGetFileNameNoExt(archiveTitle, job.archivePath.c_str());
        job.title = archiveTitle.c_str();
    }
    job.owner = owner;
    job.unsafeNames = unsafeNames;
    if (allDotted_ || !dottedNames_.empty()) {
        job.toolPattern = [this](const std::string& shown) { return ToolPattern(shown); };
    }
}

LTaskResult L7ZipArchive::RunExtractJob(L7ZipExtractJob& job) {
    // Without a window too the work goes through the installed runner: the
    // command words' runner hands it the waitable that SIGINT, SIGTERM and
    // SIGHUP cancel, which stops the tool and takes the staging folder away.
    const LTaskResult code =
        LRunProgressTask(owner, "Extracting", 0, [&](LWaitable& progress) { return ExtractItems(progress, job); });
    if (!job.errorText.empty()) errorText.Set(std::string_view(job.errorText));
    writeFailed = job.writeFailed;
    outOfSpace = job.outOfSpace;
    return code;
}

LArchiveResult L7ZipArchive::ExtractFiles(const char* archivePath, const char* destinationFolder,
                                          const LStringList* names, const LExtractOptions& options) {
    errorText = "";
    L7ZipExtractJob job;
    InitExtractJob(job, archivePath ? archivePath : path.c_str(), destinationFolder, options);
    for (std::uint64_t i = 0; names != nullptr && i < names->count; ++i) {
        if ((*names)[i] != nullptr && *(*names)[i] != 0) job.items.emplace_back((*names)[i]);
    }
    if (job.items.empty()) return LArchiveResult::Done;
    return RunExtraction(job);
}

LArchiveResult L7ZipArchive::EnsureInnerTar(const char* archivePath) {
    if (!compressedTar || (!innerTarPath.IsEmpty() && LFileExists(innerTarPath.c_str()))) {
        return LArchiveResult::Done;
    }
    LShortString innerName;
    if (!innerTarPath.IsEmpty()) PathGetFileName(innerName, innerTarPath.c_str());
    const LArchiveResult unpacked = UnpackOuterLayer(archivePath, innerName.c_str());
    compressedTar = true;
    return unpacked;
}

LArchiveResult L7ZipArchive::RunExtraction(L7ZipExtractJob& job) {
    writeFailed = false;
    outOfSpace = false;
    // A compressed tar that was never listed is listed first: the listing
    // tells it holds a tar, whose contents are what is extracted.
    LShortString innerName;
    if (items == nullptr && !compressedTar &&
        (L7ZipIsShortTarName(job.archivePath.c_str()) || IsCompressedTarName(job.archivePath.c_str(), innerName))) {
        const LArchiveResult listed = ReadContents(job.archivePath.c_str(), owner);
        if (listed != LArchiveResult::Done) return listed;
        job.unsafeNames = unsafeNames;
    }
    // A compressed tar whose inner tar is not (or no longer) unpacked is unpacked now.
    const LArchiveResult unpacked = EnsureInnerTar(job.archivePath.c_str());
    if (unpacked != LArchiveResult::Done) return unpacked;
    job.archivePath = ToolArchivePath(job.archivePath.c_str());
    return LArchiveResultFromTask(RunExtractJob(job));
}

LArchiveResult L7ZipArchive::ExtractAll(const char* archivePath, const char* destinationFolder,
                                        const LExtractOptions& options) {
    // Every entry in one run; only when the listing left hidden entries out
    // are the listed ones named.
    if (leftOutHidden) {
        LStringList names(1024);
        for (const std::string& name : L7ZipNamesToExtractAll(items)) names.Add(name.c_str());
        LExtractOptions fullNames = options;  // every entry keeps its full name
        fullNames.baseFolder.Set("");
        return ExtractFiles(archivePath, destinationFolder, &names, fullNames);
    }
    errorText = "";
    L7ZipExtractJob job;
    InitExtractJob(job, archivePath ? archivePath : path.c_str(), destinationFolder, options);
    job.everything = true;
    return RunExtraction(job);
}

int L7ZipArchive::OpenItem(LArchiveItem* item, void*) { return OpenItemFromWorkingFolder(item) == 0 ? 0 : 1; }

// ---- Passwords ----

bool L7ZipArchive::RunPasswordTest(LWaitable& progress, const char* candidate) {
    if (candidate == nullptr) candidate = "";
    LShortString kept;
    if (!kept.Set(candidate)) {
        errorText = kLongPasswordText;
        return false;
    }
    L7ZipCommandLine tool;
    if (!tool.Run(k7ZipTest, toolPath.c_str(), ToolArchivePath(path.c_str()), {}, candidate, false)) return false;
    // A wrong password shows at the first encrypted item; a right one only
    // once the whole archive tested fine.
    while (tool.Poll(progress)) {
        if (ShowsWrongPassword(tool.GetErrorOutput())) {
            tool.Abort();
            return false;
        }
    }
    if (L7ZipJudgePasswordTest(tool.Result()) != L7ZipPasswordCheck::Right) return false;
    password = kept;
    hasPassword = !password.IsEmpty();
    return true;
}

bool L7ZipArchive::CheckPassword(const char* candidate) {
    LWaitHandler nobody;
    return RunPasswordTest(nobody, candidate);
}

bool L7ZipArchive::CheckStoredPassword() {
    if (password.IsEmpty()) return false;
    const LShortString stored = password;
    return CheckPassword(stored.c_str());
}

bool L7ZipArchive::TestPassword(const char* candidate, void* ownerView) {
    const LTaskResult code = LRunProgressTask(ownerView, "Testing password...", 0, [&](LWaitable& progress) {
        progress.SetIndeterminate();
        return RunPasswordTest(progress, candidate) ? LTaskResult::Done : LTaskResult::Failed;
    });
    return code == LTaskResult::Done;
}

// ---- Queries ----

bool L7ZipArchive::IsZipFormat() { return strcasecmp(FormatExtension(), ".zip") == 0 && editable; }
