/*
 * Adds files and folders to zip archives, and extracts, tests and lists entries, through the
 * minizip function table. An addition works on a temporary copy: MinizipAddToArchive makes it,
 * MinizipAddPath writes the entries, zipClose writes the directory, CompleteEndRecords corrects
 * large entry counts, and Commit puts the copy in place, so a failure before Commit leaves the
 * archive as it was. Extraction and testing both go through OpenAtEntry and ReadCurrentEntry and
 * differ in the writer they pass. The routines that use the table call EnsureMinizipApi first.
 */
#include "archive/zip/MinizipRoutines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "archive/zip/LZipCrypto.h"
#include "archive/zip/LZipDosTime.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipEntryReader.h"
#include "archive/zip/LZipRecords.h"
#include "archive/zip/LZipSplitRecords.h"
#include "archive/zip/MinizipApi.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LFileRange.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Used for raw reads while extracting, for the deflate output block of encrypted entries, and as
// the fallback size of the addition buffer.
constexpr std::size_t kReadBufferSize = 16384;
constexpr std::size_t kAddBufferSize = 0x400000;
// The largest value of a 32-bit size field, which zip reserves to mean that the real size is in
// the zip64 field. A file of exactly this size therefore needs zip64 too.
constexpr std::uint64_t kZip64Threshold = 0xFFFFFFFFull;

void EmptyZipBytes(std::uint8_t (&bytes)[kEmptyZipFileSize]) {
    // An archive without entries is an end record alone: the signature, then zero counts, sizes,
    // offsets and comment length.
    std::memset(bytes, 0, sizeof bytes);
    LZipPut32(bytes, kZipEndRecordSignature);
}

// ---- Adding ----

struct SourceFile {
    // The path is what gets opened on disk; the entry name is what the archive stores.
    std::string path;
    std::string entryName;
};

// Asked between blocks of a file: true when the addition is to stop.
using CancelCheck = std::function<bool()>;

// Block 0 is not asked about, so an addition stops after the first block at the earliest. With
// full 4 MiB reads, a 10 MiB file is asked about three times: before its second and third blocks
// and before the read that finds the end.
bool Cancelled(const CancelCheck* cancel, std::size_t block) { return block > 0 && cancel && (*cancel)(); }

// Collects the files below the folder (entry names relative to the base),
// never following a link to a folder; a link to a file counts as that file,
// links to anything else and ".DS_Store" files are left out. False when the
// tree cannot be walked.
bool CollectFolderFiles(const std::string& folder, const std::string& entryPrefix, std::vector<SourceFile>& files) {
    LFolderWalkPolicy policy;
    policy.skipNames = {".DS_Store"};
    LFolderWalker walker(policy);
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        struct stat target;
        // stat follows the link, so a dangling link fails here and is left out. The target's
        // status is filled in for links alone, which is why other entries are judged by the
        // walker's own status.
        if (entry.isFolder || (entry.isLink && (stat(entry.path.c_str(), &target) != 0 || !S_ISREG(target.st_mode))) ||
            (!S_ISREG(entry.status.st_mode) && !entry.isLink))
            return LFolderWalkStep::Continue;
        // The prefix already ends in '/': "docs/" and "a/b.txt" give "docs/a/b.txt".
        files.push_back({entry.path, entryPrefix + entry.relative});
        return LFolderWalkStep::Continue;
    };
    return walker.Walk(folder.c_str()) == LTaskResult::Done;
}

