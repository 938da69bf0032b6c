#pragma once
// Reading what the arj tool (3.10) prints: its verbose listing ("arj v") and
// the verdict on a run.
//
// The listing gives two lines per entry:
//
//   003) folder/c.txt
//    11 UNIX              6          6 1.000 26-12-12 04:59:21 -rw-r--r-- ---  +0
//
// a sequence number and the full stored path (raw bytes, '/' between
// folders), then at fixed columns the original size (13-22), the compressed
// size (24-33), the date as YY-MM-DD (41-48), the time (50-57), the
// attributes (59-68: a Unix mode string, 'd' first for a folder) and the
// BPMGS flags (74-78: the method digit at 76, '1' at 77 when the data is
// encrypted). Lines of access and creation times follow; they are skipped.
//
// The tool prints "Archive created: ..." for every existing archive it opens,
// so that text proves nothing. A run succeeded when the tool exited with 0
// and printed no "error(s)!" line.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/process/LToolCommand.h"

struct LArjEntry {
    std::uint32_t sequence = 0;
    std::string name;  // the stored path
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::time_t modified = 0;  // local time
    std::string attributes;    // as printed ("-rw-r--r--")
    bool isFolder = false;
    bool encrypted = false;
};

// Parses a listing. False when the output holds no entry table (not a
// listing). Entries whose data line does not read as one are left out and
// counted in `unreadable` (when given).
bool LArjParseListing(std::string_view output, std::vector<LArjEntry>& entries, std::size_t* unreadable = nullptr);

// The time of a listed "YY-MM-DD" date and "hh:mm:ss" time, local time. The
// two-digit year is read in the tool's range from 1980: 80-99 are 1980-1999,
// 00-79 are 2000-2079. -1 when the texts are no date and time.
std::time_t LArjListedTime(std::string_view date, std::string_view time);

// True when the run ended by itself with exit code 0 and without an
// "error(s)!" line.
bool LArjRunSucceeded(const LToolResult& result);
// True when the output shows a password that does not decrypt the data.
bool LArjShowsWrongPassword(std::string_view output);
// True when the output shows encrypted entries skipped for want of a password.
bool LArjShowsPasswordNeeded(std::string_view output);

// The tool's own words on what went wrong (its last error line, such as
// "Can't read file or unexpected end of file"), or "" when it printed none.
std::string LArjFailureLine(std::string_view output);
