/*
 * Walks a tar stream block by block and turns its headers into entries whose data the caller may
 * read, copy or skip. Next first passes over what is left of the entry before, then gathers long
 * names and extended headers into an Overrides until the header of a real entry comes, and sets
 * dataLeft_ and paddingLeft_ from it. ReadData, CopyData and SkipData use those two counts up, so
 * they belong between two calls of Next. Bytes come through one buffer, the unread ones lying
 * between start_ and end_, while position_ counts what was consumed. A failure recorded by Fail is
 * final: failed_ stays set and later calls answer with it.
 */
#include "formats/tar/LTarReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/tar/LTarHeader.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/text/LString.h"

namespace {

// This is also the least amount that CopyData leaves to the source's own copying; a smaller rest
// goes through the buffer.
constexpr std::size_t kBufferSize = 256 * 1024;
// A large entry copied in the kernel asks whether to go on after each piece.
constexpr std::uint64_t kCopyPiece = 16u << 20;
// The largest extended header read: far above what names and times need,
// small enough that a damaged size cannot exhaust memory.
constexpr std::size_t kMaxExtendedHeader = 16 * 1024 * 1024;

// Bytes from the end of the data to the next block boundary. With blocks of 512 bytes, a size of
// 1000 gives 512 - 488 = 24. The outer remainder turns the 512 of an exact multiple, such as 1024,
// into 0.
std::uint64_t Padding(std::uint64_t size) { return (kTarBlockSize - size % kTarBlockSize) % kTarBlockSize; }

// Takes digits alone: no sign, no blanks, and an empty text is refused. On false, value may hold
// the part read so far.
bool ParseDecimal(const std::string& text, std::uint64_t& value) {
    value = 0;
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so that value cannot wrap. For the maximum
        // 18446744073709551615, the last digit 5 passes with value 1844674407370955161, while a 6
        // lowers the bound to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// A pax time: decimal seconds, perhaps negative, perhaps with a fraction
// (dropped, rounding toward the earlier second).
bool ParsePaxTime(const std::string& text, std::int64_t& value) {
    // The sign is kept apart from the number: in "-0.5" the whole seconds are 0 and would lose it.
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t dot = text.find('.', start);
    std::uint64_t seconds = 0;
    // Digits before the dot are required, so ".5" is refused, while "5." is taken as 5.
    if (!ParseDecimal(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start), seconds) ||
        seconds > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    bool fraction = false;
    if (dot != std::string::npos) {
        for (std::size_t i = dot + 1; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            // A fraction of zeros does not count as one: "-1.0" stays -1.
            if (text[i] != '0') fraction = true;
        }
    }
    // "-1.5" becomes -1 - 1 = -2, the earlier second, and "1.9" becomes 1. Since seconds is at
    // most INT64_MAX, the lowest result is INT64_MIN and nothing overflows.
    value = negative ? -static_cast<std::int64_t>(seconds) - (fraction ? 1 : 0) : static_cast<std::int64_t>(seconds);
    return true;
}

// The format must hold exactly one conversion for an unsigned long long, such as %llu.
std::string Text(const char* format, unsigned long long number) {
    LString text;
    text.Format(format, number);
    return text.c_str();
}

// Expects the final name, after long names and pax records, because a trailing '/' decides between
// folder and file.
LTarEntryKind KindOf(char typeFlag, const std::string& name) {
    switch (typeFlag) {
        case '0':
        case '7':
        case 0:
            // The old formats have no type of their own for folders, so the slash at the end of
            // the name is the one sign of them.
            return !name.empty() && name.back() == '/' ? LTarEntryKind::Folder : LTarEntryKind::File;
        case '1': return LTarEntryKind::HardLink;
        case '2': return LTarEntryKind::SymbolicLink;
        case '5':
        case 'D': return LTarEntryKind::Folder;
        case 'S': return LTarEntryKind::Sparse;
        default: return LTarEntryKind::Special;
    }
}

}  // namespace

// The source is kept by reference and must outlive the reader.
LTarReader::LTarReader(LTarSource& source) : source_(source), buffer_(kBufferSize) {}

// Answers false so that a caller can record the error and return in one statement. Once failed_ is
// set, Fill and the data methods refuse to go on.
bool LTarReader::Fail(const std::string& text) {
    failed_ = true;
    errorText_ = text;
    return false;
}

void LTarReader::Truncated(const char* where) {
    if (failed_) return;  // the source's own error says more
    LString text;
    text.Format("The archive is damaged: it ends inside %s.", where);
    Fail(text.c_str());
}

void LTarReader::TruncatedInEntry() {
    // Looked at before Truncated sets failed_: after a read error of the source, cutEntry_ stays
    // empty and the source's text is kept.
    if (failed_) return;
    Truncated(("the entry \"" + currentName_ + "\"").c_str());
    cutEntry_ = currentName_;
}

// On false at the end of the data, the bytes that did arrive stay buffered. Next uses this to tell
// a clean end (nothing left) from a header cut in the middle.
bool LTarReader::Fill(std::size_t count) {
    if (end_ - start_ >= count) return true;
    if (failed_ || ended_) return false;
    // Moves the unread bytes to the front to make room for count. Pointers into the buffer taken
    // before this call no longer show the same data.
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    while (end_ < count) {
        // Asks for all the free room, not just for count, so that a run of small headers costs few
        // reads. A short read is no end; the loop goes on until count bytes are there or the
        // source gives 0.
        const long got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0) return Fail(source_.ErrorText());
        if (got == 0) {
            ended_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(got);
    }
    return true;
}

// Sets no error text when the data ends early; the callers know what was cut and name it. For
// 300000 bytes with 100000 buffered, the buffer gives the 100000 and the source skips 200000.
bool LTarReader::Discard(std::uint64_t count) {
    const std::uint64_t buffered = std::min<std::uint64_t>(count, end_ - start_);
    start_ += static_cast<std::size_t>(buffered);
    position_ += buffered;
    count -= buffered;
    if (count == 0) return true;
    if (failed_ || ended_) return false;
    const std::int64_t skipped = source_.Skip(count);
    if (skipped < 0) return Fail(source_.ErrorText());
    // A short skip is counted too, so position_ stays at the place where the data ended.
    position_ += static_cast<std::uint64_t>(skipped);
    if (static_cast<std::uint64_t>(skipped) < count) {
        ended_ = true;
        return false;
    }
    return true;
}

bool LTarReader::SkipData() {
    if (failed_) return false;
    if (dataLeft_ + paddingLeft_ == 0) return true;
    const std::uint64_t total = dataLeft_ + paddingLeft_;
    const bool complete = Discard(total);
    dataLeft_ = paddingLeft_ = 0;
    if (!complete) {
        // A cut in the padding after the last entry's data loses nothing.
        TruncatedInEntry();
        return false;
    }
    return true;
}

// The pointer given to the sink leads into the reader's buffer and is good for that one call, as
// the next Fill overwrites it.
bool LTarReader::ReadData(const std::function<bool(const std::uint8_t* data, std::size_t size)>& sink) {
    if (failed_) return false;
    while (dataLeft_ > 0) {
        if (start_ == end_ && !Fill(1)) {
            TruncatedInEntry();
            return false;
        }
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, end_ - start_));
        const std::uint8_t* data = buffer_.data() + start_;
        // The counters move on before the sink is called. If it stops the reading, failed_ stays
        // unset and the next call of Next skips just the bytes not yet handed out.
        start_ += piece;
        position_ += piece;
        dataLeft_ -= piece;
        if (!sink(data, piece)) {
            errorText_.clear();
            return false;
        }
    }
    // Passes over the padding, so that the stream stands at the next header.
    return SkipData();
}

