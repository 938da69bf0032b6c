/*
 * Gives a tar archive as one stream of plain bytes, whether it is stored as it is or compressed
 * with gzip, xz or bzip2. LOpenTarSource opens the file and picks the source for its compression;
 * the decompressing ones are wrapped in a ReadAheadSource, which runs them on a thread of its own.
 * Read answers the count, 0 at the end and -1 with errorText_ set. The base class skips by reading
 * and declines to copy, while FileSource seeks and copies straight from the file.
 */
#include "formats/tar/LTarSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bzlib.h>
#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/gzip/LGZipStream.h"
#include "foundation/files/LFileRange.h"
#include "foundation/memory/LHugePages.h"

namespace {

constexpr std::size_t kInputChunk = 256 * 1024;
constexpr const char* kTruncatedText = kGZipTruncatedText;

std::string WithReason(const char* text, const char* reason) {
    std::string joined = text;
    joined += " (";
    joined += reason;
    joined += ").";
    return joined;
}

// Reads from the descriptor, retrying interrupted calls: count, 0 at the end, -1 with errno.
long ReadSome(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

// Reads the rest of a decompressed stream (after the archive's end: the zero
// blocks that pad it, as a rule) to check it.
bool ReadToEnd(LTarSource& source) {
    char scratch[64 * 1024];
    long got = 0;
    while ((got = source.Read(scratch, sizeof scratch)) > 0) {
    }
    // A fault found here lies behind the tar's own end; the source's Read has already set the text
    // for it.
    return got == 0;
}

// The decompressors' big tables (the xz dictionary, bzip2's block of up to
// 3.6 MB) are written all over for any archive of size: from the heap that is
// a page fault every 4 KiB (on virtual machines dearer than decoding the
// data), from huge-page areas one every 2 MiB. Each allocation carries its
// size and kind ahead of it, since the libraries free without a size.
struct alignas(16) DecoderMemoryHead {
    // The whole allocation, head included, as the unmapping needs it.
    std::size_t size;
    bool huge;
};
// Smaller requests come from the heap, where a whole huge page would be wasted on them.
constexpr std::size_t kHugeDecoderMemory = 1u << 20;

void* DecoderAllocate(std::size_t count, std::size_t size) {
    // Divides instead of multiplying, so that count * size plus the head cannot wrap to a small
    // number and give the library too little memory.
    if (size != 0 && count > (SIZE_MAX - sizeof(DecoderMemoryHead)) / size) return nullptr;
    const std::size_t whole = count * size + sizeof(DecoderMemoryHead);
    DecoderMemoryHead* head = nullptr;
    bool huge = false;
    if (whole >= kHugeDecoderMemory) {
        head = static_cast<DecoderMemoryHead*>(LMapHugePageArea(whole));
        huge = head != nullptr;
    }
    // Also the way out when no huge-page area could be had; head->huge notes which of the two it
    // was.
    if (head == nullptr) head = static_cast<DecoderMemoryHead*>(std::malloc(whole));
    if (head == nullptr) return nullptr;
    head->size = whole;
    head->huge = huge;
    // The library gets the memory behind the head. The head is aligned to 16 bytes and its size is
    // a multiple of that, so the memory keeps this alignment.
    return head + 1;
}

void DecoderFree(void* memory) {
    if (memory == nullptr) return;
    // Steps back to the head that DecoderAllocate wrote, so this must get pointers from there and
    // no others.
    DecoderMemoryHead* head = static_cast<DecoderMemoryHead*>(memory) - 1;
    if (head->huge) {
        LUnmapHugePageArea(head, head->size);
    } else {
        std::free(head);
    }
}

void* LzmaAllocate(void*, std::size_t count, std::size_t size) { return DecoderAllocate(count, size); }
void LzmaFree(void*, void* memory) { DecoderFree(memory); }
// A stream keeps a pointer to this table until lzma_end, which is why it is a constant of the file
// and not a local.
const lzma_allocator kLzmaAllocator = {LzmaAllocate, LzmaFree, nullptr};

void* Bzip2Allocate(void*, int count, int size) {
    // A negative count would become a huge one in the cast to size_t.
    if (count < 0 || size < 0) return nullptr;
    return DecoderAllocate(static_cast<std::size_t>(count), static_cast<std::size_t>(size));
}
void Bzip2Free(void*, void* memory) { DecoderFree(memory); }

// Owns the descriptor and closes it. position_ follows the descriptor's own offset, so each method
// that moves one has to move the other. size_ is the length at the time of opening.
class FileSource final : public LTarSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { close(fd_); }

    long Read(void* buffer, std::size_t size) override {
        const long got = ReadSome(fd_, buffer, size);
        if (got < 0) {
            errorText_ = WithReason("The archive cannot be read", std::strerror(errno));
            return -1;
        }
        position_ += static_cast<std::uint64_t>(got);
        return got;
    }

    std::int64_t Skip(std::uint64_t count) override {
        // Never past the end of the file: a declared size larger than what is
        // left shows as a short skip.
        const std::uint64_t left = size_ > position_ ? size_ - position_ : 0;
        const std::uint64_t step = std::min(count, left);
        // A seek past the end would succeed and hide that the archive is cut. With 1000 bytes left
        // and 5000 asked for, 1000 is returned and the reader sees the short skip.
        if (lseek(fd_, static_cast<off_t>(position_ + step), SEEK_SET) < 0) {
            errorText_ = WithReason("The archive cannot be read", std::strerror(errno));
            return -1;
        }
        position_ += step;
        return static_cast<std::int64_t>(step);
    }

    // Copies at most what the file has left, so a cut archive gives a short count, as in Skip.
    std::int64_t CopyTo(int out, std::uint64_t count) override {
        const std::uint64_t left = size_ > position_ ? size_ - position_ : 0;
        const std::uint64_t step = std::min(count, left);
        // Cleared so that a value found after a failure comes from this copy.
        errno = 0;
        if (!LCopyFileRange(fd_, position_, out, step)) {
            // A failure must not leave errno at 0: together with -1, the reader takes that as a
            // source that cannot copy, and would read on through its buffer.
            if (errno == 0) errno = EIO;  // the file became shorter
            return -1;
        }
        position_ += step;
        // Reading goes on from the descriptor's own position.
        if (lseek(fd_, static_cast<off_t>(position_), SEEK_SET) < 0) return -1;
        return static_cast<std::int64_t>(step);
    }

    double Fraction() const override {
        // An empty file counts as read, which also avoids dividing by zero. The smaller of the two
        // keeps the result at 1 if the file grew.
        return size_ == 0 ? 1.0 : static_cast<double>(std::min(position_, size_)) / static_cast<double>(size_);
    }

private:
    int fd_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

// The common part of the sources that decompress: the file's descriptor,
// its size and the compressed bytes consumed, for progress.
class CompressedFile {
protected:
    CompressedFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // Runs after the destructor of the derived source, so the decoder is released before the
    // descriptor is closed.
    ~CompressedFile() {
        if (fd_ >= 0) close(fd_);
    }
    double FractionOf(std::uint64_t consumed) const {
        return size_ == 0 ? 1.0 : static_cast<double>(std::min(consumed, size_)) / static_cast<double>(size_);
    }
    int fd_;
    std::uint64_t size_;
};

class GzipSource final : public LTarSource {
public:
    bool Open(int fd, std::string& errorText) { return stream_.Open(fd, errorText); }

    long Read(void* buffer, std::size_t size) override {
        const long got = stream_.Read(buffer, size);
        // The text is copied over because callers ask this object for it, not the stream inside.
        if (got < 0) errorText_ = stream_.ErrorText();
        return got;
    }
    bool Finish() override { return ReadToEnd(*this); }
    double Fraction() const override { return stream_.Fraction(); }

private:
    LGZipStream stream_;
};

// Decodes xz through liblzma. input_ holds compressed bytes, and the stream's next_in and avail_in
// mark the part of it not yet decoded, which is carried over from one Read to the next.
class XzSource final : public LTarSource, CompressedFile {
public:
    XzSource(int fd, std::uint64_t size) : CompressedFile(fd, size), input_(kInputChunk) {
        stream_.allocator = &kLzmaAllocator;
        // UINT64_MAX sets no limit on memory. LZMA_CONCATENATED decodes several xz streams in a
        // row as one; with it, the decoder reports the end only once it is told by LZMA_FINISH
        // that no input follows.
        ready_ = lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
    }
    // Also right after a failed start, since the stream began as LZMA_STREAM_INIT.
    ~XzSource() override { lzma_end(&stream_); }
    bool Opened() const { return ready_; }

    long Read(void* buffer, std::size_t size) override {
        if (ended_) return 0;
        stream_.next_out = static_cast<std::uint8_t*>(buffer);
        stream_.avail_out = size;
        // Goes on until at least one byte came out: the decoder can take input without giving
        // output, and returning 0 then would look like the end.
        while (stream_.avail_out == size) {
            if (stream_.avail_in == 0 && !inputEnded_) {
                const long got = ReadSome(fd_, input_.data(), input_.size());
                if (got < 0) {
                    errorText_ = WithReason("The archive cannot be read", std::strerror(errno));
                    return -1;
                }
                // Counts the bytes taken from the file; Fraction subtracts those not decoded yet.
                // With 256 KiB read and 56 KiB of them waiting, it reports 200 KiB.
                consumed_ += static_cast<std::uint64_t>(got);
                inputEnded_ = got == 0;
                stream_.next_in = input_.data();
                stream_.avail_in = static_cast<std::size_t>(got);
            }
            const lzma_ret code = lzma_code(&stream_, inputEnded_ ? LZMA_FINISH : LZMA_RUN);
            if (code == LZMA_STREAM_END) {
                // Bytes decoded by this same call are still returned below; the next Read then
                // answers 0.
                ended_ = true;
                break;
            }
            if (code == LZMA_OK) continue;
            // The decoder can go no further though the file is at its end, so the stream was cut.
            if (code == LZMA_BUF_ERROR && inputEnded_) {
                errorText_ = kTruncatedText;
            } else if (code == LZMA_FORMAT_ERROR) {
                errorText_ = "The file is not in the xz format.";
            } else if (code == LZMA_MEM_ERROR || code == LZMA_MEMLIMIT_ERROR) {
                errorText_ = "There is not enough memory to decompress the file.";
            } else {
                errorText_ = "The compressed data is damaged.";
            }
            return -1;
        }
        return static_cast<long>(size - stream_.avail_out);
    }

    double Fraction() const override { return FractionOf(consumed_ - stream_.avail_in); }
    // The stream's closing parts lie behind the tar's last block, so damage there shows only when
    // the rest is read.
    bool Finish() override { return ReadToEnd(*this); }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::vector<std::uint8_t> input_;
    std::uint64_t consumed_ = 0;
    bool ready_ = false;
    bool inputEnded_ = false;
    bool ended_ = false;
};

// Decodes bzip2 through libbz2, which stops at the end of each stream, so Read starts it anew for
// a stream that follows. The input buffer works as in XzSource.
class Bzip2Source final : public LTarSource, CompressedFile {
public:
    Bzip2Source(int fd, std::uint64_t size) : CompressedFile(fd, size), input_(kInputChunk) {
        ClearStream();
        ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
    }
    ~Bzip2Source() override {
        // After a failed start there is no decoder to end.
        if (ready_) BZ2_bzDecompressEnd(&stream_);
    }
    bool Opened() const { return ready_; }

    long Read(void* buffer, std::size_t size) override {
        if (ended_) return 0;
        // libbz2 counts the room in an unsigned int, so a larger request is served in part.
        const unsigned room = static_cast<unsigned>(std::min<std::size_t>(size, UINT_MAX));
        stream_.next_out = static_cast<char*>(buffer);
        stream_.avail_out = room;
        while (stream_.avail_out == room) {
            if (stream_.avail_in == 0 && !inputEnded_ && !Refill()) return -1;
            // The input ran out before the decoder reported the end of its stream.
            if (stream_.avail_in == 0 && inputEnded_) {
                errorText_ = kTruncatedText;
                return -1;
            }
            const int code = BZ2_bzDecompress(&stream_);
            if (code == BZ_OK) continue;
            if (code != BZ_STREAM_END) {
                // A wrong signature at the very start means another format; after a whole stream
                // it means damage behind that stream.
                errorText_ = code == BZ_DATA_ERROR_MAGIC && streams_ == 0 ? "The file is not in the bzip2 format."
                             : code == BZ_MEM_ERROR ? "There is not enough memory to decompress the file."
                                                    : "The compressed data is damaged.";
                return -1;
            }
            // Parallel compressors write several streams one after the
            // other: the data goes on when more input follows.
            ++streams_;
            // A stream can end exactly where the buffer does. Only another read tells whether more
            // follows, so this comes before the test below.
            if (stream_.avail_in == 0 && !inputEnded_ && !Refill()) return -1;
            if (stream_.avail_in == 0) {
                ended_ = true;
                break;
            }
            // Clearing the stream wipes these four, yet unread input and free output room must
            // survive the change to the next stream. nextIn stays good because input_ is not
            // resized.
            char* const nextOut = stream_.next_out;
            const unsigned availOut = stream_.avail_out;
            char* const nextIn = stream_.next_in;
            const unsigned availIn = stream_.avail_in;
            BZ2_bzDecompressEnd(&stream_);
            ClearStream();
            if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) {
                // Keeps the destructor from ending a decoder that was not set up.
                ready_ = false;
                errorText_ = "There is not enough memory to decompress the file.";
                return -1;
            }
            stream_.next_out = nextOut;
            stream_.avail_out = availOut;
            stream_.next_in = nextIn;
            stream_.avail_in = availIn;
            if (availOut != room) break;
        }
        return static_cast<long>(room - stream_.avail_out);
    }

    double Fraction() const override { return FractionOf(consumed_ - stream_.avail_in); }
    bool Finish() override { return ReadToEnd(*this); }

private:
    // Needed before each start: libbz2 reads the allocator fields there and falls back to its own
    // allocation when they are null.
    void ClearStream() {
        std::memset(&stream_, 0, sizeof stream_);
        stream_.bzalloc = Bzip2Allocate;
        stream_.bzfree = Bzip2Free;
    }

    // To be called with no input left, as it overwrites the buffer. The end of the file is no
    // failure: it answers true with inputEnded_ set and avail_in at 0.
    bool Refill() {
        const long got = ReadSome(fd_, input_.data(), input_.size());
        if (got < 0) {
            errorText_ = WithReason("The archive cannot be read", std::strerror(errno));
            return false;
        }
        consumed_ += static_cast<std::uint64_t>(got);
        inputEnded_ = got == 0;
        stream_.next_in = input_.data();
        stream_.avail_in = static_cast<unsigned>(got);
        return true;
    }

    bz_stream stream_;
    std::vector<char> input_;
    std::uint64_t consumed_ = 0;
    int streams_ = 0;
    bool ready_ = false;
    bool inputEnded_ = false;
    bool ended_ = false;
};

// Decompresses on a thread of its own, a few chunks ahead of the reader, so
// that decompressing and reading the headers (or writing the files) overlap.
// Errors and the end of the data reach the reader in order, after the data
// before them; the thread stops when the object goes away.
//
// The chunks are the slots of one ring of a huge page, filled again and
// again: a listing decompresses a hundred megabytes and more, and fresh
// memory for each chunk would cost a page fault every 4 KiB (on virtual
// machines dearer than the decompression).
class ReadAheadSource final : public LTarSource {
public:
    explicit ReadAheadSource(std::unique_ptr<LTarSource> inner) : inner_(std::move(inner)) {
        ring_ = static_cast<char*>(LMapHugePageArea(kRingSize));
        if (ring_ == nullptr) {
            heapRing_.reset(new char[kRingSize]);
            ring_ = heapRing_.get();
        }
        // Started last, when the ring is ready, since the thread uses it at once. From here on
        // inner_ belongs to the worker.
        worker_ = std::thread([this] { Work(); });
    }
    ~ReadAheadSource() override {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // Set under the lock: otherwise it could fall between the worker's test and its wait,
            // and the wake-up would be lost.
            stopping_ = true;
        }
        changed_.notify_all();
        // The worker may still be filling a slot, so the ring can be released only after it has
        // ended.
        worker_.join();
        if (!heapRing_) LUnmapHugePageArea(ring_, kRingSize);
    }

