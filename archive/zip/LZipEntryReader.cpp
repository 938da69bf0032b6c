#include "archive/zip/LZipEntryReader.h"

#include <algorithm>
#include <bzlib.h>
#include <cerrno>
#include <cstring>
#include <libdeflate.h>
#include <new>
#include <zlib.h>

#include <minizip/unzip.h>

#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipRecords.h"
#include "archive/zip/LZipVolumes.h"
#include "archive/zip/MinizipRoutines.h"
#include "foundation/codecs/LCrc32.h"

namespace {

// Pieces small enough to stay in the processor's cache between being read,
// checked and written, and large enough that a gigabyte takes few calls: a
// stored entry then costs little more than a copy in the kernel, its CRC
// taken from the very bytes written.
constexpr std::size_t kOutputSize = 256 * 1024;
constexpr std::size_t kInputSize = 256 * 1024;
// The pieces start at what the entries read so far need: a command that
// unpacks a small file takes them from the heap instead of mapping (and
// unmapping) memory of their own. A bigger entry grows them to full size.
constexpr std::size_t kFirstPieceSize = 64 * 1024;

std::size_t PieceSizeFor(std::uint64_t needed, std::size_t full) {
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(needed, kFirstPieceSize, full));
}

// Makes the buffer at least `wanted` bytes long: first as long as that, and
// once it has to grow, `full` bytes at once (entries of rising sizes would
// otherwise make it again for each). False when there is no memory.
bool EnsureBuffer(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& size, std::size_t wanted, std::size_t full) {
    if (size >= wanted) return true;
    const std::size_t made = size == 0 ? wanted : full;
    buffer.reset(new (std::nothrow) std::uint8_t[made]);
    size = buffer ? made : 0;
    return buffer != nullptr;
}

constexpr std::uint16_t kMethodBzip2 = 12;

}  // namespace

struct LZipEntryDecoder::Bzip2State {
    bz_stream stream{};
};

LZipEntryDecoder::LZipEntryDecoder() : stream_(std::make_unique<z_stream_s>()), bzip2_(std::make_unique<Bzip2State>()) {}

LZipEntryDecoder::~LZipEntryDecoder() {
    if (streamReady_) inflateEnd(stream_.get());
    if (wholeInflater_ != nullptr) libdeflate_free_decompressor(wholeInflater_);
    EndBzip2();
}

void LZipEntryDecoder::EndBzip2() {
    if (bzip2Ready_) BZ2_bzDecompressEnd(&bzip2_->stream);
    bzip2Ready_ = false;
}

int LZipEntryDecoder::Begin(std::uint16_t method, bool encrypted, const char* password, std::uint8_t checkByte,
                            std::uint64_t statedSize) {
    if (method != 0 && method != Z_DEFLATED && method != kMethodBzip2) return kMinizipUnsupportedMethod;
    if (encrypted && (password == nullptr || *password == 0)) return kMinizipWrongPassword;
    if (!EnsureBuffer(out_, outSize_, PieceSizeFor(statedSize, kOutputSize), kOutputSize)) return kMinizipNoMemory;
    method_ = method;
    encrypted_ = encrypted;
    if (encrypted) keys_.emplace(password);
    else keys_.reset();
    headerFill_ = 0;
    checkByte_ = checkByte;
    statedSize_ = statedSize;
    total_ = 0;
    crc_ = 0;
    streamEnded_ = method == 0;
    if (method == Z_DEFLATED) {
        // One inflate state serves every entry: resetting it is much cheaper
        // than making a new one for each of many small files.
        int status = streamReady_ ? inflateReset(stream_.get()) : inflateInit2(stream_.get(), -MAX_WBITS);
        if (status != Z_OK) return kMinizipNoMemory;
        streamReady_ = true;
    }
    EndBzip2();
    if (method == kMethodBzip2) {
        // bzip2 has no reset: each entry gets a state of its own.
        bzip2_->stream = bz_stream{};
        const int status = BZ2_bzDecompressInit(&bzip2_->stream, 0, 0);
        if (status != BZ_OK) return kMinizipNoMemory;
        bzip2Ready_ = true;
    }
    return kMinizipOk;
}