bool LTarReader::CopyData(int out, const std::function<bool()>& goOn, int& writeError) {
    writeError = 0;
    std::uint64_t sinceAsked = 0;
    // Answers false both for a failed write and for a stop by goOn; writeError is what tells them
    // apart, being 0 for a stop.
    const auto write = [&](const std::uint8_t* data, std::size_t size) {
        if (!LWriteAll(out, data, size)) {
            // A failure that left errno at 0 becomes EIO, or the caller would take it for a stop.
            writeError = errno != 0 ? errno : EIO;
            return false;
        }
        sinceAsked += size;
        if (sinceAsked < kCopyPiece) return true;
        sinceAsked = 0;
        return !goOn || goOn();
    };
    if (failed_) return false;
    // What is buffered has to go out first: the source already stands behind these bytes and would
    // copy from there on.
    const std::size_t buffered = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, end_ - start_));
    if (buffered > 0) {
        const std::uint8_t* data = buffer_.data() + start_;
        start_ += buffered;
        position_ += buffered;
        dataLeft_ -= buffered;
        if (!write(data, buffered)) {
            errorText_.clear();
            return false;
        }
    }
    // The buffer is empty now, unless the data ended inside it.
    while (dataLeft_ >= kBufferSize) {
        const std::uint64_t piece = std::min<std::uint64_t>(dataLeft_, kCopyPiece);
        // The source writes to out by itself, past the buffer, so position_ and dataLeft_ are
        // brought up to date here by hand.
        const std::int64_t copied = source_.CopyTo(out, piece);
        if (copied < 0 && errno == 0) break;  // this source reads through the buffer
        if (copied < 0) {
            writeError = errno;
            errorText_.clear();
            return false;
        }
        position_ += static_cast<std::uint64_t>(copied);
        dataLeft_ -= static_cast<std::uint64_t>(copied);
        // Fewer bytes than asked for means that the file ends inside this entry.
        if (static_cast<std::uint64_t>(copied) < piece) {
            ended_ = true;
            TruncatedInEntry();
            return false;
        }
        // Not asked after the last piece: an entry that is complete is not given up.
        if (dataLeft_ > 0 && goOn && !goOn()) {
            errorText_.clear();
            return false;
        }
    }
    // Takes the rest below kBufferSize, or all that is left when the source cannot copy, and then
    // the padding.
    return ReadData(write);
}

