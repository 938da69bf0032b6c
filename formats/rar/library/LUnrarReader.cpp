#include "formats/rar/library/LUnrarReader.h"

#include <archive_entry.h>
#include <sys/stat.h>

#include <cstring>

#include "formats/rar/LRarVolumeNames.h"
#include "formats/rar/LRarWideText.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/text/LUtf.h"

namespace {

constexpr std::size_t kMaxVolumes = 10000;
constexpr std::size_t kReadBlockSize = 1 << 16;

// libarchive converts names by the thread's locale; without a UTF-8 one it
// answers no name at all for non-ASCII RAR4 names. Every call into it runs
// under C.UTF-8, and the caller's locale comes back afterwards.
class Utf8LocaleScope {
public:
    explicit Utf8LocaleScope(locale_t locale) {
        if (locale != static_cast<locale_t>(0)) previous_ = uselocale(locale);
    }
    ~Utf8LocaleScope() {
        if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
    }
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Names compared as libarchive hands them out: either separator, no
// trailing separator.
bool SameName(std::string scanned, std::string read) {
    for (std::string* name : {&scanned, &read}) {
        for (char& c : *name) {
            if (c == '\\') c = '/';
        }
        while (!name->empty() && name->back() == '/') name->pop_back();
    }
    return scanned == read;
}

void CopyName(RARHeaderDataEx& header, const std::string& name) {
    Utf8SafeCopy(header.FileName, name.c_str(), sizeof header.FileName);
    LRarUtf8ToWide(header.FileNameW, name, sizeof header.FileNameW / sizeof header.FileNameW[0]);
}

}  // namespace

LUnrarReader::LUnrarReader() = default;

LUnrarReader::~LUnrarReader() {
    destination_.reset();
    if (archive_ != nullptr) {
        Utf8LocaleScope scope(utf8Locale_);
        archive_read_free(archive_);
    }
    if (utf8Locale_ != static_cast<locale_t>(0)) freelocale(utf8Locale_);
}

int LUnrarReader::Open(const std::string& path, unsigned int mode, unsigned int& flags) {
    flags = 0;
    mode_ = mode;
    path_ = path;
    if (path.empty() || !FileExists(path)) return ERAR_EOPEN;
    LRarVolumeScan first;
    if (!LRarScanVolume(path.c_str(), first)) return ERAR_BAD_ARCHIVE;
    flags = first.archiveFlags;
    if (first.headersEncrypted) {
        // Nothing after the archive's own header can be read without
        // decrypting it.
        headersEncrypted_ = true;
        volumes_.push_back(path);
        return ERAR_SUCCESS;
    }
    CollectVolumes(path, first);

    utf8Locale_ = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    Utf8LocaleScope scope(utf8Locale_);
    archive_ = archive_read_new();
    if (archive_ == nullptr) return ERAR_NO_MEMORY;
    archive_read_support_format_rar(archive_);
    archive_read_support_format_rar5(archive_);
    std::vector<const char*> names;
    for (const std::string& volume : volumes_) names.push_back(volume.c_str());
    names.push_back(nullptr);
    if (archive_read_open_filenames(archive_, names.data(), kReadBlockSize) != ARCHIVE_OK) {
        archive_read_free(archive_);
        archive_ = nullptr;
        return ERAR_BAD_ARCHIVE;
    }
    return ERAR_SUCCESS;
}

void LUnrarReader::CollectVolumes(const std::string& path, const LRarVolumeScan& first) {
    volumes_.push_back(path);
    AddScannedEntries(first, true);
    bool more = first.moreVolumes;
    bool ended = first.endFound;
    if ((first.archiveFlags & ROADF_VOLUME) != 0) {
        const bool newNumbering = (first.archiveFlags & ROADF_NEWNUMBERING) != 0;
        std::string current = path;
        while (volumes_.size() < kMaxVolumes && !(ended && !more)) {
            std::string next;
            LRarVolumeScan scan;
            // A file that is no later volume of the same set ends the set
            // as a missing one would.
            if (!LRarNextVolumePath(current, newNumbering, next) || !FileExists(next) ||
                !LRarScanVolume(next.c_str(), scan) || scan.format != first.format ||
                (scan.archiveFlags & ROADF_VOLUME) == 0 || (scan.archiveFlags & ROADF_FIRSTVOLUME) != 0 ||
                scan.headersEncrypted) {
                break;
            }
            volumes_.push_back(next);
            AddScannedEntries(scan, false);
            current = next;
            more = scan.moreVolumes;
            ended = scan.endFound;
        }
    }
    // An entry still open after the last volume found continues in one that
    // is missing; so does a set whose last volume says another follows.
    bool entryOpen = false;
    for (ScannedEntry& entry : scanned_) {
        entry.header.flags &= ~RHDF_SPLITAFTER;
        if (entry.continues) {
            entry.header.flags |= RHDF_SPLITAFTER;
            entryOpen = true;
        }
    }
    setIncomplete_ = (ended && more) || entryOpen;
}

void LUnrarReader::AddScannedEntries(const LRarVolumeScan& scan, bool firstVolume) {
    if (scanBroken_) return;
    for (const LRarFileHeader& header : scan.files) {
        // The part of an entry begun in the volume before.
        if (!firstVolume && (header.flags & RHDF_SPLITBEFORE) != 0 && !scanned_.empty() && scanned_.back().continues) {
            ScannedEntry& entry = scanned_.back();
            entry.header.packSize += header.packSize;
            entry.header.crc = header.crc;
            entry.continues = (header.flags & RHDF_SPLITAFTER) != 0;
            continue;
        }
        ScannedEntry entry;
        entry.header = header;
        entry.continues = (header.flags & RHDF_SPLITAFTER) != 0;
        scanned_.push_back(std::move(entry));
    }
    if (!scan.complete) scanBroken_ = true;
}

int LUnrarReader::ReadHeader(RARHeaderDataEx& header) {
    haveEntry_ = false;
    entry_ = nullptr;
    if (headersEncrypted_) return ERAR_UNKNOWN_FORMAT;
    if (archive_ == nullptr) return ERAR_UNKNOWN;
    if (finalCode_ != 0) return finalCode_;
    Utf8LocaleScope scope(utf8Locale_);
    const int result = archive_read_next_header(archive_, &entry_);
    if (result == ARCHIVE_EOF) {
        finalCode_ = setIncomplete_ ? ERAR_EOPEN : ERAR_END_ARCHIVE;
        return finalCode_;
    }
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
        finalCode_ = setIncomplete_ ? ERAR_EOPEN : ERAR_BAD_DATA;
        entry_ = nullptr;
        return finalCode_;
    }
    haveEntry_ = true;
    entryProcessed_ = false;
    FillHeader(header);
    return ERAR_SUCCESS;
}

