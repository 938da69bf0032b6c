/*
 * Turns source files and folders into zip entries, streaming each through a read buffer, deflate
 * and the cipher into an LZipOutput. Write walks the additions in order; a file's local header
 * goes out first with provisional values and is patched once its data is through, while its
 * central header is gathered in memory. LZipWriteNewArchive then appends those central headers and
 * the end records, so Write has to finish before CentralHeaders and Count are used. The buffers
 * and the deflate stream are kept from one file to the next.
 */
#include "archive/zip/LZipNewEntries.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "archive/zip/LZipCrypto.h"
#include "archive/zip/LZip64Fields.h"
#include "archive/zip/LZipDosTime.h"
#include "archive/zip/LZipOutput.h"
#include "archive/zip/LZipRecords.h"
#include "archive/zip/LZipSplitRecords.h"
#include "foundation/codecs/LCrc32.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::size_t kReadSize = 4u << 20;
constexpr std::size_t kDeflatedPiece = 256u << 10;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kMadeBy = (kZipHostUnix << 8) | kVersion;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
// Files from this size on get zip64 sizes in their local header: deflate
// may add a little to data that does not compress, and the cipher its
// header.
constexpr std::uint64_t kZip64From = kZipSaturated32 - (kZipSaturated32 >> 10) - (1u << 16);

struct Method {
    std::uint16_t id = kMethodDeflated;
    int level = Z_DEFAULT_COMPRESSION;
};

// '0' stores and '5' deflates at level 5; any other character gives the defaults of Method,
// deflate at zlib's own level.
Method MethodFor(char level) {
    if (level == '0') return {kMethodStored, 0};
    if (level >= '1' && level <= '9') return {kMethodDeflated, level - '0'};
    return {};
}

// The flag bits that tell the deflate level, as zip readers show it.
std::uint16_t LevelFlags(const Method& method) {
    // Levels 3 to 7 and the default level, which is negative, match none of the cases below and
    // leave the bits clear.
    if (method.id != kMethodDeflated) return 0;
    if (method.level >= 8) return 2;
    if (method.level == 2) return 4;
    if (method.level == 1) return 6;
    return 0;
}

// What the headers of one entry say.
struct EntryHeader {
    std::string name;
    std::uint16_t flags = 0;
    Method method;
    LZipDosStamp stamp;
    // For an encrypted file this is known before the data is written, for a plain one only after.
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    std::uint32_t external = 0;  // the Unix mode in the high half, DOS attributes in the low
    std::uint16_t internal = 0;  // 1: text
    std::uint64_t offset = 0;    // of the local header
    // Fixed before the data is written, because it decides the length of the local header.
    bool zip64Local = false;     // zip64 sizes in the local header
};