// Expects the entry's header to be consumed already and nothing of its data, so that the header's
// place is one block back. On success the stream stands at the next header.
bool LTarReader::ReadMetadata(std::uint64_t size, std::size_t limit, std::string& data, const char* what) {
    const std::uint64_t at = position_ - kTarBlockSize;
    // The limit is tested before the reserve below, so a damaged size cannot ask for a huge block
    // of memory.
    if (size > limit) {
        LString text;
        text.Format("The archive is damaged: %s at byte %llu is larger than it can be.", what,
                    static_cast<unsigned long long>(at));
        return Fail(text.c_str());
    }
    data.clear();
    data.reserve(static_cast<std::size_t>(size));
    std::uint64_t left = size;
    while (left > 0) {
        // Refilled when empty, and taken piece by piece, because the data may be far larger than
        // the buffer.
        if (start_ == end_ && !Fill(1)) {
            Truncated(what);
            return false;
        }
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, end_ - start_));
        data.append(reinterpret_cast<const char*>(buffer_.data() + start_), piece);
        start_ += piece;
        position_ += piece;
        left -= piece;
    }
    if (!Discard(Padding(size))) {
        Truncated(what);
        return false;
    }
    return true;
}

// Gathered over all the metadata entries before one entry. The has... flags tell a value that was
// given from a default, since 0 is a valid size, time or owner.
struct LTarReader::Overrides {
    std::string name, linkName;  // long names, or pax path and linkpath
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0;
    std::uint32_t ownerId = 0, groupId = 0;
    bool hasName = false, hasLinkName = false, hasSize = false, hasTime = false, hasOwner = false,
         hasGroup = false, sparse = false;
    bool nameFromPax = false, linkNameFromPax = false, sparseName = false;
    bool any = false;  // some metadata entry came: an entry must follow
};

