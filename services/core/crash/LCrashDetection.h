#pragma once
// Noticing that the previous run ended abnormally, and reporting a crash.
//
// A marker file, "_tessary_rl_<login name>" in the caches folder, exists
// only while the program runs: it is made (locked, holding the start time)
// when the main window is created and deleted at a normal end, so a marker
// found at the next start means the previous run crashed or was killed.
// The user is then asked whether it crashed and invited to report it: the
// maker's bug-report page opens with the system's details, and the crash
// report the crash handler wrote is uploaded to the dump server when one is
// configured. Main thread.

#include <cstddef>
#include <string>

#include "foundation/text/LString.h"

inline constexpr const char kLAbnormalTerminationTitle[] = "Abnormal Termination Detected";
inline constexpr const char kLAbnormalTerminationQuestion[] =
    "Did Tessary hang or crash when last run?\r\n\r\nClick 'It Crashed' if Tessary failed. Click 'Something Else' "
    "if it was because of something else (a hard logoff for example) or if you did not notice anything wrong or "
    "don't remember.";
inline constexpr const char kLAbnormalTerminationReport[] =
    "Oops! Tessary had an abnormal termination. Help us fix this problem by clicking 'Report Bug' below and "
    "entering a bug report for our developers.\r\n\r\nWe appreciate your help!";
inline constexpr const char kLCrashDumpUploadTitle[] = "Uploading Crash Dump File";
inline constexpr const char kLCrashDumpUploadStatus[] = "Uploading crash dump file";

// The marker file's path; false when there is no caches folder.
bool LGetRunMarkerPath(LShortString& path);
// Once, when the main window is created: makes the marker, or (when one
// survived a run that is no longer going) asks about it.
void CheckAbnormalTermination(void* ownerView);
// At a normal end: closes and deletes the marker and the leftover dump files.
void EndAbnormalTerminationCheck();

// Opens the bug-report page (only when its host, "bug-report", is
// configured; otherwise nothing happens) and, when a dump server is
// configured and a report is found (search), names the dump on the page,
// uploads it and deletes it.
void ReportCrash(bool search, void* ownerView);

// "&memphys=<MB>&cpu=<brand (n CPUs)>&disp=GPU0:<model>..." appended to text.
void BuildSystemInfoQuery(std::string& text);
// The same, percent-encoded, into out (at most size - 1 bytes).
void EncodeSystemInfo(char* out, std::size_t size);
// "id=...&th=...&cs=" of the crash record in the settings, cut to 259 bytes
// and percent-encoded once more; empty without a record.
void BuildCrashReportQuery(char* out, std::size_t size);
// The file name the report is uploaded as, for the current time.
std::string LBuildCrashDumpName();

// The "-crashhandler" process: writes the report of the crash that started it.
void RunCrashHandler();
// Installs the crash handler of this process (not in the crash handler itself).
bool InstallCrashExceptionHandler();
void RemoveCrashExceptionHandler();
