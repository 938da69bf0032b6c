#pragma once
// The crash report file: written by the crash handler process for the
// process that crashed, found again by the crash reporting of a later start.
//
// Reports live in "CrashReports" inside the log folder ($XDG_STATE_HOME/
// tessary), named "Tessary_<yyyy-mm-dd-hhmmss>_<pid>.crash", in lines of
// "Key: value": "Process:", "Path:", "Identifier:", "Version:", "Date/Time:"
// (local time, "%d-%d-%d %d:%d:%d" and the UTC offset), the signal, the
// crashed thread with its tag, the thread tags, and the crashed thread's
// return addresses, each named by the file mapped there in the crashed
// process and the offset into it.

#include <cstdint>
#include <ctime>

#include "foundation/text/LString.h"

struct LCrashRecord;

inline constexpr const char kLCrashReportIdentifier[] = "com.orvelsoftware.tessary";
inline constexpr const char kLCrashReportVersion[] = "12.00";

// The list of the reports found in the folder: each node owns its text (the
// report's path; may be absent).
struct LCrashReportNode {
    LCrashReportNode* next = nullptr;
    char* text = nullptr;  // allocated with new[]
    std::time_t created = 0;
};
struct LCrashReportList {
    LCrashReportNode* head = nullptr;
    LCrashReportList() = default;
    LCrashReportList(const LCrashReportList&) = delete;
    LCrashReportList& operator=(const LCrashReportList&) = delete;
    ~LCrashReportList();
};
// Takes the nodes from the head in order, deleting each node's text when it
// has one and then the node, until the list is empty.
void FreeCrashReportList(LCrashReportList& list);

// The reports' folder (made private when missing); false when it cannot be.
bool LGetCrashReportFolder(LShortString& folder);
// Writes the report of the record (the crashed process is read through
// <procRoot>/<pid>) into the folder; the path written goes to reportPath.
bool LWriteCrashReport(const LCrashRecord& record, const char* folder, LShortString& reportPath,
                       const char* procRoot = "/proc");
// The newest report in the folder (null: the reports' folder) that names
// this program: "Process:" holds "Tessary", "Path:" the running executable
// from its install prefix's name on, "Identifier:" and the first word of
// "Version:" are exactly this program's, and "Date/Time:" can be read; a
// ".ips" file counts on the time in its name alone. Its creation time goes to
// created (when given). False when there is none.
bool FindLatestCrashReport(LShortString& path, const char* folder = nullptr, std::time_t* created = nullptr);
// The body of the "-crashhandler" process: reads the crash record from its
// standard input and writes the report. False when no record came.
bool RunCrashHandlerProcess();
