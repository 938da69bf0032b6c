/*
 * Notices a marker left by a run that did not end normally and turns it into a bug page and an
 * upload. CheckAbnormalTermination takes the running lock, then either stamps it with the start
 * time or, for a leftover, asks two questions that lead to ReportCrash. ReportCrash collects the
 * system's details through the query builders, opens the page and then uploads the report that
 * FindLatestCrashReport picked. The lock from LGetRunningLock is the state that the check and
 * EndAbnormalTerminationCheck share.
 */
#include "services/core/crash/LCrashDetection.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/memory/LSystemMemory.h"
#include "foundation/settings/Settings.h"
#include "foundation/startup/LRunningLock.h"
#include "foundation/system/LCrashSignals.h"
#include "foundation/system/LHardwareInfo.h"
#include "foundation/system/LRandom.h"
#include "foundation/system/LSystemVersion.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LMultipartUpload.h"
#include "services/core/crash/LCrashReportFile.h"

namespace {

constexpr std::int64_t kClockSlackMs = 2000;
constexpr int kSecondQuestionPauseMs = 600;
constexpr std::int64_t kUploadTimeoutMs = 60000;
constexpr std::size_t kDataLimit = 8192;
constexpr const char* kLeftoverDumps[] = {"Tessary_IP_842985.dmp", "Tessary_HM_842985.dmp"};

struct Times {
    std::int64_t seconds;
    std::int64_t milliseconds;  // seconds x 1000 + microseconds / 1000, in 32 bits
};

Times Now() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Unsigned arithmetic makes the product wrap in a defined way: 4294968 seconds give
    // 4294968000, which is kept as 704.
    const std::uint32_t ms =
        static_cast<std::uint32_t>(now.tv_sec) * 1000u + static_cast<std::uint32_t>(now.tv_usec / 1000);
    return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int64_t>(ms)};
}

bool WriteAll(int fd, const void* bytes, std::size_t length) {
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken. A
        // signal's interruption is retried; any other failure gives up and may leave a part
        // written.
        const ssize_t n = write(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

void DeleteLeftoverDumps() {
    LShortString folder;
    // With an empty folder name the paths below would start at the root, so nothing is deleted
    // then. A dump that is not there is no error, and unlink's result is ignored.
    if (!GetAppSupportFolder(folder) || folder.IsEmpty()) return;
    for (const char* name : kLeftoverDumps) unlink((std::string(folder.c_str()) + "/" + name).c_str());
}

void AppendDecimal(std::string& out, long long value) { out += std::to_string(value); }

}  // namespace

// The marker is the running lock's file: one name for both, a user name
// with a '/' kept inside the caches folder.
bool LGetRunMarkerPath(LShortString& path) { return LRunningLock::LockPath(path); }

void CheckAbnormalTermination(void* ownerView) {
    LRunningLock& marker = LGetRunningLock();
    // A second call while this process holds the marker changes nothing, so the stamp keeps the
    // first start time.
    if (marker.IsHeld()) return;
    const Times now = Now();
    // Private like every marker (0600), locked while the program runs; a
    // copy that still runs holds it, and then nothing is asked.
    bool leftBehind = false;
    if (marker.Acquire(&leftBehind) != LLockFileState::Held) return;
    if (!leftBehind) {
        // These 16 bytes are what the next start reads back. If the write falls short, that read
        // fails its size test and no question is asked.
        const std::int64_t stamp[2] = {now.seconds, now.milliseconds};
        // The running lock lets go of it (deleting it while still held) at
        // any normal end of the process.
        WriteAll(marker.Descriptor(), stamp, sizeof stamp);
        return;
    }
    // The marker survived a run that is no longer going: its start time is
    // read, and it goes (this run is asked about it instead of marked).
    std::int64_t stamp[2] = {0, 0};
    // The read has to come before Release, which closes and deletes the file.
    const bool read16 = pread(marker.Descriptor(), stamp, sizeof stamp, 0) == static_cast<ssize_t>(sizeof stamp);
    marker.Release();
    if (!read16) return;
    // Both clocks went on together only when the system clock was not set
    // in between; the millisecond clock wraps in 32 bits.
    const std::uint32_t expected = static_cast<std::uint32_t>(stamp[1] + (now.seconds - stamp[0]) * 1000);
    // The unsigned difference wraps and the signed cast reads it as a short distance either way: 5
    // against an expected 4294967290 gives 11.
    const std::int64_t drift = static_cast<std::int32_t>(static_cast<std::uint32_t>(now.milliseconds) - expected);
    if (drift <= -kClockSlackMs || drift >= kClockSlackMs) return;
    // Without a bug page to report to nothing is asked; a crash file stays.
    LShortString bugHost;
    if (!LEndpointTable::Get(kEndpointBugReport, bugHost)) return;

    if (!LMessageBoxAsk(ownerView, kLAbnormalTerminationQuestion, kLAbnormalTerminationTitle, "It Crashed",
                        "Something Else")) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kSecondQuestionPauseMs));
    if (LMessageBoxAsk(ownerView, kLAbnormalTerminationReport, kLAbnormalTerminationTitle, "Report Bug", "No")) {
        ReportCrash(true, nullptr);
    }
}