    long Read(void* buffer, std::size_t size) override {
        std::size_t slot = 0;
        std::size_t filled = 0;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            // Filled slots come before finished_: an error or the end is reported once all the
            // data before it has been handed out.
            changed_.wait(hold, [&] { return count_ > 0 || finished_; });
            if (count_ == 0) {
                if (failed_) errorText_ = innerError_;
                return failed_ ? -1 : 0;
            }
            slot = head_;
            filled = sizes_[slot];
        }
        // The slot at the head is the reader's until it is given back.
        const std::size_t piece = std::min(size, filled - offset_);
        std::memcpy(buffer, ring_ + slot * kSlotSize + offset_, piece);
        offset_ += piece;
        if (offset_ == filled) {
            offset_ = 0;
            {
                std::lock_guard<std::mutex> hold(mutex_);
                // head_ goes up by one and count_ down by one, so their sum, from which the worker
                // took its slot, still leads to the same slot.
                head_ = (head_ + 1) % kSlots;
                --count_;
            }
            // The worker may be waiting for a free slot.
            changed_.notify_all();
        }
        return static_cast<long>(piece);
    }

    double Fraction() const override { return fraction_.load(); }
    bool Finish() override { return ReadToEnd(*this); }

private:
    static constexpr std::size_t kRingSize = kLHugePageSize;
    static constexpr std::size_t kSlots = 16;
    // With a huge page of 2 MiB, a slot has 128 KiB.
    static constexpr std::size_t kSlotSize = kRingSize / kSlots;

    void Work() {
        for (;;) {
            std::size_t slot = 0;
            {
                std::unique_lock<std::mutex> hold(mutex_);
                // With all slots filled, the next one would be the head, which the reader may be
                // copying from.
                changed_.wait(hold, [&] { return stopping_ || count_ < kSlots; });
                if (stopping_) return;
                // The first free slot: with the head at 14 and 3 filled (14, 15 and 0), 17 % 16
                // gives 1.
                slot = (head_ + count_) % kSlots;
            }
            // A slot past the filled ones is the worker's alone.
            char* const chunk = ring_ + slot * kSlotSize;
            std::size_t filled = 0;
            long got = 1;
            // Small pieces are joined until the slot is full, so that the two threads meet once
            // for each slot. Decoding runs without the lock.
            while (filled < kSlotSize && (got = inner_->Read(chunk + filled, kSlotSize - filled)) > 0) {
                filled += static_cast<std::size_t>(got);
            }
            // Stored for the reader's thread, which must not ask inner_ while the worker uses it.
            // It runs ahead of what the reader has got by the slots still waiting.
            fraction_.store(inner_->Fraction());
            std::lock_guard<std::mutex> hold(mutex_);
            // Bytes decoded before an error or the end are still handed over; an empty slot is
            // not, as Read would return 0 for it.
            if (filled > 0) {
                sizes_[slot] = filled;
                ++count_;
            }
            if (got <= 0) {
                failed_ = got < 0;
                // Copied under the lock together with the flags, so the reader finds the text
                // complete when it sees finished_.
                if (failed_) innerError_ = inner_->ErrorText();
                finished_ = true;
                changed_.notify_all();
                return;
            }
            changed_.notify_all();
        }
    }

    std::unique_ptr<LTarSource> inner_;
    char* ring_ = nullptr;
    std::unique_ptr<char[]> heapRing_;  // when no huge-page area could be mapped
    // Guards sizes_, head_, count_, the three flags and innerError_. The bytes in the slots need
    // no lock, since a slot belongs to one side at a time.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t sizes_[kSlots] = {};
    std::size_t head_ = 0;    // the slot read now
    std::size_t count_ = 0;   // filled slots from the head on
    std::size_t offset_ = 0;  // bytes of the head slot read (the reader's own)
    bool stopping_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::string innerError_;
    std::atomic<double> fraction_{0.0};
    std::thread worker_;
};