void Put16(std::string& out, std::uint32_t value) {
    std::uint8_t bytes[2];
    LZipPut16(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}
void Put32(std::string& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    LZipPut32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}
void Put64(std::string& out, std::uint64_t value) {
    std::uint8_t bytes[8];
    LZipPut64(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 8);
}

// The length depends only on the name and zip64Local, never on the CRC or sizes, so WriteFile can
// write the finished header over the provisional one. For "a.txt" it is 30 + 5 = 35 bytes, or 55
// with the zip64 field.
std::string LocalHeader(const EntryHeader& entry) {
    std::string out;
    Put32(out, kZipLocalHeaderSignature);
    Put16(out, entry.zip64Local ? kZip64Version : kVersion);
    Put16(out, entry.flags);
    Put16(out, entry.method.id);
    Put16(out, entry.stamp.time);
    Put16(out, entry.stamp.date);
    Put32(out, entry.crc);
    Put32(out, entry.zip64Local ? kZipSaturated32 : static_cast<std::uint32_t>(entry.compressed));
    Put32(out, entry.zip64Local ? kZipSaturated32 : static_cast<std::uint32_t>(entry.uncompressed));
    Put16(out, static_cast<std::uint32_t>(entry.name.size()));
    // 20 is the zip64 field whole: 2 bytes of id, 2 of length and two sizes of 8 bytes.
    Put16(out, entry.zip64Local ? 20 : 0);
    out += entry.name;
    if (entry.zip64Local) {
        Put16(out, kZip64ExtraId);
        Put16(out, 16);
        // The uncompressed size comes first here, the reverse of the fixed fields above.
        Put64(out, entry.uncompressed);
        Put64(out, entry.compressed);
    }
    return out;
}

// Only values that do not fit their 32-bit field go into the zip64 extra, in the fixed order
// uncompressed, compressed, offset. A small file lying 5 GiB into the archive gets an extra of 4 +
// 8 bytes with its offset alone, and its sizes stay in the ordinary fields.
void AppendCentralHeader(std::string& out, const EntryHeader& entry) {
    std::string extra;
    const bool bigUncompressed = entry.uncompressed >= kZipSaturated32;
    const bool bigCompressed = entry.compressed >= kZipSaturated32;
    const bool farOffset = entry.offset >= kZipSaturated32;
    if (bigUncompressed || bigCompressed || farOffset) {
        Put16(extra, kZip64ExtraId);
        Put16(extra, 8u * (bigUncompressed + bigCompressed + farOffset));
        if (bigUncompressed) Put64(extra, entry.uncompressed);
        if (bigCompressed) Put64(extra, entry.compressed);
        if (farOffset) Put64(extra, entry.offset);
    }
    Put32(out, kZipCentralHeaderSignature);
    Put16(out, kMadeBy);
    // A local header with zip64 sizes raises the version even when nothing here needs the extra
    // field.
    Put16(out, extra.empty() && !entry.zip64Local ? kVersion : kZip64Version);
    Put16(out, entry.flags);
    Put16(out, entry.method.id);
    Put16(out, entry.stamp.time);
    Put16(out, entry.stamp.date);
    Put32(out, entry.crc);
    Put32(out, bigCompressed ? kZipSaturated32 : static_cast<std::uint32_t>(entry.compressed));
    Put32(out, bigUncompressed ? kZipSaturated32 : static_cast<std::uint32_t>(entry.uncompressed));
    Put16(out, static_cast<std::uint32_t>(entry.name.size()));
    Put16(out, static_cast<std::uint32_t>(extra.size()));
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, entry.internal);
    Put32(out, entry.external);
    Put32(out, farOffset ? kZipSaturated32 : static_cast<std::uint32_t>(entry.offset));
    out += entry.name;
    out += extra;
}

// May give fewer bytes than asked for; got is 0 at the end of the file. An interrupted read is
// repeated.
bool ReadSome(int fd, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        got = static_cast<std::size_t>(n);
        return true;
    }
}

// The CRC-32 of the whole file; the file is read from the start again then.
bool WholeFileCrc(int fd, std::uint8_t* buffer, std::size_t size, std::uint32_t& crc) {
    crc = 0;
    for (std::size_t got = 0;;) {
        if (!ReadSome(fd, buffer, size, got)) return false;
        if (got == 0) break;
        crc = LCrc32(crc, buffer, got);
    }
    // Without the rewind, the reading that follows would start at the end and find no data.
    return lseek(fd, 0, SEEK_SET) == 0;
}

// Deflates (or passes on) and encrypts the data, appending it to the output.
class DataSink {
public:
    // The stream is touched only when the method deflates, so it may be null for stored data. Null
    // keys mean no encryption.
    DataSink(LZipOutput& out, const Method& method, z_stream* stream, LZipCryptoKeys* keys, std::uint8_t* piece)
        : out_(out), method_(method), stream_(stream), keys_(keys), piece_(piece) {}

    // The data may be changed: stored bytes are encrypted in place in the caller's buffer. Pass
    // end exactly once, with the last block, which may be empty; deflate needs it to close its
    // stream.
    bool Put(std::uint8_t* data, std::size_t length, bool end) {
        if (method_.id == kMethodStored) return length == 0 || Emit(data, length);
        stream_->next_in = data;
        stream_->avail_in = static_cast<uInt>(length);
        int status = Z_OK;
        // A full piece means deflate may hold more output, so it is called again until it leaves
        // room; with end it goes on until the stream is closed. Only Z_STREAM_ERROR counts as
        // failure: a call that finds nothing left to do, after output that just filled the piece,
        // is harmless.
        do {
            stream_->next_out = piece_;
            stream_->avail_out = kDeflatedPiece;
            status = deflate(stream_, end ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = kDeflatedPiece - stream_->avail_out;
            if (status == Z_STREAM_ERROR || (produced > 0 && !Emit(piece_, produced))) return false;
        } while (stream_->avail_out == 0 || (end && status != Z_STREAM_END));
        return true;
    }
    bool Emit(std::uint8_t* data, std::size_t length) {
        // The cipher's state moves on with every byte, so pieces must pass here once each and in
        // file order. Encryption follows deflate, since encrypted bytes hardly compress.
        if (keys_ != nullptr) keys_->Encrypt(data, length);
        return out_.Append(data, length);
    }

private:
    LZipOutput& out_;
    Method method_;
    z_stream* stream_;
    LZipCryptoKeys* keys_;
    std::uint8_t* piece_;
};

}  // namespace

