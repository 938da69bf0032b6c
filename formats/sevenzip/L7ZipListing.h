#pragma once
// Reading what the 7-Zip tool prints for its two listing commands.
//
// Both start with the banner, then one block per archive level, each after a
// line "--": "Key = Value" lines (Path, Type, Physical Size, Method, Solid,
// ...) and lines without " = " (warnings such as "Open WARNING: Cannot open
// the file as [zip] archive"). A multi-line value ("Comment = " followed by
// lines from "{" to "}") belongs to its key, whatever its lines look like.
// When the tool opens an archive through an outer one (numbered parts, a deb
// package, a disk image), a line "----" between two blocks introduces the
// record of the inner archive; the innermost block's entries follow.
//
// Plain listing ("l"): a table whose columns are taken from the line of dash
// runs under its titles (date and time, attributes, size, packed size, name).
// A number wider than its column pushes the rest of the row to the right;
// sizes may be blank (the packed size of the second and later entries of a
// solid block); the name is the rest of the row, blanks and all.
//
// Technical listing ("l -slt"): after a line of ten dashes, one record of
// "Key = Value" lines per entry, records separated by empty lines. Records
// are read by key: which keys there are, and their order, depend on the
// format. A record without "Path" (the one stream of a bzip2, xz or deb
// data member) takes the name the tool gives it in the plain listing.
//
// Names are kept exactly as printed; making them safe to extract is the
// extractor's business.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct L7ZipProperty {
    std::string key;
    std::string value;
};

// "Key = Value" lines in the order printed.
struct L7ZipRecord {
    std::vector<L7ZipProperty> properties;

    // The value of the key; null when the record has no such key.
    const std::string* Find(std::string_view key) const;
    // The value of the key, "" when the record has none.
    std::string_view Value(std::string_view key) const;
    bool Empty() const { return properties.empty(); }
};

// One archive level.
struct L7ZipArchiveBlock {
    L7ZipRecord properties;
    std::vector<std::string> notes;  // its lines without " = "
    L7ZipRecord innerItem;           // the "----" record of the inner archive; empty at the last level
};

// One entry of a listing.
struct L7ZipEntry {
    std::string path;  // the full name inside the archive, as printed ('/' between folders)
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    bool hasSize = false;        // false when the listing shows none
    bool hasPackedSize = false;  // false for the later entries of a solid block
    std::time_t modified = 0;    // 0 when the listing shows no time
    // Plain listing: the attribute column without leading blanks ("D....",
    // "....A"). Technical listing: the "Attributes" value, else "Mode".
    std::string attributes;
    bool isFolder = false;
};

struct L7ZipListing {
    std::vector<L7ZipArchiveBlock> blocks;  // outermost level first
    bool hasEntrySection = false;           // the table (or the record section) was found
    std::vector<L7ZipEntry> entries;        // in the order listed
    std::vector<L7ZipRecord> records;       // technical listing: the record of each entry

    // The innermost level, whose entries are listed; null without blocks.
    const L7ZipArchiveBlock* Innermost() const;
    // A property of the innermost level ("Type", "Method", "Solid", ...).
    std::string_view Property(std::string_view key) const;
    // True when a line without " = " in any block contains the text.
    bool HasNote(std::string_view text) const;
    // Opened through numbered parts ("Type = Split" at some level).
    bool IsMultiVolume() const;
};

// Reads a plain listing. False when the text holds no archive block, or when
// a table row cannot be read (a row cut short, or the text ends inside the
// table without a line break).
bool L7ZipReadListing(std::string_view output, L7ZipListing& listing);

// The columns of the plain listing, from the dash line under its titles.
struct L7ZipListingColumns {
    std::size_t dateStart = 0, dateEnd = 0;
    std::size_t attributesStart = 0, attributesEnd = 0;
    std::size_t sizeStart = 0, sizeEnd = 0;
    std::size_t packedStart = 0, packedEnd = 0;
    std::size_t nameStart = 0;
};

// How the times of a listing read. Formats that store times in UTC (7z,
// tar, ...) are shown by the tool in the zone's offset of the moment it
// runs, whatever the date: a summer date listed in winter shows an hour
// early. Such a time is read back with that same offset, so that it is the
// stored moment. Formats that store local times (zip's MS-DOS times, cab,
// arj) are shown as stored and read as local times of their own dates.
struct L7ZipTimeReading {
    bool utc = false;
    long offsetNow = 0;  // seconds east of UTC, now
};

// Reads a plain listing while the tool is still writing it, so that the rows
// are dealt with as they come. Feed takes the text so far (which only grows)
// and hands each complete row not yet read to the handler; Finish takes the
// whole text, reads what is left and answers as L7ZipReadListing would, with
// the archive blocks in listing (the entries went to the handler only).
class L7ZipListingReader {
public:
    using EntryHandler = std::function<void(L7ZipEntry& entry)>;

    void Feed(std::string_view text, const EntryHandler& onEntry);
    bool Finish(std::string_view text, L7ZipListing& listing, const EntryHandler& onEntry);
    // How much of the text is read for good (the header and the rows read so
    // far); the caller may drop it and go on with the text that follows,
    // after telling the reader so with Dropped.
    std::size_t Consumed() const { return state_ == State::Header ? 0 : position_; }
    void Dropped(std::size_t count) { position_ -= count; }

private:
    enum class State { Header, Rows, Ended, Failed };
    bool ReadHeader(std::string_view text, std::size_t completeEnd);
    void ReadRows(std::string_view text, std::size_t completeEnd, const EntryHandler& onEntry);

    State state_ = State::Header;
    std::size_t position_ = 0;     // where the next unread line starts
    std::size_t headerTried_ = 0;  // text length at the last look for the header
    L7ZipListing header_;
    L7ZipListingColumns columns_;
    L7ZipTimeReading times_;
    L7ZipEntry entry_;  // reused row by row
};
// Reads a technical listing. False when the text holds no archive block.
bool L7ZipReadTechnicalListing(std::string_view output, L7ZipListing& listing);

// The local time of a listing's "YYYY-MM-DD hh:mm:ss" text (a fraction of a
// second after it is ignored); 0 when the text is blank or not such a time.
std::time_t L7ZipParseTime(std::string_view text);

// True for the archive types (the listing's "Type") whose times are UTC.
bool L7ZipStoresUtcTimes(std::string_view type);
// The reading for a listing of that type, with the zone's offset now.
L7ZipTimeReading L7ZipTimeReadingOf(std::string_view type);
// A listing's time text read so (0 when it is blank or not a time).
std::time_t L7ZipParseToolTime(std::string_view text, const L7ZipTimeReading& reading);
// The local time of the fields a listing shows, as L7ZipParseTime reads them.
std::time_t L7ZipLocalTime(int year, int month, int day, int hour, int minute, int second);

// The name the tool gives the one stream of a compressed file that stores no
// name: the file name of path without its extension; a short tar extension
// (".tgz", ".tbz2", ".txz", ...) becomes ".tar"; a name without extension
// gets "~".
std::string L7ZipStreamName(std::string_view path);
