/*
 * Turns the tool's printed text into entries, times and verdicts. LArjParseListing finds the
 * table, pairs each name line with the data line after it, and hands them to ParseNameLine and
 * ParseDataLine, which cut fields with Column and check them with ParseNumber and LArjListedTime.
 * The remaining functions search the output of a run for known phrases. Nothing here keeps state
 * between calls.
 */
#include "formats/arj/LArjListing.h"

#include <cstdio>
#include <cstring>

namespace {

// Columns of the data line.
constexpr std::size_t kSizeStart = 13, kSizeEnd = 23;
// Starts are zero-based and ends are exclusive: 24 to 34 covers the ten characters 24 through 33.
constexpr std::size_t kPackedStart = 24, kPackedEnd = 34;
constexpr std::size_t kDateStart = 41, kDateLength = 8;
constexpr std::size_t kTimeStart = 50, kTimeLength = 8;
constexpr std::size_t kAttributesStart = 59, kAttributesEnd = 69;
constexpr std::size_t kEncryptedColumn = 77;

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimRight(text);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// Clips the field to the line, since substr throws when the start lies beyond the end. A short
// line gives a short or empty field, which the number and time parsers then refuse.
std::string_view Column(std::string_view line, std::size_t start, std::size_t end) {
    if (start >= line.size()) return {};
    return line.substr(start, std::min(end, line.size()) - start);
}

// A decimal number filling the (trimmed) field.
bool ParseNumber(std::string_view field, std::uint64_t& value) {
    field = Trim(field);
    // Nineteen digits at most: the largest such number, 9999999999999999999, still fits 64 bits,
    // so the sum below cannot overflow.
    if (field.empty() || field.size() > 19) return false;
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// "NNN) name": the sequence number and the name.
bool ParseNameLine(std::string_view line, std::uint32_t& sequence, std::string_view& name) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    // At most nine digits, so the value fits 32 bits. In "003) folder/c.txt" digits is 3 and the
    // name starts at index 5.
    if (digits < 3 || digits > 9 || line.size() < digits + 2 || line[digits] != ')' || line[digits + 1] != ' ') {
        return false;
    }
    std::uint64_t value = 0;
    if (!ParseNumber(line.substr(0, digits), value)) return false;
    sequence = static_cast<std::uint32_t>(value);
    name = line.substr(digits + 2);
    // Only a carriage return is removed; trailing spaces may belong to the stored name.
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    return !name.empty();
}

bool ParseDataLine(std::string_view line, LArjEntry& entry) {
    // Requires the line to reach the attributes column. The leading space tells it from a name
    // line, which starts with a digit.
    if (line.size() < kAttributesStart + 1 || line[0] != ' ') return false;
    if (!ParseNumber(Column(line, kSizeStart, kSizeEnd), entry.size)) return false;
    if (!ParseNumber(Column(line, kPackedStart, kPackedEnd), entry.packedSize)) return false;
    entry.modified = LArjListedTime(Column(line, kDateStart, kDateStart + kDateLength),
                                    Column(line, kTimeStart, kTimeStart + kTimeLength));
    if (entry.modified == -1) return false;
    entry.attributes = std::string(Trim(Column(line, kAttributesStart, kAttributesEnd)));
    // A Unix mode string starts with 'd' for a folder; MS-DOS attribute
    // strings mark it with 'D'.
    entry.isFolder =
        (!entry.attributes.empty() && entry.attributes[0] == 'd') || entry.attributes.find('D') != std::string::npos;
    // A line that ends before this column is taken as not encrypted.
    entry.encrypted = line.size() > kEncryptedColumn && line[kEncryptedColumn] == '1';
    return true;
}

}  // namespace

bool LArjParseListing(std::string_view output, std::vector<LArjEntry>& entries, std::size_t* unreadable) {
    entries.clear();
    if (unreadable != nullptr) *unreadable = 0;
    // The leading newline makes the rule match only at the start of a line.
    const std::size_t table = output.find("\n------------ ");
    if (table == std::string_view::npos) return false;
    // Searching from table + 1 skips the newline that was just matched, so this finds the end of
    // the rule line itself.
    std::size_t at = output.find('\n', table + 1);
    std::string_view pendingName;
    std::uint32_t pendingSequence = 0;
    bool pending = false;
    while (at != std::string_view::npos && at < output.size()) {
        const std::size_t start = at + 1;
        std::size_t end = output.find('\n', start);
        const std::string_view line =
            output.substr(start, (end == std::string_view::npos ? output.size() : end) - start);
        // On a last line without a newline this becomes npos, which ends the loop after that line
        // has been handled.
        at = end;
        if (line.rfind("------------ ", 0) == 0) break;  // the table's end
        std::uint32_t sequence = 0;
        std::string_view name;
        if (pending) {
            LArjEntry entry;
            // A name is completed only by the line directly after it. Once the entry is stored,
            // the lines of extra times match neither form and drop out.
            if (ParseDataLine(line, entry)) {
                entry.sequence = pendingSequence;
                entry.name = std::string(pendingName);
                entries.push_back(std::move(entry));
                pending = false;
                continue;
            }
            // The line that failed as data is still tried as a name below. With "003) a" followed
            // directly by "004) b", 003 is counted as unreadable and 004 becomes the pending name.
            if (unreadable != nullptr) ++*unreadable;
            pending = false;
        }
        if (ParseNameLine(line, sequence, name)) {
            pending = true;
            pendingSequence = sequence;
            pendingName = name;
        }
    }
    // The table ended right after a name line, so that entry has no data either.
    if (pending && unreadable != nullptr) ++*unreadable;
    return true;
}

std::time_t LArjListedTime(std::string_view date, std::string_view time) {
    if (date.size() != 8 || time.size() != 8) return -1;
    const std::string text = std::string(date) + " " + std::string(time);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // Exactly six conversions must succeed; the final %c catches a leftover character, which would
    // make it seven.
    if (std::sscanf(text.c_str(), "%2d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail) !=
        6) {
        return -1;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 61) return -1;
    std::tm parts{};
    // 85 becomes 1985 and is stored as 85; 26 becomes 2026 and is stored as 126, since tm_year
    // counts from 1900.
    parts.tm_year = (year >= 80 ? 1900 + year : 2000 + year) - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applied on that date.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

bool LArjRunSucceeded(const LToolResult& result) {
    return result.ExitedWith(0) && result.output.find("error(s)!") == std::string::npos;
}

bool LArjShowsWrongPassword(std::string_view output) {
    return output.find("Bad file data or bad password") != std::string_view::npos;
}

bool LArjShowsPasswordNeeded(std::string_view output) {
    return output.find("File is password encrypted") != std::string_view::npos;
}

std::string LArjFailureLine(std::string_view output) {
    std::string found;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = Trim(output.substr(start, end - start));
        start = end + 1;
        // Progress is drawn with backspaces; the words after the last one count.
        const std::size_t backspace = line.find_last_of('\b');
        // For "50%\b\b\bCRC error" the line becomes "CRC error", so the tests for a phrase at the
        // start of a line work.
        if (backspace != std::string_view::npos) line = Trim(line.substr(backspace + 1));
        if (line.rfind("Can't ", 0) == 0 || line.find("is not an ARJ archive") != std::string_view::npos ||
            line.find("Bad file data or bad password") != std::string_view::npos ||
            line.rfind("File is password encrypted", 0) == 0 || line.find("CRC error") != std::string_view::npos ||
            line.rfind("Error (", 0) == 0 || line.find("Not enough") != std::string_view::npos) {
            // Overwritten by each later match, so the last error line is the one returned.
            found = std::string(line);
        }
    }
    return found;
}