// Later records overwrite earlier ones of the same key. Keys not handled here are passed over, but
// a record whose form is broken fails the whole header.
bool LTarReader::ApplyPax(const std::string& records, Overrides& overrides) {
    // The header, its data and the padding are consumed by now, so counting back over all three
    // gives the header's place. For 100 bytes of records at the start: 1024 - 412 - 100 - 512 = 0.
    const std::uint64_t at = position_ - Padding(records.size()) - records.size() - kTarBlockSize;
    const auto damaged = [&] {
        return Fail(Text("The archive is damaged: the extended header at byte %llu cannot be read.",
                         static_cast<unsigned long long>(at)));
    };
    std::size_t i = 0;
    while (i < records.size()) {
        // "<length> <key>=<value>\n", the length counting the whole record.
        const std::size_t space = records.find(' ', i);
        std::uint64_t length = 0;
        // In "12 path=a/b\n" the space is at 2 and the length 12 covers the newline. The least
        // length allows for the digits, the space, one byte and the newline. The tests run in this
        // order so that the last one looks inside records and length - 1 cannot wrap.
        if (space == std::string::npos || !ParseDecimal(records.substr(i, space - i), length) ||
            length > records.size() - i || length < space - i + 3 || records[i + length - 1] != '\n') {
            return damaged();
        }
        // The text between the space and the newline: for "12 path=a/b\n" it starts at 3 and has
        // 12 - 1 - 3 = 8 bytes, "path=a/b".
        const std::string record = records.substr(space + 1, i + length - 1 - (space + 1));
        // Moved on before the record is looked at, since some branches below leave with continue.
        i += length;
        const std::size_t equals = record.find('=');
        // An '=' inside the value is kept, as the first one ends the key; an empty key is damage.
        if (equals == std::string::npos || equals == 0) return damaged();
        const std::string key = record.substr(0, equals);
        const std::string value = record.substr(equals + 1);
        std::uint64_t number = 0;
        if (key.rfind("GNU.sparse.", 0) == 0) {
            overrides.sparse = true;
            // The file's own name; the entry's name is a made-up one.
            if (key == "GNU.sparse.name" && !value.empty() && value.size() <= kTarMaxNameLength) {
                overrides.name = value;
                overrides.hasName = overrides.nameFromPax = overrides.sparseName = true;
            }
        } else if (value.empty()) {
            continue;  // an empty value takes back a global one: the header's field stands
        } else if (key == "path" || key == "linkpath") {
            if (value.size() > kTarMaxNameLength || value.find('\0') != std::string::npos) return damaged();
            // The sparse name wins in either order: a path that came before it was overwritten
            // above, and one that comes after it is dropped here.
            if (key == "path" && overrides.sparseName) continue;
            (key == "path" ? overrides.name : overrides.linkName) = value;
            (key == "path" ? overrides.hasName : overrides.hasLinkName) = true;
            (key == "path" ? overrides.nameFromPax : overrides.linkNameFromPax) = true;
        } else if (key == "size") {
            // The bound keeps the sum of data and padding in SkipData far from overflowing 64
            // bits.
            if (!ParseDecimal(value, number) || number > static_cast<std::uint64_t>(INT64_MAX)) return damaged();
            overrides.size = number;
            overrides.hasSize = true;
        } else if (key == "mtime") {
            if (!ParsePaxTime(value, overrides.modificationTime)) return damaged();
            overrides.hasTime = true;
        } else if (key == "uid" || key == "gid") {
            // An id that does not fit in 32 bits is refused, as the cast below would turn it into
            // another owner's.
            if (!ParseDecimal(value, number) || number > UINT32_MAX) return damaged();
            (key == "uid" ? overrides.ownerId : overrides.groupId) = static_cast<std::uint32_t>(number);
            (key == "uid" ? overrides.hasOwner : overrides.hasGroup) = true;
        }
    }
    return true;
}

LTarReader::Step LTarReader::Finished() {
    // Makes sure that the source's Finish runs once. If it fails, failed_ is set and the next call
    // of Next answers Failed.
    if (!finished_) {
        finished_ = true;
        if (!source_.Finish()) {
            Fail(source_.ErrorText());
            return Step::Failed;
        }
    }
    return Step::End;
}

