/*
 * Turns what the 7-Zip tool prints into archive blocks and entries, for both the plain table and
 * the technical records. Either way ReadBlocks runs first, and the Type of the innermost block
 * then decides how printed times are read. For the table, L7ZipListingReader goes from Header to
 * Rows and on to Ended or Failed: Feed can be called again and again with the growing text, and
 * Finish completes the reading. Between calls the reader keeps the columns, the time reading and
 * the offset of the next unread line. L7ZipReadListing is a single Finish on a fresh reader.
 */
#include "formats/sevenzip/L7ZipListing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <strings.h>

#include "foundation/time/LLocalTimeCache.h"

namespace {

// Walks a text line by line; a line feed ends a line.
class LineReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader and the lines it hands out.
    // ReadHeader depends on those lines pointing into the original text.
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line without its line feed; false at the end of the text.
    // terminated tells whether a line feed ended it.
    bool Next(std::string_view& line, bool& terminated) {
        // A text that ends in a line feed gives no extra empty line: "a\n" yields "a" and then
        // false.
        if (position_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', position_);
        terminated = end != std::string_view::npos;
        if (!terminated) end = text_.size();
        line = text_.substr(position_, end - position_);
        position_ = terminated ? end + 1 : end;
        return true;
    }
    bool Next(std::string_view& line) {
        bool terminated;
        return Next(line, terminated);
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

constexpr std::string_view kSeparator = " = ";

// Splits "Key = Value" at its first " = "; false for a line without one.
bool SplitProperty(std::string_view line, L7ZipProperty& property) {
    // The first separator counts, so "Comment = a = b" has the value "a = b". The blanks are part
    // of the separator: "Comment = " is a property with an empty value, while "Comment =" is not a
    // property.
    std::size_t at = line.find(kSeparator);
    if (at == std::string_view::npos) return false;
    property.key.assign(line.substr(0, at));
    property.value.assign(line.substr(at + kSeparator.size()));
    return true;
}

// Reads the archive blocks: from the first line "--" to the empty line after
// the last block. False when there is no block.
bool ReadBlocks(LineReader& lines, L7ZipListing& listing) {
    std::string_view line;
    bool found = false;
    while (lines.Next(line)) {
        if (line == "--") {
            found = true;
            break;
        }
    }
    if (!found) return false;
    listing.blocks.emplace_back();
    // Points into the vector, and emplace_back may move its elements. The pointer is therefore
    // taken anew after each block is added.
    L7ZipRecord* target = &listing.blocks.back().properties;
    while (lines.Next(line)) {
        if (line.empty()) break;
        if (line == "--") {
            listing.blocks.emplace_back();
            target = &listing.blocks.back().properties;
            continue;
        }
        if (line == "----") {
            // The record stays with the outer block. The next "--" line opens a new block and
            // moves the target there.
            target = &listing.blocks.back().innerItem;
            continue;
        }
        L7ZipProperty property;
        if (!SplitProperty(line, property)) {
            listing.blocks.back().notes.emplace_back(line);
            continue;
        }
        if (property.value.empty()) {
            // A multi-line value: the lines from "{" to "}" are its text.
            LineReader lookAhead = lines;
            // The look-ahead works on a copy of the reader. lines moves forward only when "{"
            // follows; otherwise the next line is still unread and is handled as a line of its
            // own.
            std::string_view next;
            if (lookAhead.Next(next) && next == "{") {
                lines = lookAhead;
                // Lines inside the braces skip the tests above, so an empty line or a "--" in a
                // comment does not end the block. Without a closing "}" the value runs to the end
                // of the text.
                while (lines.Next(next) && next != "}") {
                    if (!property.value.empty()) property.value += '\n';
                    property.value.append(next);
                }
            }
        }
        target->properties.push_back(std::move(property));
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a decimal text; false when it is not one or does not fit.
bool ParseDecimal(std::string_view digits, std::uint64_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return false;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so value cannot wrap. At 1844674407370955161 a digit 5 passes
        // and gives UINT64_MAX; for a digit 6 the limit drops to 1844674407370955160 and the text
        // is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// A size value of a record: absent or blank gives no value.
void ReadSize(const L7ZipRecord& record, std::string_view key, std::uint64_t& value, bool& present) {
    const std::string* text = record.Find(key);
    present = text != nullptr && ParseDecimal(*text, value);
    // A failed parse can leave the digits read so far in value, as "12x" leaves 12, so it is
    // cleared here.
    if (!present) value = 0;
}

using Columns = L7ZipListingColumns;

// A line of at least five runs of dashes separated by blanks.
bool ReadColumns(std::string_view line, Columns& columns) {
    // The five-run minimum keeps "--", "----" and the ten-dash line from being taken for the
    // table. Runs of 19, 5, 12, 12 and 24 dashes, with two blanks before the last and one between
    // the others, give date [0,19), attributes [20,25), size [26,38), packed size [39,51) and a
    // name start of 53.
    if (line.empty() || line[0] != '-') return false;
    std::size_t starts[5], ends[5];
    std::size_t runs = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] != '-') return false;
        std::size_t start = i;
        while (i < line.size() && line[i] == '-') ++i;
        // Runs past the fifth are counted but not stored. The end of the fifth is not kept either,
        // because a name reaches to the end of its row.
        if (runs < 5) {
            starts[runs] = start;
            ends[runs] = i;
        }
        ++runs;
    }
    if (runs < 5) return false;
    columns = {starts[0], ends[0], starts[1], ends[1], starts[2], ends[2], starts[3], ends[3], starts[4]};
    return true;
}

bool AllBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Reads a right-aligned number in [start, end) + shift. A number wider than
// its column runs on to the right and adds its overflow to shift. A blank
// field gives no value.
bool ReadNumberColumn(std::string_view row, std::size_t start, std::size_t end, std::size_t& shift,
                      std::uint64_t& value, bool& present) {
    // Both bounds move by the overflow of the columns before this one, so columns must be read
    // from left to right with the same shift.
    start += shift;
    end += shift;
    present = false;
    value = 0;
    if (row.size() < end) return false;
    std::size_t i = start;
    while (i < end && row[i] == ' ') ++i;
    // A blank field is a success without a value; false is kept for rows that do not fit the
    // table.
    if (i == end) return true;
    std::size_t digitsStart = i;
    while (i < row.size() && IsDigit(row[i])) ++i;
    // Digits that stop inside the column may be followed only by blanks. This also refuses a field
    // that starts with something other than a digit.
    if (i < end && !AllBlank(row.substr(i, end - i))) return false;
    if (!ParseDecimal(row.substr(digitsStart, i - digitsStart), value)) return false;
    // With the size column at [26,38), a 14-digit size fills [26,40) and shift becomes 2. The
    // packed size is then looked for in [41,53) instead of [39,51).
    if (i > end) shift += i - end;
    present = true;
    return true;
}

// Fills entry from one table row. Each field is assigned on success, which lets the reader reuse
// one entry even after a handler has moved its contents away. After false the entry may be half
// filled.
bool ReadRow(std::string_view row, const Columns& columns, const L7ZipTimeReading& times, L7ZipEntry& entry) {
    // Covers the two substr calls below, which would throw if their start lay beyond the row. Date
    // and attributes stand left of the numbers, so no shift applies to them.
    if (row.size() < columns.attributesEnd) return false;
    entry.modified = L7ZipParseToolTime(row.substr(columns.dateStart, columns.dateEnd - columns.dateStart), times);
    std::string_view attributes = row.substr(columns.attributesStart, columns.attributesEnd - columns.attributesStart);
    std::size_t firstMark = attributes.find_first_not_of(' ');
    entry.attributes.assign(firstMark == std::string_view::npos ? std::string_view() : attributes.substr(firstMark));
    entry.isFolder = !entry.attributes.empty() && entry.attributes[0] == 'D';
    std::size_t shift = 0;
    if (!ReadNumberColumn(row, columns.sizeStart, columns.sizeEnd, shift, entry.size, entry.hasSize)) return false;
    if (!ReadNumberColumn(row, columns.packedStart, columns.packedEnd, shift, entry.packedSize, entry.hasPackedSize)) {
        return false;
    }
    const std::size_t gapStart = columns.packedEnd + shift;
    const std::size_t nameStart = columns.nameStart + shift;
    // The name needs at least one character, and all between the packed size and the name must be
    // blank. Text in that gap means the columns do not match the row. Blanks from nameStart on
    // belong to the name.
    if (row.size() <= nameStart || !AllBlank(row.substr(gapStart, nameStart - gapStart))) return false;
    entry.path.assign(row.substr(nameStart));
    return true;
}

}  // namespace

// With duplicate keys the first one printed wins. The pointer is valid only while the record's
// properties stay unchanged.
const std::string* L7ZipRecord::Find(std::string_view key) const {
    for (const L7ZipProperty& property : properties) {
        if (property.key == key) return &property.value;
    }
    return nullptr;
}

std::string_view L7ZipRecord::Value(std::string_view key) const {
    const std::string* value = Find(key);
    return value ? std::string_view(*value) : std::string_view();
}

const L7ZipArchiveBlock* L7ZipListing::Innermost() const { return blocks.empty() ? nullptr : &blocks.back(); }

std::string_view L7ZipListing::Property(std::string_view key) const {
    const L7ZipArchiveBlock* block = Innermost();
    return block ? block->properties.Value(key) : std::string_view();
}

bool L7ZipListing::HasNote(std::string_view text) const {
    for (const L7ZipArchiveBlock& block : blocks) {
        for (const std::string& note : block.notes) {
            if (note.find(text) != std::string::npos) return true;
        }
    }
    return false;
}

bool L7ZipListing::IsMultiVolume() const {
    for (const L7ZipArchiveBlock& block : blocks) {
        if (block.properties.Value("Type") == "Split" || block.properties.Value("Multivolume") == "+") return true;
    }
    return false;
}

bool L7ZipReadListing(std::string_view output, L7ZipListing& listing) {
    L7ZipListingReader reader;
    std::vector<L7ZipEntry> entries;
    // After a false result, the rows read before the failure are still passed on in
    // listing.entries.
    const bool read = reader.Finish(output, listing, [&](L7ZipEntry& entry) { entries.push_back(std::move(entry)); });
    listing.entries = std::move(entries);
    return read;
}

bool L7ZipListingReader::ReadHeader(std::string_view text, std::size_t completeEnd) {
    // The blocks end before the dash line under the column titles: once that
    // line is in, everything above it is whole.
    LineReader lines(text.substr(0, completeEnd));
    // Filled locally and moved into header_ only once the dash line is found. A failed attempt
    // leaves the reader as it was, so it can be repeated with more text.
    L7ZipListing header;
    if (!ReadBlocks(lines, header)) return false;
    std::string_view line;
    while (lines.Next(line)) {
        if (ReadColumns(line, columns_)) {
            header.hasEntrySection = true;
            // Fixed once for the whole table, so all rows are read with the same zone offset even
            // if the zone's offset changes while the tool runs.
            times_ = L7ZipTimeReadingOf(header.Property("Type"));
            header_ = std::move(header);
            // The line is a view into text, so the pointer difference is its offset. The 1 steps
            // over the line feed, and position_ is then the start of the first row.
            position_ = static_cast<std::size_t>(line.data() + line.size() - text.data()) + 1;
            state_ = State::Rows;
            return true;
        }
    }
    return false;
}

void L7ZipListingReader::ReadRows(std::string_view text, std::size_t completeEnd, const EntryHandler& onEntry) {
    // completeEnd must lie just after a line feed, so the find below succeeds for each line that
    // starts before it. A cut-off last line is left for a later call.
    while (state_ == State::Rows && position_ < completeEnd) {
        const std::size_t end = text.find('\n', position_);
        const std::string_view line = text.substr(position_, end - position_);
        position_ = end + 1;
        // A leading dash marks the line that closes the table, so the totals below it are not read
        // as a row.
        if (!line.empty() && line[0] == '-') {
            state_ = State::Ended;
        } else if (ReadRow(line, columns_, times_, entry_)) {
            onEntry(entry_);
        } else {
            // Nothing leads out of this state: later Feed calls hand out no more rows, and Finish
            // returns false.
            state_ = State::Failed;
        }
    }
}

void L7ZipListingReader::Feed(std::string_view text, const EntryHandler& onEntry) {
    const std::size_t lastBreak = text.rfind('\n');
    if (lastBreak == std::string_view::npos) return;
    const std::size_t completeEnd = lastBreak + 1;
    // The header is looked for again only when more text came, and only in
    // a text of reasonable size (a listing's header is short).
    if (state_ == State::Header && completeEnd > headerTried_ && completeEnd < (1u << 20)) {
        headerTried_ = completeEnd;
        ReadHeader(text, completeEnd);
    }
    // Tested separately from the header, so rows that arrived along with the dash line are handed
    // out in the same call.
    if (state_ == State::Rows) ReadRows(text, completeEnd, onEntry);
}

bool L7ZipListingReader::Finish(std::string_view text, L7ZipListing& listing, const EntryHandler& onEntry) {
    listing = L7ZipListing();
    if (state_ == State::Header) {
        if (!ReadHeader(text, text.size())) {
            // No table: the blocks alone (the last line may lack its break).
            LineReader lines(text);
            // Blocks without a table count as success. Callers tell the case apart by
            // hasEntrySection, which stays false.
            return ReadBlocks(lines, listing);
        }
    }
    if (state_ == State::Rows) {
        const std::size_t lastBreak = text.rfind('\n');
        ReadRows(text, lastBreak == std::string_view::npos ? 0 : lastBreak + 1, onEntry);
    }
    // A last line without its break: the closing line is fine, a row means
    // the table is cut off and what was read cannot be trusted to be whole.
    if (state_ == State::Rows && position_ < text.size() && text[position_] == '-') state_ = State::Ended;
    // Copied for a failed table too, so the archive's type and notes are available after a false
    // result.
    listing.blocks = header_.blocks;
    listing.hasEntrySection = header_.hasEntrySection;
    return state_ == State::Ended;
}

bool L7ZipReadTechnicalListing(std::string_view output, L7ZipListing& listing) {
    listing = L7ZipListing();
    LineReader lines(output);
    if (!ReadBlocks(lines, listing)) return false;
    std::string_view line;
    while (lines.Next(line)) {
        if (line == "----------") {
            listing.hasEntrySection = true;
            break;
        }
    }
    // Also true without the ten-dash line, so a caller that needs entries must check
    // hasEntrySection as well.
    if (!listing.hasEntrySection) return true;
    const L7ZipTimeReading times = L7ZipTimeReadingOf(listing.Property("Type"));
    L7ZipRecord record;
    // Runs at each empty line and once after the loop, since the last record may have no empty
    // line after it. Empty records are skipped, so repeated empty lines add nothing.
    auto finishRecord = [&] {
        if (record.Empty()) return;
        L7ZipEntry entry;
        if (const std::string* path = record.Find("Path")) {
            entry.path = *path;
        } else {
            entry.path = L7ZipStreamName(listing.Property("Path"));
        }
        ReadSize(record, "Size", entry.size, entry.hasSize);
        ReadSize(record, "Packed Size", entry.packedSize, entry.hasPackedSize);
        entry.modified = L7ZipParseToolTime(record.Value("Modified"), times);
        const std::string* attributes = record.Find("Attributes");
        // An "Attributes" key that is present but empty still wins over "Mode".
        entry.attributes = attributes ? *attributes : std::string(record.Value("Mode"));
        entry.isFolder =
            record.Value("Folder") == "+" || (attributes && !attributes->empty() && (*attributes)[0] == 'D');
        // Entry and record are pushed together, so entries[i] and records[i] describe the same
        // item. L7ZipFormatItemProperties depends on these matching indexes.
        listing.entries.push_back(std::move(entry));
        listing.records.push_back(std::move(record));
        // A moved-from record has no guaranteed content, so a new one is put in its place.
        record = L7ZipRecord();
    };
    while (lines.Next(line)) {
        if (line.empty()) {
            finishRecord();
            continue;
        }
        L7ZipProperty property;
        if (SplitProperty(line, property)) record.properties.push_back(std::move(property));
    }
    finishRecord();
    return true;
}

namespace {

// "year-month-day hour:minute:second" (each at most 9 digits) into fields;
// false when the text is not such a time.
bool ReadTimeFields(std::string_view text, int (&fields)[6]) {
    const char separators[6] = {'-', '-', ' ', ':', ':', 0};
    std::size_t i = 0;
    for (int field = 0; field < 6; ++field) {
        std::size_t start = i;
        int value = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 9) value = value * 10 + (text[i++] - '0');
        if (i == start) return false;
        fields[field] = value;
        if (separators[field] != 0) {
            if (i >= text.size() || text[i] != separators[field]) return false;
            ++i;
        }
    }
    return true;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are lowered by 399 first. January of year
    // 0 counts as year -1 and lands in era -1, which keeps yearOfEra at 399 and not negative.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // The term with 153 gives the days before a month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::time_t L7ZipParseTime(std::string_view text) {
    int fields[6];
    if (!ReadTimeFields(text, fields)) return 0;
    return L7ZipLocalTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

bool L7ZipStoresUtcTimes(std::string_view type) {
    for (const char* utc : {"7z", "tar", "gzip", "bzip2", "xz", "cpio", "Ar", "Rpm", "Iso", "Udf", "wim", "SquashFS"}) {
        // Equal lengths are required because a string_view need not end in a zero byte, and so
        // that a longer type starting with "7z" does not match.
        if (type.size() == std::strlen(utc) && strncasecmp(type.data(), utc, type.size()) == 0) return true;
    }
    return false;
}

L7ZipTimeReading L7ZipTimeReadingOf(std::string_view type) {
    L7ZipTimeReading reading;
    reading.utc = L7ZipStoresUtcTimes(type);
    if (reading.utc) {
        const std::time_t now = std::time(nullptr);
        struct tm local {};
        // If the local time cannot be had, the offset stays 0 and the shown times are taken as
        // UTC.
        if (localtime_r(&now, &local) != nullptr) reading.offsetNow = local.tm_gmtoff;
    }
    return reading;
}

std::time_t L7ZipParseToolTime(std::string_view text, const L7ZipTimeReading& reading) {
    if (!reading.utc) return L7ZipParseTime(text);
    int fields[6];
    // DaysFromCivil does not check its input, so the ranges are checked here. The length of the
    // month is not: April 31 counts as May 1. Fields come from digits alone and cannot be
    // negative.
    if (!ReadTimeFields(text, fields) || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 ||
        fields[3] > 23 || fields[4] > 59 || fields[5] > 60)
        return 0;
    const std::int64_t shown = DaysFromCivil(fields[0], static_cast<unsigned>(fields[1]), static_cast<unsigned>(fields[2])) * 86400 +
                               fields[3] * 3600 + fields[4] * 60 + fields[5];
    // With an offset of 3600, "1970-01-02 01:00:00" is 90000 seconds as shown and 86400 as the
    // stored moment.
    return static_cast<std::time_t>(shown - reading.offsetNow);
}

std::time_t L7ZipLocalTime(int year, int month, int day, int hour, int minute, int second) {
    const std::time_t value = LCachedLocalTime(year, month, day, hour, minute, second);
    // Maps the error value -1 to 0, which entries use for no time.
    return value == -1 ? 0 : value;
}

std::string L7ZipStreamName(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    // Only the part after the last slash is searched, so a dot in a folder name does not count. A
    // leading dot starts no extension: ".profile" becomes ".profile~", while "a.tar.bz2" becomes
    // "a.tar".
    if (dot == std::string_view::npos || dot == 0) return std::string(name) + "~";
    std::string extension(name.substr(dot));
    for (const char* tarExtension : {".tgz", ".tpz", ".tbz", ".tbz2", ".txz", ".taz", ".tlz", ".tzst"}) {
        if (strcasecmp(extension.c_str(), tarExtension) == 0) return std::string(name.substr(0, dot)) + ".tar";
    }
    return std::string(name.substr(0, dot));
}