void LUnrarReader::FillHeader(RARHeaderDataEx& header) {
    const char* name = archive_entry_pathname_utf8(entry_);
    if (name == nullptr) name = archive_entry_pathname(entry_);
    entryName_ = name != nullptr ? name : "";
    const bool folder = archive_entry_filetype(entry_) == AE_IFDIR;

    const ScannedEntry* scanned = nullptr;
    if (scanUsable_ && nextScanned_ < scanned_.size()) {
        scanned = &scanned_[nextScanned_++];
        if (scanned->header.nameIsUtf8 && !SameName(scanned->header.name, entryName_)) {
            // The walk and libarchive disagree: the walk's details are no
            // longer trusted for this or any later entry.
            scanUsable_ = false;
            scanned = nullptr;
        }
    }

    const std::uint64_t size = archive_entry_size_is_set(entry_)
                                   ? static_cast<std::uint64_t>(archive_entry_size(entry_))
                               : scanned != nullptr ? scanned->header.unpackSize
                                                    : 0;
    const std::uint64_t packed = scanned != nullptr ? scanned->header.packSize : size;
    entryFlags_ = scanned != nullptr ? scanned->header.flags : 0;
    if (archive_entry_is_data_encrypted(entry_) > 0) entryFlags_ |= RHDF_ENCRYPTED;
    if (folder) entryFlags_ |= RHDF_DIRECTORY;

    CopyName(header, entryName_);
    Utf8SafeCopy(header.ArcName, path_.c_str(), sizeof header.ArcName);
    LRarUtf8ToWide(header.ArcNameW, path_, sizeof header.ArcNameW / sizeof header.ArcNameW[0]);
    header.Flags = entryFlags_;
    header.PackSize = static_cast<unsigned int>(packed & 0xFFFFFFFFu);
    header.PackSizeHigh = static_cast<unsigned int>(packed >> 32);
    header.UnpSize = static_cast<unsigned int>(size & 0xFFFFFFFFu);
    header.UnpSizeHigh = static_cast<unsigned int>(size >> 32);
    header.HostOS = scanned != nullptr ? scanned->header.hostOS : 3;
    header.FileCRC = scanned != nullptr ? scanned->header.crc : 0;
    header.FileTime = scanned != nullptr && scanned->header.dosTime != 0
                          ? scanned->header.dosTime
                          : LRarDosTimeFromUnix(archive_entry_mtime(entry_));
    header.UnpVer = scanned != nullptr ? scanned->header.unpackVersion : 0;
    header.Method = scanned != nullptr ? scanned->header.method : 0;
    header.FileAttr = scanned != nullptr ? scanned->header.attributes : (folder ? RAR_ATTRIBUTE_FOLDER : 0x20);
    if (folder) header.FileAttr |= RAR_ATTRIBUTE_FOLDER;
}

int LUnrarReader::DataError() const { return (entryFlags_ & RHDF_SPLITAFTER) != 0 ? ERAR_EOPEN : ERAR_BAD_DATA; }