// The part of the path after the first folder named like the archive file.
std::string NameBelowArchiveFolder(const std::string& path, const char* archivePath) {
    LShortString archiveName;
    PathGetFileName(archiveName, archivePath);
    // The slashes on both sides make the whole folder name match. For an archive "pack.zip", the
    // path "/tmp/pack.zip/docs/a.txt" gives "docs/a.txt"; a path without such a folder gives an
    // empty string, and the caller turns to its other naming rule or refuses.
    std::string marker = "/";
    marker.append(archiveName.c_str()).append("/");
    std::size_t at = path.find(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
}

std::string NameRelativeTo(const std::string& path, const char* folder) {
    LShortString relative;
    // Empty stands for "no name": either no folder was given or the path could not be made
    // relative to it.
    if (folder == nullptr || *folder == 0 || !PathGetRelativeToFolder(relative, folder, path.c_str()))
        return std::string();
    return relative.c_str();
}

// When the file's status or time cannot be had, the record stays all zero. The entry can still be
// written then, without a date or mode, and OpenEntry recognises the missing mode by the zero
// upper half.
zip_fileinfo FileInfoFor(const std::string& path, const std::string& entryName) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    if (entryName == "-") return info;
    std::string statPath = path;
    // A lone "/" is kept, as removing it would leave an empty path.
    if (statPath.size() > 1 && statPath.back() == '/') statPath.pop_back();
    struct stat st;
    std::tm t;
    if (stat(statPath.c_str(), &st) != 0 || localtime_r(&st.st_mtime, &t) == nullptr) return info;
    // Zip's DOS times are local times, hence localtime_r. The month stays 0 to 11, as minizip
    // takes it, and the year is given in full: a tm_year of 124 becomes 2024.
    info.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
    // The Unix mode, as the entry is made on a Unix host (OpenEntry); the
    // low byte keeps the DOS folder bit.
    info.external_fa = (static_cast<uLong>(st.st_mode & 0xFFFF) << 16) | (S_ISDIR(st.st_mode) ? 0x10u : 0u);
    return info;
}

// Method and level are chosen together, because level 0 here means the stored method and not
// deflate without compression.
struct LevelChoice {
    int method;
    int level;
};

// '0' gives stored, '7' gives deflate at level 7, and a character outside '0' to '9' gives deflate
// at zlib's default level.
LevelChoice ChooseLevel(char level) {
    if (level == '0') return {0, 0};
    if (level >= '1' && level <= '9') return {Z_DEFLATED, level - '0'};
    return {Z_DEFLATED, Z_DEFAULT_COMPRESSION};
}