// The additions and options are held by reference and must outlive this object.
LZipNewEntries::LZipNewEntries(const std::vector<LZipAddition>& additions, const LZipAddOptions& options,
                               LWaitable* progress, std::function<void(std::size_t)> onEntry)
    : additions_(additions), options_(options), progress_(progress), onEntry_(std::move(onEntry)) {}

// deflating_ is set only after deflateInit2 succeeded; a stream_ that was merely allocated must
// not be ended.
LZipNewEntries::~LZipNewEntries() {
    if (deflating_) deflateEnd(stream_.get());
}

bool LZipNewEntries::Cancelled() { return progress_ != nullptr && progress_->IsSignalled(); }

// Starts the central headers and the count afresh and stops at the first entry that fails. What
// was appended by then stays in the output, so the caller has to discard it unless the answer is
// Done.
LTaskResult LZipNewEntries::Write(LZipOutput& out) {
    central_.clear();
    count_ = 0;
    for (std::size_t i = 0; i < additions_.size(); ++i) {
        if (Cancelled()) return LTaskResult::Cancelled;
        if (onEntry_) onEntry_(i);
        const LZipAddition& addition = additions_[i];
        // The headers hold the length of the name in 16 bits.
        if (addition.entryName.empty() || addition.entryName.size() > 0xFFFF) return LTaskResult::Failed;
        if (addition.entryName.back() == '/') {
            if (!WriteFolder(out, addition)) return LTaskResult::Failed;
        } else {
            const LTaskResult written = WriteFile(out, addition);
            if (written != LTaskResult::Done) return written;
        }
        ++count_;
    }
    return LTaskResult::Done;
}

// A folder without a readable source is still written, with the stamp of time 0 and the directory
// attribute alone. The CRC and uncompressed size stay 0, which is right for empty data, so the
// header needs no patch.
bool LZipNewEntries::WriteFolder(LZipOutput& out, const LZipAddition& addition) {
    EntryHeader entry;
    entry.name = addition.entryName;
    entry.method = MethodFor(options_.level);
    entry.flags = LZipFlagsForName(LevelFlags(entry.method), entry.name);
    // Trailing slashes go, but "/" itself stays.
    std::string folder = addition.sourcePath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        entry.stamp = LZipDosStampOf(st.st_mtime);
        // A folder of mode 0755 has st_mode 0x41ED, which gives 0x41ED0010; 0x10 is the DOS
        // directory attribute.
        entry.external = (static_cast<std::uint32_t>(st.st_mode & 0xFFFF) << 16) | 0x10u;
    } else {
        entry.stamp = LZipDosStampOf(0);
        entry.external = 0x10u;
    }
    // An empty deflate stream, as for any entry without data.
    static const std::uint8_t kEmptyDeflate[] = {0x03, 0x00};
    entry.compressed = entry.method.id == kMethodDeflated ? sizeof kEmptyDeflate : 0;
    entry.offset = out.Position();
    if (!out.Append(LocalHeader(entry)) || !out.Append(kEmptyDeflate, entry.compressed)) return false;
    AppendCentralHeader(central_, entry);
    return true;
}