LTarReader::Step LTarReader::Next(LTarEntry& entry) {
    // Whatever the caller left of the last entry has to go first, or its data would be read as a
    // header.
    if (failed_ || !SkipData()) return Step::Failed;

    Overrides overrides;
    std::uint64_t recordAt = position_;
    for (;;) {
        const std::uint64_t headerAt = position_;
        // Stays at the first metadata header once one was read. With a long name's header at 0 and
        // its data in the block at 512, the entry's own header is at 1024: recordPosition is 0 and
        // headerPosition 1024.
        if (!overrides.any) recordAt = headerAt;
        if (!Fill(kTarBlockSize)) {
            if (failed_) return Step::Failed;
            // A clean end needs both: no bytes of a started block, and no long name or extended
            // header still waiting for its entry.
            if (start_ == end_ && !overrides.any) return Finished();
            Truncated(overrides.any ? "the entry that its long name or extended header belongs to" : "a header");
            return Step::Failed;
        }
        // Points into the buffer, so the block has to be parsed before the next Fill moves or
        // overwrites it.
        const unsigned char* block = buffer_.data() + start_;
        const LTarBlockKind blockKind = ClassifyTarBlock(block);
        if (blockKind == LTarBlockKind::Zero) {
            Discard(kTarBlockSize);
            if (overrides.any) {
                Truncated("the entry that its long name or extended header belongs to");
                return Step::Failed;
            }
            // Two zero blocks end the archive; whatever follows them is not read.
            if (!Fill(kTarBlockSize)) return failed_ ? Step::Failed : Finished();
            if (ClassifyTarBlock(buffer_.data() + start_) == LTarBlockKind::Zero) {
                Discard(kTarBlockSize);
                return Finished();
            }
            // A lone zero block: the block after it is still buffered and is taken as a header in
            // the next round.
            continue;
        }
        if (blockKind == LTarBlockKind::Damaged) {
            // A bad block before any valid header means another kind of file; after one, it means
            // a damaged archive.
            if (!sawHeader_) {
                notTar_ = true;
                Fail("The file is not a tar archive.");
            } else {
                Fail(Text("The archive is damaged: the header at byte %llu is not valid.",
                          static_cast<unsigned long long>(headerAt)));
            }
            return Step::Failed;
        }

        // Set before the numbers are checked, so that a header with a good checksum and bad
        // numbers is reported as damage and not as a file of another kind.
        sawHeader_ = true;
        LTarHeaderFields fields;
        ParseTarHeader(block, fields);
        Discard(kTarBlockSize);
        if (!fields.numbersValid) {
            Fail(Text("The archive is damaged: the header at byte %llu is not valid.",
                      static_cast<unsigned long long>(headerAt)));
            return Step::Failed;
        }
        const auto size = static_cast<std::uint64_t>(fields.size);
        switch (fields.typeFlag) {
            case 'L':
            case 'K': {
                const bool isName = fields.typeFlag == 'L';
                std::string read;
                // One byte more than the longest name, for the zero that ends the stored text.
                if (!ReadMetadata(size, kTarMaxNameLength + 1, read, "the long name")) return Step::Failed;
                // Cuts the name at its first zero byte: the four bytes "abc" and a zero become
                // three.
                read.resize(std::strlen(read.c_str()));
                // A pax record of the same entry wins over a long name.
                if (!(isName ? overrides.nameFromPax : overrides.linkNameFromPax)) {
                    (isName ? overrides.name : overrides.linkName) = read;
                    (isName ? overrides.hasName : overrides.hasLinkName) = true;
                }
                overrides.any = true;
                continue;
            }
            case 'x':
            case 'X': {
                std::string records;
                if (!ReadMetadata(size, kMaxExtendedHeader, records, "the extended header")) return Step::Failed;
                if (!ApplyPax(records, overrides)) return Step::Failed;
                // Set even when no record applied, since the header still announces an entry that
                // must follow.
                overrides.any = true;
                continue;
            }
            case 'g': {
                // Global records are not applied; their data is passed over.
                std::string ignored;
                if (!ReadMetadata(size, kMaxExtendedHeader, ignored, "the extended header")) return Step::Failed;
                // Leaves overrides.any alone: a global header does not belong to the next entry,
                // and the archive may end after it.
                continue;
            }
            default: break;
        }

        // Starts from a fresh entry, so nothing remains of the one that the caller passed in.
        entry = LTarEntry();
        entry.name = overrides.hasName ? overrides.name : fields.name;
        entry.linkName = overrides.hasLinkName ? overrides.linkName : fields.linkName;
        entry.size = overrides.hasSize ? overrides.size : size;
        entry.modificationTime = overrides.hasTime ? overrides.modificationTime : fields.modificationTime;
        entry.mode = fields.mode;
        entry.ownerId = overrides.hasOwner ? overrides.ownerId : fields.ownerId;
        entry.groupId = overrides.hasGroup ? overrides.groupId : fields.groupId;
        entry.checksum = fields.checksum;
        entry.typeFlag = fields.typeFlag;
        // Sparse records win over the type flag, because such entries can carry the type of a
        // plain file.
        entry.kind = overrides.sparse ? LTarEntryKind::Sparse : KindOf(fields.typeFlag, entry.name);
        entry.headerPosition = headerAt;
        entry.recordPosition = recordAt;
        // Taken from the final size, with a pax size applied; the header's field alone would put
        // the next header in the wrong place. It holds for every kind, so data after a link or a
        // folder is passed over as well.
        dataLeft_ = entry.size;
        paddingLeft_ = Padding(entry.size);
        currentName_ = entry.name;
        // Cleared before the test for a name below, or an entry passed over there would hand its
        // records on to the next one.
        overrides = Overrides();
        // An entry without a name is passed over, its data too.
        if (entry.name.empty()) {
            if (!SkipData()) return Step::Failed;
            continue;
        }
        return Step::Entry;
    }
}