int LUnrarReader::Process(int operation, const std::string& destinationFolder, const std::string& destinationName) {
    if (!haveEntry_ || entryProcessed_) return ERAR_UNKNOWN;
    entryProcessed_ = true;
    if (mode_ == RAR_OM_LIST || operation == RAR_SKIP) {
        // Moving past an entry that goes on in a missing volume cannot work.
        return mode_ == RAR_OM_LIST && (entryFlags_ & RHDF_SPLITAFTER) != 0 ? ERAR_EOPEN : ERAR_SUCCESS;
    }
    if (operation != RAR_TEST && operation != RAR_EXTRACT) return ERAR_UNKNOWN;
    if ((entryFlags_ & RHDF_ENCRYPTED) != 0) return ERAR_UNKNOWN_FORMAT;
    // Its beginning lies in a volume before the opened one.
    if ((entryFlags_ & RHDF_SPLITBEFORE) != 0) return ERAR_BAD_DATA;
    Utf8LocaleScope scope(utf8Locale_);
    return operation == RAR_TEST ? Test() : Extract(destinationFolder, destinationName);
}

int LUnrarReader::Test() {
    if (archive_entry_filetype(entry_) != AE_IFREG) return ERAR_SUCCESS;
    const void* block = nullptr;
    std::size_t length = 0;
    la_int64_t offset = 0;
    while (true) {
        const int result = archive_read_data_block(archive_, &block, &length, &offset);
        if (result == ARCHIVE_EOF) return ERAR_SUCCESS;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return DataError();
    }
}

int LUnrarReader::Extract(const std::string& destinationFolder, const std::string& destinationName) {
    std::string folder = destinationFolder.empty() ? std::string(".") : destinationFolder;
    LShortString relative;
    if (!destinationName.empty()) {
        // The caller named the file itself: its folder is the destination.
        const std::size_t slash = destinationName.find_last_of('/');
        folder = slash == std::string::npos ? std::string(".")
                 : slash == 0               ? std::string("/")
                                            : destinationName.substr(0, slash);
        const std::string leaf = slash == std::string::npos ? destinationName : destinationName.substr(slash + 1);
        if (!LIsNormalizedEntryName(leaf.c_str()) || !relative.Set(leaf.c_str())) return ERAR_ECREATE;
    } else if (LNormalizeEntryName(entryName_.c_str(), relative) != LEntryNameVerdict::Ok) {
        return ERAR_ECREATE;
    }
    if (!destination_ || destinationPath_ != folder) {
        destination_ = std::make_unique<LExtractDestination>();
        destinationPath_ = folder;
        if (destination_->Open(folder.c_str()) != 0) {
            destination_.reset();
            return ERAR_ECREATE;
        }
    }
    switch (archive_entry_filetype(entry_)) {
        case AE_IFDIR: return destination_->CreateFolder(relative.c_str()) == 0 ? ERAR_SUCCESS : ERAR_ECREATE;
        case AE_IFLNK: {
            const char* target = archive_entry_symlink_utf8(entry_);
            if (target == nullptr) target = archive_entry_symlink(entry_);
            return destination_->CreateSymbolicLink(relative.c_str(), target, true) == 0 ? ERAR_SUCCESS : ERAR_ECREATE;
        }
        case AE_IFREG: {
            const char* linked = archive_entry_hardlink_utf8(entry_);
            if (linked == nullptr) linked = archive_entry_hardlink(entry_);
            if (linked == nullptr) return WriteFile(*destination_, relative.c_str());
            // A second name of an entry extracted before.
            LShortString existing;
            if (LNormalizeEntryName(linked, existing) != LEntryNameVerdict::Ok) return ERAR_ECREATE;
            return destination_->CreateHardLink(existing.c_str(), relative.c_str(), true) == 0 ? ERAR_SUCCESS
                                                                                               : ERAR_ECREATE;
        }
        default: return ERAR_ECREATE;
    }
}

int LUnrarReader::WriteFile(LExtractDestination& destination, const char* relative) {
    LExtractedFile file;
    if (file.Begin(destination, relative) != 0) return ERAR_ECREATE;
    const void* block = nullptr;
    std::size_t length = 0;
    la_int64_t offset = 0;
    std::uint64_t written = 0;
    static const char zeros[4096] = {};
    while (true) {
        const int result = archive_read_data_block(archive_, &block, &length, &offset);
        if (result == ARCHIVE_EOF) break;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return DataError();
        if (offset < 0 || static_cast<std::uint64_t>(offset) < written) return ERAR_BAD_DATA;
        // A hole before the block reads as zeros.
        while (written < static_cast<std::uint64_t>(offset)) {
            const std::size_t gap = static_cast<std::size_t>(
                std::min<std::uint64_t>(sizeof zeros, static_cast<std::uint64_t>(offset) - written));
            if (file.Write(zeros, gap) != 0) return ERAR_EWRITE;
            written += gap;
        }
        if (length > 0 && file.Write(block, length) != 0) return ERAR_EWRITE;
        written += length;
    }
    return file.Commit(archive_entry_mtime(entry_), true) == 0 ? ERAR_SUCCESS : ERAR_ECREATE;
}

void LUnrarReader::SetPassword(const char*) {}