// Six bytes are enough for the longest signature tested, that of xz. The descriptor is set back to
// the start; an empty or unreadable file counts as not compressed.
LTarCompression DetectOpenFile(int fd) {
    unsigned char first[6] = {};
    const long got = ReadSome(fd, first, sizeof first);
    lseek(fd, 0, SEEK_SET);
    return got > 0 ? LDetectTarCompression(first, static_cast<std::size_t>(got)) : LTarCompression::None;
}

}  // namespace

// Each test looks at size first, so a very short file is not compared beyond its bytes. None
// stands for a plain tar and for anything unknown alike; the reader's header check tells these
// apart.
LTarCompression LDetectTarCompression(const unsigned char* first, std::size_t size) {
    if (size >= 2 && first[0] == 0x1F && first[1] == 0x8B) return LTarCompression::Gzip;
    if (size >= 3 && std::memcmp(first, "BZh", 3) == 0) return LTarCompression::Bzip2;
    // The literal is in two parts because '7' is a hex digit and would otherwise be read as part
    // of the escape before it.
    if (size >= 6 && std::memcmp(first, "\xFD" "7zXZ\0", 6) == 0) return LTarCompression::Xz;
    return LTarCompression::None;
}

// -1 with errno at 0 is the agreed sign that this source cannot copy; LTarReader::CopyData then
// reads the data through its buffer.
std::int64_t LTarSource::CopyTo(int, std::uint64_t) {
    errno = 0;
    return -1;
}