LTaskResult LZipNewEntries::WriteFile(LZipOutput& out, const LZipAddition& addition) {
    // Not blocking: a pipe put where a file was must not hang the addition.
    const int fd = open(addition.sourcePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LTaskResult::Failed;
    // Closes the descriptor on each of the returns below.
    struct CloseFile {
        int fd;
        ~CloseFile() { close(fd); }
    } closeFile{fd};
    struct stat st;
    // Asked of the open descriptor, not the path, so the answer holds for the very file that is
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return LTaskResult::Failed;
    if (buffer_.empty()) buffer_.resize(kReadSize);

    // An empty password counts as none.
    const bool encrypted = options_.hasPassword && !options_.password.empty();
    EntryHeader entry;
    entry.name = addition.entryName;
    entry.method = MethodFor(options_.level);
    entry.flags = LZipFlagsForName(static_cast<std::uint16_t>(LevelFlags(entry.method) | (encrypted ? kZipFlagEncrypted : 0)),
                                   entry.name);
    entry.stamp = LZipDosStampOf(st.st_mtime);
    entry.external = static_cast<std::uint32_t>(st.st_mode & 0xFFFF) << 16;
    // Decided from the size at opening, as room for the zip64 field cannot be added once data
    // follows the header.
    entry.zip64Local = static_cast<std::uint64_t>(st.st_size) >= kZip64From;
    // The cipher's header carries a byte of the CRC: it is taken first.
    if (encrypted && !WholeFileCrc(fd, buffer_.data(), buffer_.size(), entry.crc)) return LTaskResult::Failed;
    entry.offset = out.Position();
    const std::string local = LocalHeader(entry);
    if (!out.Append(local)) return LTaskResult::Failed;
    // Taken before the cipher's header, which counts as part of the compressed size.
    const std::uint64_t dataStart = out.Position();

    std::unique_ptr<LZipCryptoKeys> keys;
    if (encrypted) {
        // The same keys serve the header and then the data, so the header must be made first.
        keys = std::make_unique<LZipCryptoKeys>(options_.password.c_str());
        std::uint8_t header[kZipCryptoHeaderSize];
        LZipCryptoMakeHeader(*keys, LZipCryptoCheckByte(entry.crc, 0, 0), header);
        if (!out.Append(header, sizeof header)) return LTaskResult::Failed;
    }
    // One deflate stream serves every entry.
    if (entry.method.id == kMethodDeflated) {
        // The level is the same for all entries, so a reset is enough for later files; it also
        // clears what a file given up halfway left behind. Negative window bits make raw deflate
        // data without zlib's wrapper, as zip requires.
        if (!deflating_) {
            stream_ = std::make_unique<z_stream>();
            if (deflateInit2(stream_.get(), entry.method.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return LTaskResult::Failed;
            deflating_ = true;
        } else if (deflateReset(stream_.get()) != Z_OK) {
            return LTaskResult::Failed;
        }
        piece_.resize(kDeflatedPiece);
    }
    DataSink sink(out, entry.method, stream_.get(), keys.get(), piece_.data());
    std::uint32_t crc = 0;
    for (std::size_t block = 0;; ++block) {
        // The first block is not polled for, since Write did so just before.
        if (block > 0 && Cancelled()) return LTaskResult::Cancelled;
        std::size_t got = 0;
        if (!ReadSome(fd, buffer_.data(), buffer_.size(), got)) return LTaskResult::Failed;
        if (!encrypted) crc = LCrc32(crc, buffer_.data(), got);
        // Counts what was really read, so the headers stay right if the size differs from the one
        // at opening.
        entry.uncompressed += got;
        // A read that comes short at the size the file had when opened is
        // at its end (a small file is read once); a file that changed size
        // is read until a read finds nothing.
        const bool end =
            got == 0 || (got < buffer_.size() && entry.uncompressed == static_cast<std::uint64_t>(st.st_size));
        // With full reads of 4 MiB, a file of 10 MiB ends at its third read, which brings 2 MiB.
        // One of 8 MiB needs a third read that finds nothing, and the sink then gets an empty last
        // block.
        if (!sink.Put(buffer_.data(), got, end)) return LTaskResult::Failed;
        if (end) break;
    }
    if (!encrypted) entry.crc = crc;
    // Plain deflated data that zlib found to be text is marked so.
    if (!encrypted && entry.method.id == kMethodDeflated && stream_->data_type == Z_TEXT) entry.internal = 1;
    entry.compressed = out.Position() - dataStart;
    if (!entry.zip64Local && (entry.compressed >= kZipSaturated32 || entry.uncompressed >= kZipSaturated32))
        return LTaskResult::Failed;  // the file grew past what its header can say
    // Now with the final CRC and sizes, and as long as the header written before, so no data is
    // overwritten.
    const std::string patched = LocalHeader(entry);
    if (!out.Patch(entry.offset, patched.data(), patched.size())) return LTaskResult::Failed;
    AppendCentralHeader(central_, entry);
    return LTaskResult::Done;
}

// The directory starts where the entries end and the end records follow it: entries of 1000 bytes
// and a directory of 120 put the records at 1120.
LTaskResult LZipWriteNewArchive(int outFd, LZipNewEntries& entries) {
    LZipOutput out(outFd);
    const LTaskResult written = entries.Write(out);
    if (written != LTaskResult::Done) return written;
    LZipEndFields fields;
    fields.directoryOffset = out.Position();
    fields.directorySize = entries.CentralHeaders().size();
    fields.entriesOnThisDisk = fields.totalEntries = entries.Count();
    fields.recordsOffset = fields.directoryOffset + fields.directorySize;
    std::string records;
    LZipAppendEndRecords(records, fields);
    // The order of the appends must match the offsets above. Without the flush the last bytes
    // could remain in the output's buffer.
    return out.Append(entries.CentralHeaders()) && out.Append(records) && out.Flush() ? LTaskResult::Done
                                                                                      : LTaskResult::Failed;
}