int LZipEntryDecoder::Deliver(const std::uint8_t* data, std::size_t length, const LZipDataWriter& write) {
    // Nothing beyond the stated size is handed on, however much the data
    // would still unpack to.
    if (length > statedSize_ - total_) return kMinizipBeyondStatedSize;
    crc_ = LCrc32(crc_, data, length);
    total_ += length;
    return write(data, length) ? kMinizipOk : kMinizipWriteError;
}

int LZipEntryDecoder::Feed(std::uint8_t* data, std::size_t length, const LZipDataWriter& write) {
    if (encrypted_) {
        if (headerFill_ < kZipCryptoHeaderSize) {
            std::size_t take = std::min(length, kZipCryptoHeaderSize - headerFill_);
            std::memcpy(header_ + headerFill_, data, take);
            headerFill_ += take;
            data += take;
            length -= take;
            if (headerFill_ < kZipCryptoHeaderSize) return kMinizipOk;
            if (!LZipCryptoCheckHeader(*keys_, header_, checkByte_)) return kMinizipWrongPassword;
        }
        keys_->Decrypt(data, length);
    }
    if (length == 0) return kMinizipOk;
    if (method_ == 0) return Deliver(data, length, write);
    if (streamEnded_) return kMinizipOk;  // bytes after the end of the compressed stream
    return method_ == kMethodBzip2 ? DecompressBzip2(data, length, write) : Inflate(data, length, write);
}

int LZipEntryDecoder::FeedWhole(std::uint8_t* data, std::size_t length, const LZipDataWriter& write) {
    // The contents must fit the output buffer at once; anything else (and an
    // entry without stored bytes, or an encrypted one) takes the stream.
    if (method_ != Z_DEFLATED || encrypted_ || length == 0 || statedSize_ > outSize_ || total_ != 0)
        return Feed(data, length, write);
    if (wholeInflater_ == nullptr && (wholeInflater_ = libdeflate_alloc_decompressor()) == nullptr)
        return Feed(data, length, write);
    std::size_t used = 0;
    std::size_t produced = 0;
    // Output beyond the stated size does not fit: the data unpacks to more
    // than the entry states, as the stream finds when it gets there. Bytes
    // after the end of the data are left, as the stream leaves them.
    switch (libdeflate_deflate_decompress_ex(wholeInflater_, data, length, out_.get(),
                                             static_cast<std::size_t>(statedSize_), &used, &produced)) {
        case LIBDEFLATE_SUCCESS: break;
        case LIBDEFLATE_INSUFFICIENT_SPACE: return kMinizipBeyondStatedSize;
        default: return UNZ_BADZIPFILE;
    }
    streamEnded_ = true;
    return produced > 0 ? Deliver(out_.get(), produced, write) : kMinizipOk;
}

