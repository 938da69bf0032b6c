#pragma once
// Our own tar reader: entry after entry from an LTarSource, in one pass.
//
// It reads the layouts in use: the old V7 headers, POSIX ustar (the prefix
// joined to the name), GNU (long names and long link names in "././@LongLink"
// entries of type 'L' and 'K') and pax (extended headers of type 'x' for the
// entry that follows: path, linkpath, size, mtime, uid, gid; global headers
// of type 'g' are passed over). Sizes and times may be base-256 numbers.
//
// Every length is checked before it is used: a header whose checksum does
// not match, a long name or extended header larger than the archive has left
// or than a name can be, and data that the archive ends inside of all stop
// the reading with a text; a damaged archive never makes the reader loop or
// read past its end. The end is two zero blocks (or the end of the data at a
// block boundary); a single zero block followed by more headers is passed
// over.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/tar/LTarSource.h"

enum class LTarEntryKind {
    File,          // regular file (types '0', '7' and the old zero byte)
    Folder,        // type '5' (or 'D'), or a name ending in '/'
    SymbolicLink,  // type '2': linkName is the stored target
    HardLink,      // type '1': linkName names an earlier entry of the archive
    Sparse,        // GNU sparse files (type 'S', or pax "GNU.sparse" records): never written as plain files
    Special,       // devices, pipes and types this reader does not know
};

struct LTarEntry {
    std::string name;      // as stored (after long names and pax records), '/' separated
    std::string linkName;  // target of a link
    std::uint64_t size = 0;  // bytes of data that follow the header
    std::int64_t modificationTime = 0;
    std::uint32_t mode = 0;
    std::uint32_t ownerId = 0;
    std::uint32_t groupId = 0;
    std::uint32_t checksum = 0;
    char typeFlag = 0;
    LTarEntryKind kind = LTarEntryKind::File;
    std::uint64_t headerPosition = 0;  // byte of the entry's own header in the tar data
    // Byte of the first header that belongs to the entry: its long names and
    // extended headers come before its own header.
    std::uint64_t recordPosition = 0;
};

// The longest name or link name kept (the system's path limit); a longer
// one is damage.
inline constexpr std::size_t kTarMaxNameLength = 4095;

class LTarReader {
public:
    enum class Step { Entry, End, Failed };

    explicit LTarReader(LTarSource& source);

    // The next entry. The data of the entry before, when not read, is passed
    // over first. Failed: ErrorText says why (the first header not being a
    // tar header says that the file is no tar archive).
    Step Next(LTarEntry& entry);
    // Hands the current entry's data to the sink in pieces (the sink answers
    // false to stop: the reader then answers false with an empty ErrorText).
    // False when the data is cut short or cannot be read.
    bool ReadData(const std::function<bool(const std::uint8_t* data, std::size_t size)>& sink);
    // Like ReadData, into the open file `out` at its position: what is
    // buffered is written, a large rest copied by the source in the kernel
    // where it can. goOn is asked between large pieces (false stops, as the
    // sink does); writeError is the errno of a failed write (ErrorText is
    // then empty).
    bool CopyData(int out, const std::function<bool()>& goOn, int& writeError);
    // Passes over the current entry's data.
    bool SkipData();

    const std::string& ErrorText() const { return errorText_; }
    // After a failure: the name of the entry whose data the archive ended
    // inside ("" for any other failure).
    const std::string& CutEntry() const { return cutEntry_; }
    // True once a valid header was read.
    bool SawHeader() const { return sawHeader_; }
    // The reading failed because the data (read whole and undamaged so far)
    // does not start with a tar header: the file is something else.
    bool FoundNoTar() const { return notTar_; }
    // How far the reading went through the file (0 to 1).
    double Fraction() const { return source_.Fraction(); }
    // Bytes of tar data read so far.
    std::uint64_t Position() const { return position_; }

private:
    // Makes sure count bytes (at most the buffer's size) are buffered: false
    // at the end of the data (ended_ set) or on an error.
    bool Fill(std::size_t count);
    // Consumes count bytes: from the buffer, then from the source.
    bool Discard(std::uint64_t count);
    // Reads the data of a metadata entry (long name, extended header) of the
    // given size, at most limit bytes.
    bool ReadMetadata(std::uint64_t size, std::size_t limit, std::string& data, const char* what);
    // What the long names and extended headers before an entry say about it.
    struct Overrides;
    bool ApplyPax(const std::string& records, Overrides& overrides);
    bool Fail(const std::string& text);
    // The end of the archive: the source is read to its end to check it.
    Step Finished();
    void Truncated(const char* where);
    // The data ended inside the current entry's (CutEntry names it).
    void TruncatedInEntry();

    LTarSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    bool sawHeader_ = false;
    bool finished_ = false;
    bool notTar_ = false;
    std::uint64_t position_ = 0;   // bytes of tar data consumed
    std::uint64_t dataLeft_ = 0;   // of the current entry
    std::uint64_t paddingLeft_ = 0;
    std::string currentName_;
    std::string cutEntry_;
    std::string errorText_;
};