// For streams that cannot seek: reads the bytes and drops them. The end of the data gives a short
// count and no error, just as in FileSource.
std::int64_t LTarSource::Skip(std::uint64_t count) {
    char scratch[64 * 1024];
    std::uint64_t skipped = 0;
    while (skipped < count) {
        const long got = Read(scratch, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch, count - skipped)));
        if (got < 0) return -1;
        if (got == 0) break;
        skipped += static_cast<std::uint64_t>(got);
    }
    return static_cast<std::int64_t>(skipped);
}

LTarCompression LDetectFileCompression(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    // No error is reported here; LOpenTarSource opens the file again and gives the reason.
    if (fd < 0) return LTarCompression::None;
    const LTarCompression compression = DetectOpenFile(fd);
    close(fd);
    return compression;
}

std::unique_ptr<LTarSource> LOpenTarSource(const char* path, std::string& errorText) {
    return LOpenTarSource(path, LDetectFileCompression(path), errorText);
}

std::unique_ptr<LTarSource> LOpenTarSource(const char* path, LTarCompression compression, std::string& errorText) {
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    struct stat info {};
    // Folders, pipes and devices are refused, as the sources rely on a size, and FileSource on
    // seeking as well.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The text is made before the close, which could change errno.
        errorText = WithReason("The archive cannot be opened", fd < 0 ? std::strerror(errno) : "it is not a file");
        if (fd >= 0) close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    switch (compression) {
        // From here on the source owns the descriptor and closes it.
        case LTarCompression::None: return std::make_unique<FileSource>(fd, size);
        case LTarCompression::Gzip: {
            auto source = std::make_unique<GzipSource>();
            // Open has put its own text in errorText, so a failure returns at once and does not
            // reach the message about memory below.
            if (source->Open(fd, errorText)) return std::make_unique<ReadAheadSource>(std::move(source));
            return nullptr;
        }
        case LTarCompression::Xz: {
            auto source = std::make_unique<XzSource>(fd, size);
            if (source->Opened()) return std::make_unique<ReadAheadSource>(std::move(source));
            // Leaving the block destroys the source, and with it the descriptor is closed.
            break;
        }
        case LTarCompression::Bzip2: {
            auto source = std::make_unique<Bzip2Source>(fd, size);
            if (source->Opened()) return std::make_unique<ReadAheadSource>(std::move(source));
            break;
        }
    }
    errorText = "There is not enough memory to decompress the file.";
    return nullptr;
}