int LZipEntryDecoder::Inflate(std::uint8_t* data, std::size_t length, const LZipDataWriter& write) {
    z_stream_s& stream = *stream_;
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(length);
    for (;;) {
        stream.next_out = out_.get();
        stream.avail_out = static_cast<uInt>(outSize_);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR) break;  // every input byte taken, nothing pending
        if (status != Z_OK && status != Z_STREAM_END) return status == Z_MEM_ERROR ? kMinizipNoMemory : UNZ_BADZIPFILE;
        const std::size_t produced = outSize_ - stream.avail_out;
        if (produced > 0) {
            const int delivered = Deliver(out_.get(), produced, write);
            if (delivered != kMinizipOk) return delivered;
        }
        if (status == Z_STREAM_END) {
            streamEnded_ = true;
            break;
        }
        // A full output buffer may leave output pending even without input.
        if (stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    return kMinizipOk;
}

int LZipEntryDecoder::DecompressBzip2(std::uint8_t* data, std::size_t length, const LZipDataWriter& write) {
    bz_stream& stream = bzip2_->stream;
    // bzip2 counts in unsigned int: a larger piece goes in parts.
    while (length > 0) {
        const std::size_t piece = std::min<std::size_t>(length, 1u << 30);
        stream.next_in = reinterpret_cast<char*>(data);
        stream.avail_in = static_cast<unsigned>(piece);
        for (;;) {
            stream.next_out = reinterpret_cast<char*>(out_.get());
            stream.avail_out = static_cast<unsigned>(outSize_);
            const int status = BZ2_bzDecompress(&stream);
            if (status != BZ_OK && status != BZ_STREAM_END) return status == BZ_MEM_ERROR ? kMinizipNoMemory : UNZ_BADZIPFILE;
            const std::size_t produced = outSize_ - stream.avail_out;
            if (produced > 0) {
                const int delivered = Deliver(out_.get(), produced, write);
                if (delivered != kMinizipOk) return delivered;
            }
            if (status == BZ_STREAM_END) {
                streamEnded_ = true;
                return kMinizipOk;
            }
            // Output may still be pending while the output buffer came back full.
            if (stream.avail_in == 0 && stream.avail_out != 0) break;
        }
        data += piece;
        length -= piece;
    }
    return kMinizipOk;
}

int LZipEntryDecoder::Finish(std::uint32_t expectedCrc) {
    if (encrypted_ && headerFill_ < kZipCryptoHeaderSize) return UNZ_BADZIPFILE;
    // An empty entry may be stored without any compressed data at all.
    const bool noData = method_ == Z_DEFLATED  ? stream_->total_in == 0
                        : method_ == kMethodBzip2 ? bzip2_->stream.total_in_lo32 == 0 && bzip2_->stream.total_in_hi32 == 0
                                                  : false;
    const bool emptyWithoutData = total_ == 0 && noData;
    if (!streamEnded_ && !emptyWithoutData) return UNZ_BADZIPFILE;
    if (total_ != statedSize_ || static_cast<std::uint32_t>(crc_) != expectedCrc) return UNZ_CRCERROR;
    return kMinizipOk;
}

LZipEntryReader::LZipEntryReader(LZipVolumeSet& volumes, std::uint64_t leadingBytes)
    : volumes_(volumes), leadingBytes_(leadingBytes) {}

LZipEntryReader::~LZipEntryReader() = default;

int LZipEntryReader::Read(const LZipDirectoryEntry& entry, const char* password, const LZipDataWriter& write,
                          std::uint64_t limit) {
    std::uint64_t diskStart = 0;
    if (!volumes_.DiskStart(entry.diskNumber, diskStart)) return UNZ_BADZIPFILE;
    const std::uint64_t headerAt = diskStart + leadingBytes_ + entry.localHeaderOffset;
    if (headerAt >= volumes_.Size()) return UNZ_BADZIPFILE;
    // One read takes the local header and, for a small entry, all its data
    // (the local name and extra field are usually those of the directory).
    const std::uint64_t expected =
        kZipLocalHeaderSize + entry.name.size() + entry.extra.size() + entry.compressedSize + 64;
    if (!EnsureBuffer(in_, inSize_, PieceSizeFor(expected, kInputSize), kInputSize)) return kMinizipNoMemory;
    std::size_t window = static_cast<std::size_t>(
        std::min<std::uint64_t>({expected, inSize_, volumes_.Size() - headerAt}));
    if (window < kZipLocalHeaderSize || volumes_.ReadAt(headerAt, in_.get(), window) != window ||
        LZipGet32(in_.get()) != kZipLocalHeaderSignature)
        return UNZ_BADZIPFILE;
    const std::uint64_t dataOffset = kZipLocalHeaderSize + LZipGet16(in_.get() + 26) + LZipGet16(in_.get() + 28);
    const std::uint64_t dataAt = headerAt + dataOffset;
    std::uint64_t left = entry.compressedSize;
    if (dataAt > volumes_.Size() || left > volumes_.Size() - dataAt) return UNZ_BADZIPFILE;
    // The local name and extra field may have pushed the data into the next
    // entry, which would then be read twice.
    if (dataAt > limit || left > limit - dataAt) return kMinizipOverlap;

    int status = decoder_.Begin(entry.Method(), entry.IsEncrypted(), password,
                                LZipCryptoCheckByte(entry.Crc(), entry.DosTime(), entry.Flags()),
                                entry.uncompressedSize);
    if (status != kMinizipOk) return status;
    std::uint64_t at = dataAt;
    if (dataOffset < window) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, window - dataOffset));
        status = piece == left ? decoder_.FeedWhole(in_.get() + dataOffset, piece, write)
                               : decoder_.Feed(in_.get() + dataOffset, piece, write);
        if (status != kMinizipOk) return status;
        at += piece;
        left -= piece;
    }
    while (left > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, inSize_));
        if (volumes_.ReadAt(at, in_.get(), piece) != piece) return UNZ_BADZIPFILE;
        status = decoder_.Feed(in_.get(), piece, write);
        if (status != kMinizipOk) return status;
        at += piece;
        left -= piece;
    }
    return decoder_.Finish(entry.Crc());
}