void EndAbnormalTerminationCheck() {
    LGetRunningLock().Release();
    DeleteLeftoverDumps();
}

// Every name is written with a leading '&', since the text follows earlier fields. Values go in
// raw and the callers encode the whole string afterwards. Two devices A and B give
// "&disp=GPU0:A,GPU1:B".
void BuildSystemInfoQuery(std::string& text) {
    text += "&memphys=";
    AppendDecimal(text, static_cast<long long>(LGetPhysicalMemory() / (1024 * 1024)));
    text += "&cpu=";
    char cpu[512];
    // The count is of configured processors, which includes those that are offline. A brand too
    // long for the buffer is cut, not overrun.
    std::snprintf(cpu, sizeof cpu, "%s (%d CPUs)", LGetProcessorBrand().c_str(),
                  static_cast<int>(sysconf(_SC_NPROCESSORS_CONF)));
    text += cpu;
    text += "&disp=";
    const std::vector<std::string> devices = LGetGraphicsDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        char device[300];
        std::snprintf(device, sizeof device, "%sGPU%zu:%s", i == 0 ? "" : ",", i, devices[i].c_str());
        text += device;
    }
}

void EncodeSystemInfo(char* out, std::size_t size) {
    if (size == 0) return;
    std::string raw;
    BuildSystemInfoQuery(raw);
    std::string encoded;
    // One byte is held back for the terminating zero, which the copy of size() + 1 bytes brings
    // along.
    LUrlEncodeAppendLimited(encoded, raw, size - 1);
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
}

void BuildCrashReportQuery(char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    // A missing or zero time stands for no record, and out stays the empty string set above.
    if (SettingsReadInt64("RDF", "Time", 0) == 0) return;
    char id[kSettingsTextSize], thread[kSettingsTextSize];
    SettingsReadStringCurrentUser("RDF", "ID", "", id);
    SettingsReadStringCurrentUser("RDF", "Thread", "", thread);
    std::string query = "id=";
    LUrlEncodeAppendLimited(query, id, 259);
    if (query.size() < 259) query += "&th=";
    LUrlEncodeAppendLimited(query, thread, 259);
    if (query.size() < 259) query += "&cs=";
    // The length tests come before the separators are added, so one may cross the limit: 257 bytes
    // pass, become 261 with "&th=" and are cut back to 259 here.
    if (query.size() > 259) query.resize(259);
    std::string encoded;
    // The second encoding hides the query's own '&' and '=', so that ReportCrash can pass all of
    // it as the single value of "rdf".
    LUrlEncodeAppendLimited(encoded, query, size - 1);
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
}

