/*
 * Lists the entries of a 7z archive straight from the header inside the file, and gives up
 * wherever it meets something it does not handle. Open checks the fixed start of the file, loads
 * the header lying at its end, unpacks it while it is an encoded one, and parses it into an
 * Archive through Bytes, whose failure sticks. Next then walks that Archive one entry per call,
 * moving its cursors over names, times, attributes, folders and substreams in step. The Archive
 * holds pointers into its own header buffer, so that buffer must stay unchanged once parsed. A
 * failed Open leaves no Archive, and Next then gives Unknown.
 */
#include "formats/sevenzip/L7ZipHeaderReader.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/codecs/LCrc32.h"
#include "foundation/memory/LHugePages.h"
#include "foundation/text/LUtf.h"

namespace {

constexpr std::uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// Offsets stored in the archive count from the end of these bytes, so this size is added to them
// before the file is read.
constexpr std::size_t kStartHeaderSize = 32;
// Headers larger than this are left to the tool.
constexpr std::uint64_t kMaxHeaderSize = std::uint64_t(1) << 30;
// Coders and streams a folder may have before the tool is left to read it.
constexpr std::uint64_t kMaxCoders = 64;
// ReadFolder marks streams as bits of a std::uint64_t and Folder keeps their counts in single
// bytes, so a limit above 64 would need wider masks there.
constexpr std::uint64_t kMaxCoderStreams = 64;
constexpr int kMaxHeaderLayers = 4;

// Property ids of the header.
enum : std::uint64_t {
    // A failed reader gives 0 as well, which looks just like this id. A test for kEnd therefore
    // means something only together with Ok().
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kAnti = 0x10,
    kName = 0x11,
    kCTime = 0x12,
    kATime = 0x13,
    kMTime = 0x14,
    kWinAttributes = 0x15,
    kEncodedHeader = 0x17,
    kDummy = 0x19,
};

constexpr std::uint64_t kAesCoder = 0x06F10701;
constexpr std::uint64_t kLzmaCoder = 0x030101;
constexpr std::uint64_t kLzma2Coder = 0x21;

constexpr std::uint32_t kDirectoryAttribute = 0x10;
constexpr std::uint32_t kUnixExtensionAttribute = 0x8000;
// Seconds from 1601-01-01 (the start of the archive's times) to 1970-01-01.
constexpr std::int64_t kSecondsFrom1601 = 11644473600;
constexpr std::uint64_t kTicksPerSecond = 10000000;

// The big buffers of a large archive's header (megabytes of names) lie in
// huge pages: faulting them in page by page costs more than reading them.
template <class T>
using BigVector = std::vector<T, LHugePageAllocator<T>>;
using HeaderBytes = BigVector<std::uint8_t>;

// Puts the value together byte by byte, so p needs no alignment and the host's byte order does not
// matter. Fields in the header lie at odd addresses as often as not.
std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t LittleEndian64(const std::uint8_t* p) {
    return std::uint64_t(LittleEndian32(p)) | std::uint64_t(LittleEndian32(p + 4)) << 32;
}

// Reads header fields from a byte range. A read past the end fails the
// reader for good (every later read fails too) and gives 0.
class Bytes {
public:
    // Borrows the range without copying it. Pointers given out by Here and Take lead into the same
    // memory and last only as long as it does.
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    bool Ok() const { return ok_; }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
    const std::uint8_t* Here() const { return p_; }

    // Moving to the end makes Left() 0, so later reads of at least one byte fail too. Parsers can
    // thus read several fields in a row and check Ok() once afterwards.
    void Fail() {
        ok_ = false;
        p_ = end_;
    }

    std::uint8_t Byte() {
        if (p_ == end_) {
            Fail();
            return 0;
        }
        return *p_++;
    }