// Makes one successful read of up to size bytes, not a read of the whole file. A count of 0 means
// the end of the file, and a count below size does not. An interrupted read is repeated, so
// callers see real errors only.
bool ReadWhole(int fd, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    for (;;) {
        ssize_t n = read(fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        got = static_cast<std::size_t>(n);
        return true;
    }
}

bool FileCrc(int fd, std::uint8_t* buffer, std::size_t size, std::uint32_t& crc) {
    // This call gives zlib's starting value, which is also the CRC of an empty file.
    uLong value = crc32(0, Z_NULL, 0);
    for (;;) {
        std::size_t got = 0;
        if (!ReadWhole(fd, buffer, size, got)) return false;
        if (got == 0) break;
        value = crc32(value, buffer, static_cast<uInt>(got));
    }
    crc = static_cast<std::uint32_t>(value);
    // Back to the start, as the caller reads the same descriptor again for the data; without this
    // it would find the end at once.
    return lseek(fd, 0, SEEK_SET) == 0;
}

// Opens the next entry in minizip: every entry written here starts through
// this, made on a Unix host (its mode in the external attributes, names as
// they are) and with its name flagged as the peers need (LZipFlagsForName):
// unzip reads the names of a DOS host in the DOS code page even when they are
// flagged as UTF-8. Raw entries take bytes compressed (and encrypted) by the
// caller.
bool OpenEntry(MinizipApi& api, zipFile zf, const std::string& entryName, const zip_fileinfo& info,
               LevelChoice choice, bool raw, std::uint16_t flags, bool zip64) {
    // The upper byte names the host and the lower byte is the zip version, 20 for 2.0. It is
    // passed on only when the upper half of the attributes holds a mode: a regular file with mode
    // 0644 gives 0x81A40000, which does, while a zeroed record does not.
    constexpr uLong kMadeBy = (kZipHostUnix << 8) | 20;
    // Negative window bits ask for deflate data without a zlib header, which is the form zip
    // entries hold.
    return api.zipOpenNewFileInZip4_64(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, choice.method,
                                       choice.level, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       info.external_fa >> 16 != 0 ? kMadeBy : 0, LZipFlagsForName(flags, entryName),
                                       zip64 ? 1 : 0) == ZIP_OK;
}

// Writes one plain entry: minizip compresses.
bool WritePlainEntry(MinizipApi& api, zipFile zf, int fd, const SourceFile& source, const zip_fileinfo& info,
                     LevelChoice choice, bool zip64, std::uint8_t* buffer, std::size_t size, const CancelCheck* cancel) {
    if (!OpenEntry(api, zf, source.entryName, info, choice, false, 0, zip64)) return false;
    bool ok = true;
    for (std::size_t block = 0;; ++block) {
        std::size_t got = 0;
        if (Cancelled(cancel, block) || !ReadWhole(fd, buffer, size, got)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (api.zipWriteInFileInZip(zf, buffer, static_cast<unsigned>(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // The close stands before ok in the test so that it also runs after a failed read or write or
    // a cancellation, and the entry does not stay open in minizip.
    return api.zipCloseFileInZip(zf) == ZIP_OK && ok;
}

// Writes one encrypted entry in raw mode: our own deflate and encryption,
// minizip only stores the bytes.
bool WriteEncryptedEntry(MinizipApi& api, zipFile zf, int fd, const SourceFile& source, const zip_fileinfo& info,
                         LevelChoice choice, bool zip64, const std::string& password, std::uint8_t* buffer,
                         std::size_t size, const CancelCheck* cancel) {
    // The check byte in the encryption header is made from the CRC, so the CRC must be known
    // before the first byte is stored. That costs one full pass over the file before the pass that
    // writes it.
    std::uint32_t crc = 0;
    if (!FileCrc(fd, buffer, size, crc)) return false;
    if (!OpenEntry(api, zf, source.entryName, info, choice, true, kZipFlagEncrypted, zip64)) return false;
    LZipCryptoKeys keys(password.c_str());
    std::uint8_t header[kZipCryptoHeaderSize];
    // The cipher's keys change with each byte they process, so the header comes first and the data
    // must follow in file order.
    LZipCryptoMakeHeader(keys, LZipCryptoCheckByte(crc, 0, 0), header);
    bool ok = api.zipWriteInFileInZip(zf, header, kZipCryptoHeaderSize) == ZIP_OK;
    std::uint64_t total = 0;
    std::uint8_t out[kReadBufferSize];
    // Encrypts in place, so the block passed in is overwritten. That suits the read buffer of a
    // stored entry, which is refilled next, and the output block of deflate, but it must not be
    // given input that deflate has yet to read.
    auto emit = [&](std::uint8_t* data, std::size_t length) {
        keys.Encrypt(data, length);
        return api.zipWriteInFileInZip(zf, data, static_cast<unsigned>(length)) == ZIP_OK;
    };
    z_stream stream{};
    bool deflating = choice.method == Z_DEFLATED;
    if (deflating && deflateInit2(&stream, choice.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::size_t block = 0;
    for (bool end = false; ok && !end;) {
        std::size_t got = 0;
        if (Cancelled(cancel, block++) || !ReadWhole(fd, buffer, size, got)) {
            ok = false;
            break;
        }
        // An empty read ends the file but still goes through deflate once, with Z_FINISH, to bring
        // out what is pending. An empty file thus gets a valid, short deflate stream as well.
        end = got == 0;
        total += got;
        if (!deflating) {
            ok = got == 0 || emit(buffer, got);
            continue;
        }
        stream.next_in = buffer;
        stream.avail_in = static_cast<uInt>(got);
        int status = Z_OK;
        // A full output block may mean that more is waiting, so deflate is called again until it
        // leaves room, and at the end of the file until it reports Z_STREAM_END. If the output had
        // just fitted, the extra call yields Z_BUF_ERROR and no bytes, which is not counted as a
        // failure.
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            status = deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
            std::size_t produced = sizeof out - stream.avail_out;
            if (status == Z_STREAM_ERROR || (produced && !emit(out, produced))) ok = false;
        } while (ok && (stream.avail_out == 0 || (end && status != Z_STREAM_END)));
    }
    if (deflating) deflateEnd(&stream);
    // In raw mode minizip has seen only encrypted bytes, so it has to be told the uncompressed
    // size and the CRC of the plain data.
    return api.zipCloseFileInZipRaw64(zf, total, crc) == ZIP_OK && ok;
}

bool AddOneFile(MinizipApi& api, zipFile zf, const SourceFile& source, const MinizipOptions& options,
                std::uint8_t* buffer, std::size_t size, const CancelCheck* cancel = nullptr) {
    // Not blocking: a pipe put where a file was must not hang the addition.
    int fd = open(source.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Asked of the open descriptor, so the answer concerns the very file that will be read,
    // whatever happens to the path meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        zip_fileinfo info = FileInfoFor(source.path, source.entryName);
        // The entry's layout is fixed when it is opened, so the choice rests on the size at this
        // moment: a 5 GiB file gets the zip64 field, a 1 GiB file does not.
        bool zip64 = static_cast<std::uint64_t>(st.st_size) >= kZip64Threshold;
        LevelChoice choice = ChooseLevel(options.level);
        // An empty password counts as none, even when the options say there is one.
        ok = options.hasPassword && !options.password.empty()
                 ? WriteEncryptedEntry(api, zf, fd, source, info, choice, zip64, options.password, buffer, size,
                                       cancel)
                 : WritePlainEntry(api, zf, fd, source, info, choice, zip64, buffer, size, cancel);
    }
    close(fd);
    return ok;
}

bool AddFolderEntry(MinizipApi& api, zipFile zf, const std::string& folderPath, const std::string& entryName,
                    const MinizipOptions& options) {
    zip_fileinfo info = FileInfoFor(folderPath, entryName);
    LevelChoice choice = ChooseLevel(options.level);
    // The name ends in '/', which marks a folder in a zip file; the entry is closed without any
    // data.
    if (!OpenEntry(api, zf, entryName, info, choice, false, 0, false)) return false;
    return api.zipCloseFileInZip(zf) == ZIP_OK;
}

// The read buffer of an addition: 4 MiB, or 16 KiB when that cannot be had.
std::unique_ptr<std::uint8_t[]> AddBuffer(std::size_t& size) {
    // The size is an output: callers must read with the size set here, not with the constant. The
    // buffer is null when neither size can be allocated.
    size = kAddBufferSize;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (!buffer) {
        size = kReadBufferSize;
        buffer.reset(new (std::nothrow) std::uint8_t[size]);
    }
    return buffer;
}

// Adds the source (a file or a folder tree) to the open zip file.
bool MinizipAddPath(MinizipApi& api, const MinizipOptions& options, zipFile zf, const char* sourceFolder,
                    const char* name, const char* archivePath, const struct stat* skipA, const struct stat* skipB) {
    if (name == nullptr || *name == 0) return false;
    // An absolute name is used as it stands; any other is taken below the source folder when there
    // is one.
    std::string source = name[0] == '/' || sourceFolder == nullptr || *sourceFolder == 0
                             ? std::string(name)
                             : std::string(sourceFolder) + "/" + name;
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    struct stat st;
    // lstat does not follow a link, so a link to a folder takes the file branch, where AddOneFile
    // refuses it for not being a regular file. The trailing slashes had to go first, since a path
    // ending in '/' would make lstat follow the link.
    if (lstat(source.c_str(), &st) != 0) return false;
    std::vector<SourceFile> files;
    std::string folderEntry;
    if (S_ISDIR(st.st_mode)) {
        // A relative folder name is itself the prefix, so "docs/" stores "docs/a.txt". An absolute
        // one is cut relative to the source folder, and the part below a folder named like the
        // archive is the second choice.
        std::string entryPrefix = name[0] == '/' ? NameRelativeTo(source, sourceFolder) : std::string(name);
        if (entryPrefix.empty()) entryPrefix = NameBelowArchiveFolder(source, archivePath);
        while (!entryPrefix.empty() && entryPrefix.back() == '/') entryPrefix.pop_back();
        if (entryPrefix.empty() || !LIsNormalizedEntryName(entryPrefix.c_str())) return false;
        if (!CollectFolderFiles(source, entryPrefix + "/", files)) return false;
        // Entries go into the archive in the reverse of the order in which the walk found them.
        std::reverse(files.begin(), files.end());
        folderEntry = entryPrefix + "/";
    } else {
        // For a single file the order of the rules is turned round: the part below a folder named
        // like the archive comes first.
        std::string entryName = NameBelowArchiveFolder(source, archivePath);
        if (entryName.empty()) entryName = name[0] == '/' ? NameRelativeTo(source, sourceFolder) : std::string(name);
        if (entryName.empty() || !LIsNormalizedEntryName(entryName.c_str())) return false;
        files.push_back({source, entryName});
    }
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> buffer = AddBuffer(size);
    if (!buffer) return false;
    bool added = false;
    for (const SourceFile& file : files) {
        struct stat fileStat;
        // The files are compared by identity and not by path, and stat follows links, so a link to
        // the archive is caught too. The second status is that of the temporary copy, which may
        // lie inside the folder being added and grows while it is written.
        if (stat(file.path.c_str(), &fileStat) == 0 &&
            ((skipA && LSameFile(fileStat, *skipA)) || (skipB && LSameFile(fileStat, *skipB))))
            continue;  // the archive never takes itself in
        // One file that cannot be added ends the whole addition; the caller then does not commit
        // the copy.
        if (!AddOneFile(api, zf, file, options, buffer.get(), size)) return false;
        added = true;
    }
    // The folder gets an entry of its own only when the walk found no files at all. If the archive
    // was the only file in it, nothing is added and the answer is still true.
    if (!added && !folderEntry.empty() && files.empty()) return AddFolderEntry(api, zf, source, folderEntry, options);
    return true;
}

// Bytes of a file from a position on, read whole into memory, at the
// file's own positions: a walk over many small records then costs no read
// for each of them.
class LoadedRange final : public LZipSource {
public:
    bool Load(LZipSource& file, std::uint64_t start, std::uint64_t end) {
        // Checked before the subtraction below, which would otherwise wrap to a huge size.
        if (end < start || end > file.Size()) return false;
        start_ = start;
        bytes_.resize(static_cast<std::size_t>(end - start));
        return file.ReadAt(start, bytes_.data(), bytes_.size()) == bytes_.size();
    }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        // Offsets are positions in the file, not in the buffer. With 200 bytes loaded from 1000, a
        // request for 500 bytes at 1050 starts at 50 in the buffer and yields 150.
        if (offset < start_ || offset - start_ >= bytes_.size()) return 0;
        const std::size_t from = static_cast<std::size_t>(offset - start_);
        count = std::min(count, bytes_.size() - from);
        std::memcpy(buffer, bytes_.data() + from, count);
        return count;
    }
    // The end of the range as a file position, so that it can be compared with the offsets ReadAt
    // takes.
    std::uint64_t Size() const override { return start_ + bytes_.size(); }

private:
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// minizip writes the zip64 end records only for a directory beyond 4 GiB:
// a count of 65,535 entries or more goes into the end record cut to 0xFFFF,
// which the peers reject. Counts the central headers of such an archive and
// writes the end records anew, with the zip64 pair when the count needs it.
bool CompleteEndRecords(const char* zipPath) {
    std::uint8_t stored[kZipEndRecordSize];
    LZipEndInfo before;
    if (!LZipReadEndOfCentralDirectory(zipPath, stored, &before)) return false;
    // 0xFFFF can be a true count of 65,535 or a larger one cut off, and the record does not tell
    // which, so both cases go on to be counted. Other archives are left untouched.
    if (before.zip64 || (before.totalEntries != 0xFFFF && before.entriesOnDisk != 0xFFFF)) return true;
    // Read now because the old end record, which carries the comment, is cut off below.
    const std::string comment = LZipReadArchiveComment(zipPath, before);
    int fd = LZipOpenArchiveFile(zipPath, true);
    if (fd < 0) return false;
    LZipFileSource source(fd);
    LZipEndInfo end;
    bool ok = LZipReadEndInfo(source, end);
    if (ok && !end.zip64 && (end.totalEntries == 0xFFFF || end.entriesOnDisk == 0xFFFF)) {
        std::uint64_t count = 0;
        std::uint64_t at = end.directoryOffset;
        std::uint32_t signature = 0;
        // The directory is walked in memory.
        LoadedRange directory;
        ok = directory.Load(source, end.directoryOffset, end.recordOffset);
        while (ok && at < end.recordOffset && LZipPeekUInt32(directory, at, signature) &&
               signature == kZipCentralHeaderSignature) {
            std::uint64_t next = at;
            // The position must advance with each header, or a record of no length would keep the
            // loop running forever.
            ok = LZipSkipRecord(directory, next, LZipRecord()) && next > at;
            at = next;
            ++count;
        }
        LZipEndFields fields;
        // An archive of 70,000 entries was recorded as 65,535; the walk supplies 70,000 for both
        // fields.
        fields.entriesOnThisDisk = fields.totalEntries = count;
        fields.directorySize = end.directorySize;
        fields.directoryOffset = end.directoryOffset;
        fields.recordsOffset = end.recordOffset;
        fields.comment = comment;
        std::string records;
        LZipAppendEndRecords(records, fields);
        // The old records are cut off only when the headers filled the directory exactly up to
        // them; otherwise the file keeps its bytes. The new records then start at that same
        // offset, which the seek both moves to and confirms.
        ok = ok && at == end.recordOffset &&
             ftruncate(fd, static_cast<off_t>(end.recordOffset)) == 0 &&
             lseek(fd, 0, SEEK_END) == static_cast<off_t>(end.recordOffset) &&
             LWriteAll(fd, records.data(), records.size());
    }
    // Closing comes first so that it happens on failure too, and so that a write error reported at
    // close counts.
    return close(fd) == 0 && ok;
}

// ---- Reading ----

using ChunkWriter = LZipDataWriter;

// Reads the current entry's stored bytes through minizip's raw mode and
// decodes them with the engine's own decoder, which decrypts, decompresses
// every method the engine reads, and never hands on more than the entry's
// stated size.
int ReadCurrentEntry(MinizipApi& api, unzFile uf, const unz_file_info64& info, const char* password,
                     const ChunkWriter& write) {
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kReadBufferSize]);
    if (!buffer) return kMinizipNoMemory;
    LZipEntryDecoder decoder;
    const bool encrypted = (info.flag & kZipFlagEncrypted) != 0;
    // Zip takes the check byte from the CRC or from the entry's time, depending on a flag bit, so
    // all three go in. The time is the lower half of the packed DOS date.
    const std::uint8_t check = LZipCryptoCheckByte(static_cast<std::uint32_t>(info.crc),
                                                   static_cast<std::uint16_t>(info.dosDate & 0xFFFF),
                                                   static_cast<std::uint16_t>(info.flag));
    // The decoder may refuse the entry here; as the entry is not open in minizip yet, there is
    // nothing to close on that return.
    int result = decoder.Begin(static_cast<std::uint16_t>(info.compression_method), encrypted, password, check,
                               info.uncompressed_size);
    if (result != kMinizipOk) return result;
    int method = 0, level = 0;
    // The 1 asks for raw mode: minizip hands out the bytes as stored, still compressed and
    // encrypted, and therefore gets no password.
    int status = api.unzOpenCurrentFile3(uf, &method, &level, 1, nullptr);
    if (status != UNZ_OK) return status;
    while (result == kMinizipOk) {
        // A negative count is minizip's error code and becomes the result. Zero is the end of the
        // stored data, where the decoder makes its final check against the CRC. Otherwise the
        // bytes are fed on, and a code other than kMinizipOk from the decoder ends the loop.
        int got = api.unzReadCurrentFile(uf, buffer.get(), kReadBufferSize);
        if (got < 0) {
            result = got;
        } else if (got == 0) {
            result = decoder.Finish(static_cast<std::uint32_t>(info.crc));
            break;
        } else {
            result = decoder.Feed(buffer.get(), static_cast<std::size_t>(got), write);
        }
    }
    // The result is not needed: in raw mode minizip does not check the CRC, and the decoder has
    // already given its verdict.
    api.unzCloseCurrentFile(uf);
    return result;
}

// Opens the archive and moves to the entry: the handle, or null with the code.
unzFile OpenAtEntry(MinizipApi& api, const char* archivePath, const char* entryName, unz_file_info64& info,
                    int& error) {
    // On success the caller owns the handle and must close it with unzClose. On failure the handle
    // is closed already and info must not be used.
    unzFile uf = api.unzOpen64(archivePath);
    if (uf == nullptr) {
        error = UNZ_ERRNO;
        return nullptr;
    }
    // The 0 leaves case to the platform's default, which on Unix tells upper from lower case.
    int located = api.unzLocateFile(uf, entryName, 0);
    if (located == UNZ_END_OF_LIST_OF_FILE) {
        api.unzClose(uf);
        error = UNZ_END_OF_LIST_OF_FILE;
        return nullptr;
    }
    error = api.unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (error != UNZ_OK) {
        api.unzClose(uf);
        return nullptr;
    }
    return uf;
}

// Null means no password, and an empty one is turned into null as well.
const char* PasswordOf(const MinizipOptions& options) {
    return options.hasPassword && !options.password.empty() ? options.password.c_str() : nullptr;
}

}  // namespace

bool CreateEmptyZipFile(const char* path) {
    if (path == nullptr || *path == 0) return false;
    // O_EXCL refuses a path that already exists, so the unlink after a failure below removes a
    // file that this call made and not one that was there before.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::uint8_t bytes[kEmptyZipFileSize];
    EmptyZipBytes(bytes);
    bool ok = FlockWithRetry(fd, LOCK_EX, 1000) == 0 && LWriteAll(fd, bytes, sizeof bytes);
    // Closing also gives up the lock, and its own failure counts as a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(path);
    return ok;
}

bool MinizipAddToArchive(const MinizipOptions& options, const char* archivePath, const char* sourceFolder,
                         const char* name) {
    if (!EnsureMinizipApi() || archivePath == nullptr) return false;
    MinizipApi& api = TheMinizipApi();
    LReplacementFile replacement;
    if (!replacement.Create(archivePath)) return false;
    struct stat archiveStat;
    bool exists = stat(archivePath, &archiveStat) == 0;
    // minizip adds to an archive in place, so the whole original is copied first and the entries
    // go into the copy.
    if (exists) {
        int original = open(archivePath, O_RDONLY | O_CLOEXEC);
        bool copied = original >= 0 && LCopyFileRange(original, 0, replacement.Descriptor(),
                                                      static_cast<std::uint64_t>(archiveStat.st_size));
        if (original >= 0) close(original);
        if (!copied) return false;
    } else {
        // The append mode below expects a zip file that exists already. Starting a new archive as
        // an empty one lets both cases take the same path.
        std::uint8_t bytes[kEmptyZipFileSize];
        EmptyZipBytes(bytes);
        if (!LWriteAll(replacement.Descriptor(), bytes, sizeof bytes)) return false;
    }
    struct stat copyStat;
    // The identity of the copy, by which MinizipAddPath leaves it out when it lies in the folder
    // being added.
    if (fstat(replacement.Descriptor(), &copyStat) != 0) return false;
    zipFile zf = api.zipOpen64(replacement.TemporaryPath(), APPEND_STATUS_ADDINZIP);
    if (zf == nullptr) return false;
    bool ok = MinizipAddPath(api, options, zf, sourceFolder, name, archivePath, exists ? &archiveStat : nullptr,
                             &copyStat);
    // Called even when the addition failed, since it is what frees minizip's handle. The null
    // comment keeps the comment the archive had.
    ok = api.zipClose(zf, nullptr) == ZIP_OK && ok;
    // The order matters: the end records can be completed only after zipClose has written them,
    // and the copy may replace the archive only once it is complete.
    return ok && CompleteEndRecords(replacement.TemporaryPath()) && replacement.Commit();
}

bool MinizipAddFile(const char* archivePath, const char* name, const char* sourceFolder, std::uint8_t flag,
                    char level, const char* password) {
    MinizipOptions options;
    options.level = level;
    options.flag = flag;
    // Null and empty passwords both mean an entry without encryption.
    options.hasPassword = password != nullptr && *password != 0;
    if (options.hasPassword) options.password = password;
    return MinizipAddToArchive(options, archivePath, sourceFolder, name);
}

bool MinizipAddFileToFolder(const char* archivePath, const char* name, const char* sourceFolder, std::uint8_t flag,
                            const char* password) {
    // The level is fixed at '7', which ChooseLevel turns into deflate at level 7.
    return MinizipAddFile(archivePath, name, sourceFolder, flag, '7', password);
}

bool MinizipExtractEntry(const MinizipOptions& options, const char* archivePath, const char* destinationFolder,
                         const char* entryName, int* error) {
    int code = kMinizipOk;
    auto answer = [&](int result) {
        if (error) *error = result;
        return result == kMinizipOk;
    };
    if (!EnsureMinizipApi()) return answer(UNZ_INTERNALERROR);
    MinizipApi& api = TheMinizipApi();
    unz_file_info64 info;
    // The entry is looked up before anything is done at the destination, so a missing entry
    // creates nothing there.
    unzFile uf = OpenAtEntry(api, archivePath, entryName, info, code);
    if (uf == nullptr) return answer(code);
    // Closes the archive on each of the returns below.
    struct CloseArchive {
        MinizipApi& api;
        unzFile uf;
        ~CloseArchive() { api.unzClose(uf); }
    } closeArchive{api, uf};

    LShortString relative;
    bool isFolder = false;
    // The lookup used the name as stored; on disk the normalised form is used, and a name that is
    // refused ends the extraction before the destination is opened.
    if (LNormalizeEntryName(entryName, relative, kEntryNameBackslashSeparates, &isFolder) != LEntryNameVerdict::Ok)
        return answer(kMinizipRefusedName);
    LExtractDestination destination;
    if (destination.Open(destinationFolder) != 0) return answer(kMinizipWriteError);
    // A folder entry is finished once its folder exists; its data is not read.
    if (isFolder) return answer(destination.CreateFolder(relative.c_str()) == 0 ? kMinizipOk : kMinizipWriteError);
    LExtractedFile file;
    if (file.Begin(destination, relative.c_str()) != 0) return answer(kMinizipWriteError);
    // A failed write makes the writer answer false, which tells the decoder to stop.
    code = ReadCurrentEntry(api, uf, info, PasswordOf(options), [&file](const std::uint8_t* data, std::size_t length) {
        return file.Write(data, length) == 0;
    });
    // Commit is reached only after the decoder has accepted the whole entry, CRC included. On a
    // wrong password or damaged data the output is aborted instead.
    if (code != kMinizipOk) {
        file.Abort();
        return answer(code);
    }
    // The upper half is the date and the lower half the time: 0x58216000 splits into 0x5821, 1
    // January 2024, and 0x6000, 12:00.
    std::time_t when = DosDateTimeToTime(static_cast<std::uint16_t>(info.dosDate >> 16),
                                         static_cast<std::uint16_t>(info.dosDate & 0xFFFF));
    return answer(file.Commit(when, true) == 0 ? kMinizipOk : kMinizipWriteError);
}

bool MinizipExtractEntryWithPassword(const char* archivePath, const char* entryName, const char* destinationFolder,
                                     const char* password, int* error) {
    MinizipOptions options;
    options.hasPassword = password != nullptr && *password != 0;
    if (options.hasPassword) options.password = password;
    return MinizipExtractEntry(options, archivePath, destinationFolder, entryName, error);
}

bool MinizipTestExtract(const char* archivePath, const char* entryName, const char* password) {
    if (!EnsureMinizipApi()) return false;
    MinizipApi& api = TheMinizipApi();
    unz_file_info64 info;
    int code = kMinizipOk;
    unzFile uf = OpenAtEntry(api, archivePath, entryName, info, code);
    if (uf == nullptr) return false;
    // The writer drops the data, so the entry is fully decoded and checked without a file being
    // written.
    code = ReadCurrentEntry(api, uf, info, password, [](const std::uint8_t*, std::size_t) { return true; });
    api.unzClose(uf);
    return code == kMinizipOk;
}

bool MinizipListEntries(std::vector<MinizipListEntry>& list, const char* archivePath) {
    // Cleared first, so old entries do not remain. When the answer is false, the list may still
    // hold entries read before the failure.
    list.clear();
    if (!EnsureMinizipApi()) return false;
    MinizipApi& api = TheMinizipApi();
    unzFile uf = api.unzOpen64(archivePath);
    if (uf == nullptr) {
        // minizip does not open an archive whose end record is its first
        // byte: an empty archive, whose list is empty.
        std::uint8_t record[kZipEndRecordSize];
        LZipEndInfo end;
        return LZipReadEndOfCentralDirectory(archivePath, record, &end) && end.recordOffset == 0 &&
               end.totalEntries == 0;
    }
    unz_global_info global;
    bool ok = api.unzGetGlobalInfo(uf, &global) == UNZ_OK;
    for (uLong i = 0; ok && i < global.number_entry; ++i) {
        unz_file_info64 info;
        // One byte less than the buffer is offered, because minizip adds no final zero to a name
        // that fills the space. Longer names are cut to that length.
        char name[kLShortStringSize] = {};
        if (api.unzGetCurrentFileInfo64(uf, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        MinizipListEntry entry;
        entry.name = name;
        entry.size = entry.sizeAgain = info.uncompressed_size;
        list.push_back(entry);
        // After the last entry there is no move, as minizip would answer with its end-of-list code
        // and a complete list would count as failed. Three entries take two moves.
        if (i + 1 < global.number_entry && api.unzGoToNextFile(uf) != UNZ_OK) ok = false;
    }
    api.unzClose(uf);
    return ok;
}