std::string LBuildCrashDumpName() {
    if (!LIsRandomSeeded()) LSeedRandom();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char name[128];
    // The time is UTC, and the random four digits tell apart names made within one second, as in
    // "Mac_Tessary_2026-03-05-08-07-09-0042.crash".
    std::snprintf(name, sizeof name, "Mac_%s_%.4d-%.2d-%.2d-%.2d-%.2d-%.2d-%04d.crash", "Tessary", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, std::rand() % 10000);
    return name;
}

void ReportCrash(bool search, void* ownerView) {
    // The page carries details of the system: only to a configured bug page.
    LShortString bugHost;
    if (!LEndpointTable::Get(kEndpointBugReport, bugHost)) return;
    char iid[kSettingsTextSize];
    SettingsReadStringCurrentUser("Software", "IID", "", iid);
    LShortString report, dump;
    std::string dumpName;
    // The page names a dump only when one is uploaded, to a configured server.
    const bool dumpServer = LEndpointTable::Get(kEndpointDump, dump);
    // From here on an empty dumpName means that nothing is uploaded. The folder is searched only
    // when the caller asked for it and a dump server exists.
    if (search && dumpServer && FindLatestCrashReport(report)) dumpName = LBuildCrashDumpName();

    std::string data;
    if (!dumpName.empty()) data += "dump=" + dumpName + "&";
    char memory[96];
    // Megabyte counts are capped at INT32_MAX before the cast, so they always fit the %d fields.
    std::snprintf(memory, sizeof memory, "memfrhp=%d&memfrlg=%d",
                  static_cast<int>(std::min<std::uint64_t>(LGetAvailableMemory() / (1024 * 1024), INT32_MAX)),
                  static_cast<int>(std::min<std::uint64_t>(LGetFreePhysicalMemory() / (1024 * 1024), INT32_MAX)));
    data += memory;
    data += "&";
    BuildSystemInfoQuery(data);
    std::string encodedData;
    // All details travel as the one value "data", so their separators must be encoded, or the page
    // would take them for parameters of its own.
    LUrlEncodeAppendLimited(encodedData, data, kDataLimit);
    char rdf[kLShortStringSize];
    BuildCrashReportQuery(rdf, sizeof rdf);
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);

    char versionTag[64];
    // The minor number has at least two digits: system 14.5 gives "AbTermOrHang-Mac1405".
    std::snprintf(versionTag, sizeof versionTag, "AbTermOrHang-Mac%d%02d", major, minor);
    const std::string query = std::string("software=Tessary&version=12.00&xi=") + versionTag + "&iid=" + iid +
                              "&data=" + encodedData + "&rdf=" + rdf;
    // The page is opened before the upload, so it neither waits for the transfer nor depends on
    // its outcome.
    if (const std::optional<std::string> url = LEndpointUrl(kEndpointBugReport, "/software/bug.html", query.c_str()))
        OpenURL(url->c_str());
    if (dumpName.empty()) return;

    // The report leaves the machine only for a configured dump server.
    const std::optional<std::string> upload = LEndpointUrl(kEndpointDump, "/minidumpupload", nullptr, "http");
    if (!upload) return;
    const std::string url = *upload;
    const std::string path = report.c_str();
    // The task uses url, path and dumpName by reference, and the file is deleted right after the
    // call. Both need the call to return only when the upload is over.
    LRunProgressTask(ownerView, kLCrashDumpUploadTitle, 0, [&](LWaitable& progress) {
        progress.SetStatusText(kLCrashDumpUploadStatus, 0);
        int status = 0;
        return UploadFileMultipart(progress, url.c_str(), path.c_str(), dumpName.c_str(), "application/octet-stream",
                                   status, kUploadTimeoutMs);
    });
    unlink(path.c_str());
}

void RunCrashHandler() { RunCrashHandlerProcess(); }

// The process started with this argument is the one that runs RunCrashHandler and reads the crash
// record from its standard input.
bool InstallCrashExceptionHandler() { return LInstallCrashSignalHandler("-crashhandler"); }

void RemoveCrashExceptionHandler() { LRemoveCrashSignalHandler(); }