    // The header's variable-length number: the leading one bits of the first
    // byte count the bytes that follow, the rest of it is the highest part.
    std::uint64_t Number() {
        const std::uint8_t first = Byte();
        std::uint8_t mask = 0x80;
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                // The bits below the first zero bit are the highest part. For the bytes 0x81 0x02
                // the first pass stores 0x02, the second finds bit 0x40 clear and takes 0x81 &
                // 0x3F = 1, which gives 1 << 8 | 2 = 258.
                const std::uint64_t high = first & (mask - 1u);
                return value | high << (8 * i);
            }
            value |= std::uint64_t(Byte()) << (8 * i);
            mask >>= 1;
        }
        // Reached only when the first byte is 0xFF: the eight bytes after it are then the whole
        // value, lowest byte first.
        return value;
    }

    std::uint32_t UInt32() {
        const std::uint8_t* p = Take(4);
        return p ? LittleEndian32(p) : 0;
    }

    std::uint64_t UInt64() {
        const std::uint8_t* p = Take(8);
        return p ? LittleEndian64(p) : 0;
    }

    // The next count bytes; null (and failed) when there are fewer.
    const std::uint8_t* Take(std::uint64_t count) {
        // Compared with what is left rather than added to the pointer first, since count may be
        // any 64-bit number from the file and the sum could run past the range.
        if (count > Left()) {
            Fail();
            return nullptr;
        }
        const std::uint8_t* start = p_;
        p_ += count;
        return start;
    }

    // A count that must not exceed what is left (each counted thing takes at
    // least one byte): fails otherwise.
    std::uint64_t Count() {
        const std::uint64_t count = Number();
        // Keeps a made-up count from driving a huge allocation: vectors sized by a count read here
        // can have no more elements than the header has bytes left.
        if (count > Left()) Fail();
        return ok_ ? count : 0;
    }

    // count bits, highest bit of each byte first.
    std::vector<bool> Bits(std::uint64_t count) {
        std::vector<bool> bits;
        // Rounded up to whole bytes: 10 flags take 2 bytes, flag 0 being bit 0x80 of the first and
        // flag 9 bit 0x40 of the second. On failure the result is empty, so callers must check
        // Ok() or the size before indexing.
        const std::uint8_t* p = Take((count + 7) / 8);
        if (p == nullptr) return bits;
        bits.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) bits[i] = (p[i / 8] & (0x80 >> (i % 8))) != 0;
        return bits;
    }

    // The defined-flags of count values: all defined, or a bit each.
    std::vector<bool> Defined(std::uint64_t count) {
        if (Byte() != 0) return std::vector<bool>(count, true);
        return Bits(count);
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

std::uint64_t CountTrue(const std::vector<bool>& bits) {
    std::uint64_t count = 0;
    for (bool bit : bits) count += bit ? 1 : 0;
    return count;
}

struct Coder {
    std::uint64_t id = 0;
    // Points into the header bytes the coder was read from and is not owned, so those bytes must
    // outlive its use in Unpack.
    const std::uint8_t* properties = nullptr;
    std::size_t propertiesSize = 0;
};

struct Folder {
    std::uint64_t unpackSize = 0;  // of its main output stream
    std::uint64_t packSize = 0;    // all its packed streams
    // The default of 1 stands when the archive gives no counts: each folder then holds the data of
    // exactly one entry.
    std::uint64_t substreams = 1;  // entries whose data it holds
    // Index into StreamsInfo::packSizes. A folder's packed streams lie there side by side,
    // packStreams of them.
    std::uint32_t firstPackStream = 0;
    std::uint32_t firstCoder = 0;  // in StreamsInfo::coders, when kept
    std::uint8_t packStreams = 0;
    std::uint8_t outStreams = 0;
    // The one output stream no other coder takes as input. Its size is the size of the folder's
    // unpacked data.
    std::uint8_t mainOut = 0;
    std::uint8_t coderCount = 0;
    bool encrypted = false;
    bool crcDefined = false;
    std::uint32_t crc = 0;
};

struct StreamsInfo {
    std::uint64_t packPosition = 0;
    std::vector<std::uint64_t> packSizes;
    std::vector<Folder> folders;
    std::vector<Coder> coders;                 // kept for an encoded header only
    std::vector<std::uint64_t> substreamSizes;  // the sizes of the folders' entries, folder by folder
    // The CRC of each of those entries' data, where the archive stores one.
    std::vector<std::uint32_t> substreamCrcs;
    std::vector<bool> substreamCrcDefined;
};

// The CRCs the folders themselves give: a folder that holds one entry's data
// checks that entry. False when the folders count other entries than the
// sizes read.
bool TakeFolderCrcs(StreamsInfo& info) {
    // Checked before the loops below, so they run no longer than the list of sizes that was really
    // read, whatever counts the folders claim.
    std::uint64_t total = 0;
    for (const Folder& folder : info.folders) total += folder.substreams;
    if (total != info.substreamSizes.size()) return false;
    info.substreamCrcs.clear();
    info.substreamCrcDefined.clear();
    info.substreamCrcs.reserve(info.substreamSizes.size());
    info.substreamCrcDefined.reserve(info.substreamSizes.size());
    for (const Folder& folder : info.folders) {
        for (std::uint64_t s = 0; s < folder.substreams; ++s) {
            // The CRC of a folder covers all its unpacked data. It equals an entry's CRC only when
            // that entry is alone in the folder; with several entries it says nothing about any
            // single one.
            const bool defined = folder.substreams == 1 && folder.crcDefined;
            info.substreamCrcs.push_back(defined ? folder.crc : 0);
            info.substreamCrcDefined.push_back(defined);
        }
    }
    return true;
}

bool ReadPackInfo(Bytes& in, StreamsInfo& info) {
    info.packPosition = in.Number();
    const std::uint64_t count = in.Count();
    std::uint64_t type = in.Number();
    // The sizes are required here, since ReadUnpackInfo adds them up for each folder and Open
    // checks with them where the packed data ends.
    if (type == kSize) {
        info.packSizes.resize(count);
        for (std::uint64_t& size : info.packSizes) size = in.Number();
        type = in.Number();
    } else {
        return false;
    }
    if (type == kCrc) {
        const std::uint64_t defined = CountTrue(in.Defined(count));
        // The CRCs of the packed streams are stepped over and not compared with anything; taking
        // them only moves the reader on to the next id.
        in.Take(defined * 4);
        type = in.Number();
    }
    return in.Ok() && type == kEnd;
}

bool ReadFolder(Bytes& in, StreamsInfo& info, bool keepCoders, Folder& folder) {
    const std::uint64_t coders = in.Number();
    if (coders == 0 || coders > kMaxCoders) return false;
    std::uint64_t inStreams = 0, outStreams = 0;
    // Taken before this folder's coders are added, so it is the index of the first of them. It has
    // meaning only with keepCoders, as the list stays empty otherwise.
    folder.firstCoder = static_cast<std::uint32_t>(info.coders.size());
    folder.coderCount = static_cast<std::uint8_t>(coders);
    for (std::uint64_t c = 0; c < coders; ++c) {
        const std::uint8_t flags = in.Byte();
        // 0x80: alternative methods; 0x40: reserved.
        if ((flags & 0xC0) != 0) return false;
        const std::size_t idSize = flags & 0x0F;
        if (idSize > 8) return false;
        Coder coder;
        // The id is stored highest byte first: 03 01 01 becomes 0x030101, which is kLzmaCoder.
        for (std::size_t i = 0; i < idSize; ++i) coder.id = coder.id << 8 | in.Byte();
        std::uint64_t coderIn = 1, coderOut = 1;
        // Without this flag a coder has one input and one output. The limits on each number also
        // keep the sums below far from overflowing, as there are at most kMaxCoders coders.
        if ((flags & 0x10) != 0) {
            coderIn = in.Number();
            coderOut = in.Number();
            if (coderIn == 0 || coderOut == 0 || coderIn > kMaxCoderStreams || coderOut > kMaxCoderStreams) {
                return false;
            }
        }
        if ((flags & 0x20) != 0) {
            coder.propertiesSize = static_cast<std::size_t>(in.Count());
            coder.properties = in.Take(coder.propertiesSize);
        }
        if (coder.id == kAesCoder) folder.encrypted = true;
        inStreams += coderIn;
        outStreams += coderOut;
        if (keepCoders) info.coders.push_back(coder);
    }
    if (!in.Ok() || inStreams > kMaxCoderStreams || outStreams > kMaxCoderStreams || outStreams > inStreams) {
        return false;
    }
    // Each coder has at least one output, so this cannot go below zero. Every output but one feeds
    // an input of another coder; the one left over is the folder's result.
    const std::uint64_t bindPairs = outStreams - 1;
    std::uint64_t boundIn = 0, boundOut = 0;  // bit i: stream i is bound
    for (std::uint64_t b = 0; b < bindPairs; ++b) {
        const std::uint64_t inIndex = in.Number();
        const std::uint64_t outIndex = in.Number();
        if (inIndex >= inStreams || outIndex >= outStreams) return false;
        // No stream may be bound twice. That is what makes the counts below exact: exactly one
        // output stays free, and inStreams - bindPairs inputs are left to be fed from packed data.
        if ((boundIn >> inIndex & 1) != 0 || (boundOut >> outIndex & 1) != 0) return false;
        boundIn |= std::uint64_t(1) << inIndex;
        boundOut |= std::uint64_t(1) << outIndex;
    }
    const std::uint64_t packed = inStreams - bindPairs;
    // With a single packed stream the archive stores no index, because only one input is free.
    // With more, each index must name a different free input; they are checked but not kept.
    if (packed > 1) {
        std::uint64_t seen = 0;
        for (std::uint64_t p = 0; p < packed; ++p) {
            const std::uint64_t index = in.Number();
            if (index >= inStreams || (boundIn >> index & 1) != 0 || (seen >> index & 1) != 0) return false;
            seen |= std::uint64_t(1) << index;
        }
    }
    folder.packStreams = static_cast<std::uint8_t>(packed);
    folder.outStreams = static_cast<std::uint8_t>(outStreams);
    for (std::uint64_t o = 0; o < outStreams; ++o) {
        // Two simple coders with input 0 bound to output 1 leave only output 0 free, so mainOut
        // becomes 0 and one packed stream remains.
        if ((boundOut >> o & 1) == 0) folder.mainOut = static_cast<std::uint8_t>(o);
    }
    return in.Ok();
}

bool ReadUnpackInfo(Bytes& in, StreamsInfo& info, bool keepCoders) {
    if (in.Number() != kFolder) return false;
    const std::uint64_t count = in.Count();
    if (in.Byte() != 0) return false;  // folders kept in another stream
    info.folders.resize(count);
    std::uint64_t packStream = 0;
    for (Folder& folder : info.folders) {
        if (!ReadFolder(in, info, keepCoders, folder)) return false;
        // Packed streams belong to the folders in order. If the first folder uses 1 and the second
        // 4, they start at 0 and 1, and the next one starts at 5. The check below must come before
        // packSizes is indexed.
        folder.firstPackStream = static_cast<std::uint32_t>(packStream);
        packStream += folder.packStreams;
        if (packStream > info.packSizes.size()) return false;
        for (std::uint32_t p = 0; p < folder.packStreams; ++p) {
            const std::uint64_t size = info.packSizes[folder.firstPackStream + p];
            if (size > UINT64_MAX - folder.packSize) return false;
            folder.packSize += size;
        }
    }
    if (in.Number() != kCodersUnpackSize) return false;
    for (Folder& folder : info.folders) {
        // A size is stored for each output stream of each folder. All must be read to stay in
        // step, though only the main one is kept.
        for (std::uint8_t o = 0; o < folder.outStreams; ++o) {
            const std::uint64_t size = in.Number();
            if (o == folder.mainOut) folder.unpackSize = size;
        }
    }
    std::uint64_t type = in.Number();
    if (type == kCrc) {
        const std::vector<bool> defined = in.Defined(count);
        // The test of Ok() guards defined[f] too: when the flags could not be read, the vector is
        // empty.
        for (std::uint64_t f = 0; f < count && in.Ok(); ++f) {
            info.folders[f].crcDefined = defined[f];
            if (defined[f]) info.folders[f].crc = in.UInt32();
        }
        type = in.Number();
    }
    return in.Ok() && type == kEnd;
}

bool ReadSubStreamsInfo(Bytes& in, StreamsInfo& info) {
    std::uint64_t type = in.Number();
    std::uint64_t total = 0;
    if (type == kNumUnpackStream) {
        for (Folder& folder : info.folders) {
            folder.substreams = in.Number();
            // Both limits keep the running total from wrapping round, so the sums made later from
            // the same counts are right as well.
            if (folder.substreams > (std::uint64_t(1) << 32) || total > UINT64_MAX - folder.substreams) return false;
            total += folder.substreams;
        }
        type = in.Number();
    } else {
        total = info.folders.size();
    }
    if (!in.Ok()) return false;
    // Only a hint, held down by what the header can really contain: each stored size takes at
    // least one byte, and each folder adds one size that is not stored.
    info.substreamSizes.reserve(std::min<std::uint64_t>(total, in.Left() + info.folders.size()));
    for (const Folder& folder : info.folders) {
        if (folder.substreams == 0) continue;
        std::uint64_t sum = 0;
        if (type == kSize) {
            // The last size of a folder is never stored, as it is what remains. A folder of 100
            // bytes with three entries stores, say, 30 and 50, and the third entry gets 100 - 30 -
            // 50 = 20. The check against the remainder keeps that subtraction from wrapping.
            for (std::uint64_t s = 1; s < folder.substreams && in.Ok(); ++s) {
                const std::uint64_t size = in.Number();
                if (size > folder.unpackSize - sum) return false;
                sum += size;
                info.substreamSizes.push_back(size);
            }
        } else if (folder.substreams > 1) {
            // Without stored sizes there is no telling where one entry ends and the next begins,
            // so only folders with a single entry can do without them.
            return false;
        }
        info.substreamSizes.push_back(folder.unpackSize - sum);
    }
    if (type == kSize) type = in.Number();
    // Must follow the reading of the sizes, since it makes one CRC slot for each. The CRCs read
    // below then fill the slots by index.
    if (!in.Ok() || !TakeFolderCrcs(info)) return false;
    while (in.Ok() && type != kEnd) {
        if (type != kCrc) return false;
        std::uint64_t unknown = 0;
        for (const Folder& folder : info.folders) {
            // The archive leaves out CRCs that the folders already gave, so the flags that follow
            // count only the other entries. This test must match the one in the loop below, or
            // digest and substream drift apart.
            if (!(folder.substreams == 1 && folder.crcDefined)) unknown += folder.substreams;
        }
        const std::vector<bool> defined = in.Defined(unknown);
        // Catches flags that could not be read, in which case the vector is empty, before it is
        // indexed.
        if (defined.size() != unknown) return false;
        std::size_t digest = 0, substream = 0;
        for (const Folder& folder : info.folders) {
            if (folder.substreams == 1 && folder.crcDefined) {
                ++substream;
                continue;
            }
            for (std::uint64_t s = 0; s < folder.substreams; ++s, ++substream) {
                const bool known = defined[digest++];
                info.substreamCrcDefined[substream] = known;
                info.substreamCrcs[substream] = known ? in.UInt32() : 0;
            }
        }
        type = in.Number();
    }
    return in.Ok();
}

bool ReadStreamsInfo(Bytes& in, StreamsInfo& info, bool keepCoders) {
    // The sections may each be missing but come in this order only. Whatever follows them must be
    // the end mark, so an id out of place fails the last check.
    std::uint64_t type = in.Number();
    if (type == kPackInfo) {
        if (!ReadPackInfo(in, info)) return false;
        type = in.Number();
    }
    if (type == kUnpackInfo) {
        if (!ReadUnpackInfo(in, info, keepCoders)) return false;
        type = in.Number();
    }
    bool substreamsRead = false;
    if (type == kSubStreamsInfo) {
        if (!ReadSubStreamsInfo(in, info)) return false;
        substreamsRead = true;
        type = in.Number();
    }
    if (!substreamsRead) {
        for (const Folder& folder : info.folders) info.substreamSizes.push_back(folder.unpackSize);
        if (!TakeFolderCrcs(info)) return false;
    }
    return in.Ok() && type == kEnd;
}

// Reads exactly size bytes at offset.
bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = pread(fd, data, size, static_cast<off_t>(offset));
        // A read may give fewer bytes than asked, so the loop goes on from where it stopped. An
        // end of file before size bytes fails just as an error does, and data is then only partly
        // filled.
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Unpacks an LZMA or LZMA2 stream of known size through liblzma's raw decoder.
bool Unpack(const Coder& coder, const std::uint8_t* packed, std::size_t packedSize, HeaderBytes& out) {
    lzma_filter filters[2] = {};
    if (coder.id == kLzmaCoder) {
        filters[0].id = LZMA_FILTER_LZMA1;
    } else if (coder.id == kLzma2Coder) {
        filters[0].id = LZMA_FILTER_LZMA2;
    } else {
        return false;
    }
    if (lzma_properties_decode(&filters[0], nullptr, coder.properties, coder.propertiesSize) != LZMA_OK) return false;
    filters[1].id = LZMA_VLI_UNKNOWN;
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    // liblzma allocates the options with malloc when given no allocator, and the decoder no longer
    // needs them once set up. Freeing them before the result is checked covers both outcomes.
    std::free(filters[0].options);
    if (started != LZMA_OK) return false;
    stream.next_in = packed;
    stream.avail_in = packedSize;
    stream.next_out = out.data();
    stream.avail_out = out.size();
    // Ends when the output is full, because a raw LZMA stream need not carry an end mark. Packed
    // data that is cut short or damaged ends it through another return code with room left over,
    // which counts as failure.
    while (stream.avail_out > 0) {
        const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
        if (ret == LZMA_STREAM_END) break;
        if (ret != LZMA_OK) break;
    }
    const bool whole = stream.avail_out == 0;
    lzma_end(&stream);
    return whole;
}

// Name units the tool would print otherwise than as their UTF-8 (or that a
// listing row cannot carry): control characters, back slashes, unpaired
// surrogates.
bool NameShowsAsStored(std::u16string_view name) {
    if (name.empty() || name.front() == u'/' || name.back() == u'/') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (unit < 0x20 || unit == 0x7F || unit == u'\\') return false;
        // Reading name[i + 1] stays in range, since a name ending in a slash was refused above.
        if (unit == u'/' && name[i + 1] == u'/') return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate must be followed at once by a low one, and the pair is stepped over
            // together. The branch below therefore meets a low surrogate only when it stands
            // alone.
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

struct L7ZipHeaderReader::Archive {
    HeaderBytes header;  // the (unpacked) header the fields below point into
    StreamsInfo streams;
    std::uint64_t fileCount = 0;
    std::vector<bool> emptyStream, emptyFile;
    // The names, modification times (in 100 ns since 1601) and attributes
    // are read where they lie in the header, entry by entry.
    const std::uint8_t* names = nullptr;
    // Values are stored only for entries whose flag is set. With time flags 1, 0, 1 the third
    // entry's time is the second value, which is why timesSeen and attributesSeen count apart from
    // the entry index.
    std::vector<bool> timeDefined, attributesDefined;
    const std::uint8_t* times = nullptr;
    const std::uint8_t* attributes = nullptr;
    bool encrypted = false;
    bool solid = false;

    // Walking the entries.
    std::uint64_t next = 0;
    // Index of the folder to enter next, so the one being read is folder - 1. leftInFolder counts
    // its entries still to come.
    std::size_t folder = 0;
    std::uint64_t leftInFolder = 0;
    std::size_t substream = 0;
    std::uint64_t emptySeen = 0;  // entries without a stream so far
    const std::uint8_t* nextName = nullptr;
    std::uint64_t timesSeen = 0, attributesSeen = 0;
    std::u16string name;

    bool ReadFilesInfo(Bytes& in);
    bool ReadHeader(Bytes& in);
    bool Shown(std::uint64_t ticks, std::time_t& shown) const;
};

bool L7ZipHeaderReader::Archive::ReadFilesInfo(Bytes& in) {
    // Each entry takes at least one byte of header, as its name ends with a 0 unit, so the limit
    // in Count() refuses no archive that could be read.
    fileCount = in.Count();
    if (!in.Ok()) return false;
    std::uint64_t emptyStreams = 0;
    bool seen[32] = {};
    for (;;) {
        const std::uint64_t type = in.Number();
        if (!in.Ok()) return false;
        if (type == kEnd) break;
        const std::uint64_t size = in.Number();
        const std::uint8_t* data = in.Take(size);
        // The range of type is tested before seen is indexed by it. A repeated property is refused
        // because it would replace flags or pointers that others were checked against; only
        // padding may come more than once.
        if (data == nullptr || type >= 32 || (seen[type] && type != kDummy)) return false;
        seen[type] = true;
        // Each property gets a reader of its own, limited to its stated size, so a wrong one
        // cannot run into the next.
        Bytes property(data, static_cast<std::size_t>(size));
        switch (type) {
            case kEmptyStream:
                emptyStream = property.Bits(fileCount);
                emptyStreams = CountTrue(emptyStream);
                break;
            case kEmptyFile:
                // These flags are stored only for entries without a stream, so their number is
                // known only after kEmptyStream was read.
                if (!seen[kEmptyStream]) return false;
                emptyFile = property.Bits(emptyStreams);
                break;
            case kAnti:
                // Anti items undo entries of an older archive: the tool's business.
                if (!seen[kEmptyStream] || CountTrue(property.Bits(emptyStreams)) != 0) return false;
                break;
            case kName: {
                if (property.Byte() != 0) return false;  // names kept in another stream
                // One name ended by a 0 unit for each entry, and nothing after.
                names = property.Here();
                const std::size_t units = property.Left() / 2;
                if (property.Left() % 2 != 0) return false;
                std::uint64_t ends = 0;
                // Next runs through the names without a bound, so this count is what keeps it
                // inside the header. The names a and b are the units a, 0, b, 0: two ends for two
                // entries, and a 0 unit last.
                for (std::size_t u = 0; u < units; ++u) ends += (names[2 * u] | names[2 * u + 1]) == 0 ? 1 : 0;
                if (ends != fileCount || (units > 0 && (names[2 * units - 2] | names[2 * units - 1]) != 0)) {
                    return false;
                }
                break;
            }
            case kMTime:
            case kCTime:
            case kATime: {
                std::vector<bool> defined = property.Defined(fileCount);
                if (property.Byte() != 0) return false;  // times kept in another stream
                const std::uint64_t count = CountTrue(defined);
                const std::uint8_t* values = property.Take(count * 8);
                if (values == nullptr || property.Left() != 0) return false;
                // Creation and access times are checked for their layout and then dropped; only
                // the modification time is kept.
                if (type != kMTime) break;
                timeDefined = std::move(defined);
                times = values;
                break;
            }
            case kWinAttributes: {
                attributesDefined = property.Defined(fileCount);
                if (property.Byte() != 0) return false;
                const std::uint64_t count = CountTrue(attributesDefined);
                attributes = property.Take(count * 4);
                if (attributes == nullptr || property.Left() != 0) return false;
                break;
            }
            case kDummy:
                break;
            default:
                return false;  // comments, start positions, whatever comes later
        }
        // The cases above may run on after a read failed, for instance on an empty property whose
        // first byte reads as 0. The failure is caught here, before the next property is read.
        if (!property.Ok()) return false;
    }
    if (fileCount > 0 && !seen[kName]) return false;
    if (!seen[kEmptyStream]) emptyStream.assign(fileCount, false);
    // Without these flags, every entry that has no stream counts as a folder.
    if (!seen[kEmptyFile]) emptyFile.assign(emptyStreams, false);
    if (!seen[kMTime]) timeDefined.assign(fileCount, false);
    if (!seen[kWinAttributes]) attributesDefined.assign(fileCount, false);
    nextName = names;
    // Every entry with data has its stream, and every stream its entry.
    return fileCount - emptyStreams == streams.substreamSizes.size();
}

bool L7ZipHeaderReader::Archive::ReadHeader(Bytes& in) {
    std::uint64_t type = in.Number();
    // Both are legal parts of a header, but this reader does not read them, so it refuses rather
    // than skip them.
    if (type == kArchiveProperties || type == kAdditionalStreamsInfo) return false;
    if (type == kMainStreamsInfo) {
        if (!ReadStreamsInfo(in, streams, false)) return false;
        type = in.Number();
    }
    if (type == kFilesInfo) {
        if (!ReadFilesInfo(in)) return false;
        type = in.Number();
    } else if (!streams.substreamSizes.empty()) {
        return false;
    }
    return in.Ok() && type == kEnd;
}

bool L7ZipHasSignature(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint8_t start[sizeof kSignature];
    const bool found = ReadAt(fd, 0, start, sizeof start) && std::memcmp(start, kSignature, sizeof start) == 0;
    close(fd);
    return found;
}

// Both are defined here, where Archive is a complete type, as deleting the one archive_ holds
// requires.
L7ZipHeaderReader::L7ZipHeaderReader() = default;
L7ZipHeaderReader::~L7ZipHeaderReader() = default;

bool L7ZipHeaderReader::Open(const char* path) {
    // Dropped first, so after a failed Open the reader is empty instead of still showing the
    // archive opened before.
    archive_.reset();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);

    std::uint8_t start[kStartHeaderSize];
    if (fileSize < kStartHeaderSize || !ReadAt(fd, 0, start, sizeof start)) return false;
    if (std::memcmp(start, kSignature, sizeof kSignature) != 0 || start[6] != 0 || start[7] > 4) return false;
    if (LCrc32(0, start + 12, 20) != LittleEndian32(start + 8)) return false;
    const std::uint64_t nextOffset = LittleEndian64(start + 12);
    const std::uint64_t nextSize = LittleEndian64(start + 20);
    const std::uint32_t nextCrc = LittleEndian32(start + 28);
    // The header ends the file: data after it, or a header beyond it (the
    // first of split parts), is the tool's to judge.
    const std::uint64_t dataSize = fileSize - kStartHeaderSize;
    // The order of the tests keeps the arithmetic from wrapping. In a file of 1000 bytes dataSize
    // is 968; an offset of 900 passes only with a size of exactly 68.
    if (nextOffset > dataSize || nextSize > dataSize - nextOffset || nextOffset + nextSize != dataSize) return false;
    if (nextSize > kMaxHeaderSize) return false;

    auto archive = std::make_unique<Archive>();
    archive->header.resize(static_cast<std::size_t>(nextSize));
    if (!ReadAt(fd, kStartHeaderSize + nextOffset, archive->header.data(), archive->header.size())) return false;
    if (LCrc32(0, archive->header.data(), archive->header.size()) != nextCrc) return false;

    // A header of no bytes is an archive without entries: Open succeeds, EntryCount gives 0 and
    // Next ends at once.
    if (nextSize > 0) {
        for (int layer = 0;; ++layer) {
            Bytes in(archive->header.data(), archive->header.size());
            const std::uint64_t type = in.Number();
            if (type == kHeader) {
                if (!archive->ReadHeader(in)) return false;
                break;
            }
            // An encoded header: one folder of one LZMA or LZMA2 coder with
            // one packed stream, lying between the data and the next header.
            if (type != kEncodedHeader || layer == kMaxHeaderLayers) return false;
            StreamsInfo packed;
            // The coders are kept here because Unpack needs their properties. A header packed by a
            // chain of coders, such as compression followed by encryption, has more than one and
            // is refused.
            if (!ReadStreamsInfo(in, packed, true) || packed.folders.size() != 1 || packed.coders.size() != 1) {
                return false;
            }
            const Folder& folder = packed.folders[0];
            if (folder.packStreams != 1 || folder.outStreams != 1 || folder.substreams != 1) return false;
            const std::uint64_t packSize = packed.packSizes[folder.firstPackStream];
            std::uint64_t packOffset = packed.packPosition;
            for (std::uint32_t p = 0; p < folder.firstPackStream; ++p) packOffset += packed.packSizes[p];
            if (packOffset > nextOffset || packSize > nextOffset - packOffset) return false;
            // Bounds the memory a small stream can ask for before anything is unpacked: 100 packed
            // bytes may claim at most 1124 whole KiB. The fixed 1024 leaves room for small headers
            // that pack very well.
            if (folder.unpackSize > kMaxHeaderSize || folder.unpackSize / 1024 > packSize + 1024) return false;
            HeaderBytes packedData(static_cast<std::size_t>(packSize));
            if (!ReadAt(fd, kStartHeaderSize + packOffset, packedData.data(), packedData.size())) return false;
            HeaderBytes unpacked(static_cast<std::size_t>(folder.unpackSize));
            if (!Unpack(packed.coders[0], packedData.data(), packedData.size(), unpacked)) return false;
            if (folder.crcDefined && LCrc32(0, unpacked.data(), unpacked.size()) != folder.crc) return false;
            // This frees the bytes that in and the coder's properties point into, so it must come
            // after Unpack. The next pass makes a new reader over the new bytes.
            archive->header = std::move(unpacked);
        }
    }

    // The packed data lies before the header.
    const StreamsInfo& streams = archive->streams;
    std::uint64_t packEnd = streams.packPosition;
    for (std::uint64_t size : streams.packSizes) {
        // The sizes come from the file, so the sum is tested before each addition; a wrapped total
        // could slip through the check against nextOffset.
        if (size > UINT64_MAX - packEnd) return false;
        packEnd += size;
    }
    if (packEnd > nextOffset) return false;
    for (const Folder& folder : streams.folders) {
        if (folder.encrypted) archive->encrypted = true;
        // Several entries in one folder share one packed stream of data, which is what makes the
        // archive solid.
        if (folder.substreams > 1) archive->solid = true;
    }
    archive_ = std::move(archive);
    return true;
}

bool L7ZipHeaderReader::Encrypted() const { return archive_ && archive_->encrypted; }
bool L7ZipHeaderReader::Solid() const { return archive_ && archive_->solid; }
std::size_t L7ZipHeaderReader::EntryCount() const { return archive_ ? archive_->fileCount : 0; }

// The stored moment (UTC, 100 ns since 1601) in whole seconds since 1970,
// as the listing gives times; false for a time before 1601 or after 9999,
// which the tool does not show either.
bool L7ZipHeaderReader::Archive::Shown(std::uint64_t ticks, std::time_t& shown) const {
    if (ticks == 0) return false;
    // Dividing while the number is still unsigned rounds down for times before 1970 too.
    // 116444736000000000 ticks are 11644473600 seconds, which gives 0, the start of 1970.
    const std::time_t seconds = static_cast<std::time_t>(ticks / kTicksPerSecond) - kSecondsFrom1601;
    struct tm fields {};
    if (gmtime_r(&seconds, &fields) == nullptr) return false;
    const int year = fields.tm_year + 1900;
    if (year < 1601 || year > 9999) return false;
    shown = seconds;
    return true;
}

L7ZipHeaderReader::Step L7ZipHeaderReader::Next(L7ZipEntry& entry, L7ZipEntryDetails* details) {
    // Entries come in the order of the header, each once. After Unknown some cursors have moved
    // and others have not, so the walk cannot go on with the next entry; it starts afresh only
    // with a new Open.
    if (!archive_) return Step::Unknown;
    Archive& a = *archive_;
    if (a.next == a.fileCount) return Step::End;
    const std::uint64_t index = a.next++;

    // Every name ends with a 0 unit (checked when the header was read).
    a.name.clear();
    for (const std::uint8_t* unit = a.nextName;; unit += 2) {
        const char16_t c = static_cast<char16_t>(unit[0] | unit[1] << 8);
        if (c == 0) {
            a.nextName = unit + 2;
            break;
        }
        a.name.push_back(c);
    }
    if (!NameShowsAsStored(a.name)) return Step::Unknown;
    entry.path = Utf16ToUtf8String(a.name);

    const bool noStream = a.emptyStream[index];
    bool isFolder = false;
    if (noStream) {
        // Indexed by the number of entries without a stream so far, not by the entry. With stream
        // flags 0, 1, 1 and file flags 0, 1, the second entry is a folder and the third an empty
        // file.
        isFolder = !a.emptyFile[a.emptySeen++];
    }
    // The listing marks a folder by its attributes: they must agree with
    // its kind.
    const bool hasAttributes = a.attributesDefined[index];
    // The counter moves on only for entries that have a value, which keeps it at the right place
    // among the packed values.
    const std::uint32_t attributes = hasAttributes ? LittleEndian32(a.attributes + 4 * a.attributesSeen++) : 0;
    if (isFolder && !hasAttributes) return Step::Unknown;
    if (((attributes & kDirectoryAttribute) != 0) != isFolder) return Step::Unknown;
    if ((attributes & kUnixExtensionAttribute) != 0) {
        // The upper 16 bits then hold a Unix mode. For 0x41ED8010 it is 0x41ED, a folder with
        // permissions 0755, and the directory bit 0x10 agrees. A mode without type bits says
        // nothing and passes.
        const std::uint32_t mode = attributes >> 16;
        if ((mode & S_IFMT) != 0 && S_ISDIR(mode) != isFolder) return Step::Unknown;
    }
    entry.isFolder = isFolder;
    if (details != nullptr) {
        *details = L7ZipEntryDetails();
        details->hasAttributes = hasAttributes;
        details->attributes = attributes;
        details->hasData = !noStream;
    }
    entry.attributes.clear();
    entry.hasSize = true;
    entry.size = 0;
    entry.packedSize = 0;
    entry.hasPackedSize = true;
    if (!noStream) {
        // A loop rather than a single step, because a folder may hold no entries at all and must
        // be passed over.
        while (a.leftInFolder == 0 && a.folder < a.streams.folders.size()) {
            a.leftInFolder = a.streams.folders[a.folder++].substreams;
        }
        if (a.leftInFolder == 0 || a.substream >= a.streams.substreamSizes.size()) return Step::Unknown;
        const Folder& folder = a.streams.folders[a.folder - 1];
        // Must be worked out before the count goes down. The folder's packed size cannot be
        // divided among its entries, so the first one carries it all: of three entries packed into
        // 900 bytes, the first shows 900 and the others show none.
        const bool first = a.leftInFolder == folder.substreams;
        --a.leftInFolder;
        // Read before substream moves on below, so that CRC and size belong to the same entry.
        if (details != nullptr && a.substream < a.streams.substreamCrcDefined.size()) {
            details->hasCrc = a.streams.substreamCrcDefined[a.substream];
            details->crc = a.streams.substreamCrcs[a.substream];
        }
        entry.size = a.streams.substreamSizes[a.substream++];
        entry.hasPackedSize = first;
        entry.packedSize = first ? folder.packSize : 0;
    }
    // Stays 0 for an entry without a stored time; details tells this apart from a real time of 0
    // through hasTime.
    entry.modified = 0;
    if (a.timeDefined[index]) {
        const std::uint64_t ticks = LittleEndian64(a.times + 8 * a.timesSeen++);
        if (!a.Shown(ticks, entry.modified)) return Step::Unknown;
        if (details != nullptr) {
            details->hasTime = true;
            details->seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601;
            // What is left below a second, in units of 100 ns: a remainder of 5000000 ticks gives
            // 500000000 ns. It is never negative, as seconds was rounded down.
            details->nanoseconds = static_cast<long>(ticks % kTicksPerSecond) * 100;
        }
    }
    return Step::Entry;
}
