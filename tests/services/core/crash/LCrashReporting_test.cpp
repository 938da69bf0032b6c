// Crash detection and reporting end to end: a child process crashes on
// purpose, its crash handler (this test program started again with
// "-crashhandler") writes the report, the next start asks about the crash
// and uploads the report to a loopback server.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "foundation/startup/LRunningLock.h"
#include "foundation/threads/LThreadTags.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/endpoints/LNetTestMode.h"
#include "net/http/LMultipartUpload.h"
#include "services/core/crash/LCrashDetection.h"
#include "services/core/crash/LCrashReportFile.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/FakeHttpServer.h"

namespace {

// Started again as the crash handler, this program writes the report and
// ends before the tests run.
struct CrashHandlerMode {
    // A static object's constructor runs before main, so the process can turn into the handler
    // before Google Test starts. No argc or argv is at hand yet, hence the read of
    // /proc/self/cmdline.
    CrashHandlerMode() {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Linux ends each argument with a NUL, so the first NUL closes the program's name and the
        // arguments start right behind it.
        const std::size_t first = all.find('\0');
        if (first == std::string::npos) return;
        // Comparing all the rest, its closing NUL included, demands exactly one argument:
        // "prog\0-crashhandler\0" matches, while a further argument or a longer word makes the
        // test program run as usual.
        if (all.compare(first + 1, std::string::npos, std::string("-crashhandler") + '\0') != 0) return;
        // _exit skips static destructors and exit handlers, which must not run here: statics of
        // other source files may not be constructed yet.
        _exit(RunCrashHandlerProcess() ? 0 : 1);
    }
} theCrashHandlerMode;

// The search returns one report at a time, so each unlink has to succeed for the loop to move on
// and end. Tests call this first because a report left by an earlier one would be taken for their
// own.
void RemoveReports() {
    LShortString folder;
    ASSERT_TRUE(LGetCrashReportFolder(folder));
    LShortString found;
    while (FindLatestCrashReport(found, folder.c_str())) unlink(found.c_str());
}

// A run of the program that crashes: marker made, handler installed, a
// second thread tagged, then a write to an unmapped address.
tessary::test::ChildEnd CrashInChild() {
    // The crash happens in a forked process so that the test program survives it. The child dies
    // before it can call EndAbnormalTerminationCheck, and the marker it leaves is what the
    // parent's later CheckAbnormalTermination asks about.
    tessary::test::ForkedChild child([](int) {
        LogSetThreadTag("MAIN");
        std::thread worker([] { LogSetThreadTag("WRK1"); });
        // The worker has ended before the crash, yet the report is expected to list WRK1: a tag
        // has to outlive its thread.
        worker.join();
        CheckAbnormalTermination(nullptr);
        // Code 3 is an ordinary exit, so a handler that could not be installed shows up as a child
        // that exited and not as one killed by SIGSEGV.
        if (!InstallCrashExceptionHandler()) return 3;
        // An address no mapping covers (not null, which the sanitizer checks).
        volatile std::uintptr_t nowhere = 16;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
        // Reached just when the write did not fault; the callers then see an exit where they
        // expect a signal.
        return 0;
    });
    // The callers look for the report as soon as this returns, so the handler process must have
    // finished writing before the crashed child is gone.
    return child.Reap();
}

}  // namespace

// The steps form a chain: the crash leaves a marker and a report, the marker leads to the
// question, the answers lead to the upload, and the upload deletes the report. None can be moved
// without breaking the ones after it.
TEST(CrashReporting, CrashWritesReportAndNextStartAsksAndUploads) {
    LNetEnableTestMode(nullptr);
    RemoveReports();
    const tessary::test::ChildEnd end = CrashInChild();
    // The process still ends by its signal.
    ASSERT_FALSE(end.exited);
    // The handler therefore has to let the signal take its course after the report is written, and
    // may not turn the crash into an exit.
    EXPECT_EQ(end.signal, SIGSEGV);

    // The crash handler ran: its report names every field.
    LShortString report;
    ASSERT_TRUE(FindLatestCrashReport(report));
    // Read now, because the upload below deletes the file and the text is needed to check the
    // uploaded bytes.
    const std::string text = tessary::test::ReadFile(report.c_str());
    // The leading line breaks pin a key to the start of its line, and the runs of spaces pin the
    // column in which the values begin.
    for (const char* key : {"Process:          Tessary [", "\nPath:", "\nIdentifier:       com.orvelsoftware.tessary\n",
                            "\nVersion:          12.00 ", "\nDate/Time:", "\nException Type:   SIGSEGV (11)",
                            "\nCrashed Thread:", "\nThread Tags:\n", " MAIN\n", " WRK1\n", " Crashed:\n0 "}) {
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    }
    char self[4096] = {};
    // readlink adds no terminator. The array starts zeroed and one byte is held back, so the path
    // ends in a NUL even when it fills the rest.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_NE(text.find(std::string("Path:             ") + self + "\n"), std::string::npos) << text;
    // The crashed thread's frames are named by the files mapped in it.
    EXPECT_NE(text.find("services_tests + 0x"), std::string::npos) << text;

    // The next start finds the marker of the crashed run and asks.
    tessary::test::FakeHttpServer dumpServer;
    dumpServer.SetDefault(tessary::test::HttpReply::WithLength(200, "OK"));
    setenv("TESSARY_ENDPOINT_DUMP", dumpServer.HostPort().c_str(), 1);
    // Nothing has to listen on this port: the recorder catches the page's address, and the test
    // just compares it as text.
    setenv("TESSARY_ENDPOINT_BUG_REPORT", "localhost:1", 1);
    const std::uint64_t reportSize = text.size();
    tessary::test::UrlOpenRecorder urls;
    {
        tessary::test::ScriptedAnswerer answers;
        // The answers are queued before the call because the boxes come up inside it. Buttons
        // count from 1 in the order checked below, so 1 is "It Crashed" and 2 would be "Something
        // Else".
        answers.AnswerBox(1);  // It Crashed
        answers.AnswerBox(1);  // Report Bug
        CheckAbnormalTermination(nullptr);
        ASSERT_EQ(answers.boxes().size(), 2u);
        EXPECT_EQ(answers.boxes()[0].headline, kLAbnormalTerminationTitle);
        EXPECT_EQ(answers.boxes()[0].text, kLAbnormalTerminationQuestion);
        EXPECT_EQ(answers.boxes()[0].buttons, (std::vector<std::string>{"It Crashed", "Something Else"}));
        EXPECT_EQ(answers.boxes()[1].text, kLAbnormalTerminationReport);
        EXPECT_EQ(answers.boxes()[1].buttons, (std::vector<std::string>{"Report Bug", "No"}));
    }
    // The check also made a marker for this process. It has to go, or the next test would start
    // with a marker that no crash left.
    EndAbnormalTerminationCheck();
    unsetenv("TESSARY_ENDPOINT_DUMP");
    unsetenv("TESSARY_ENDPOINT_BUG_REPORT");

    ASSERT_EQ(urls.opened().size(), 1u);
    const std::string& page = urls.opened()[0];
    // rfind with position 0 can match at the start alone, so this is a prefix test; what follows
    // "iid=" is left open.
    EXPECT_EQ(page.rfind("https://localhost:1/software/bug.html?software=Tessary&version=12.00&xi=AbTermOrHang-Mac1200&iid=", 0), 0u) << page;
    // The data parameter holds a list of its own, escaped to stay one value: %3D is "=" and %26 is
    // "&", so this reads data=dump=Mac_Tessary_ and the next lines look for further entries of the
    // inner list.
    EXPECT_NE(page.find("&data=dump%3DMac_Tessary_"), std::string::npos) << page;
    EXPECT_NE(page.find("%26memfrhp%3D"), std::string::npos) << page;
    EXPECT_NE(page.find("%26%26memphys%3D"), std::string::npos) << page;
    EXPECT_NE(page.find("%26cpu%3D"), std::string::npos) << page;
    EXPECT_EQ(page.substr(page.size() - 5), "&rdf=") << page;

    const std::vector<std::string> requests = dumpServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // The prefix stops after "localhost:" because the server's port differs from run to run.
    EXPECT_EQ(request.rfind("POST /minidumpupload HTTP/1.0\r\nHost: localhost:", 0), 0u) << request;
    // Must equal the boundary the uploader writes; the slices below are cut by its length too.
    const std::string boundary = "Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6";
    EXPECT_NE(request.find("\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n"), std::string::npos);
    // The first blank line ends the request's headers, and the 4 skips its "\r\n\r\n". The same
    // step on the body below finds the end of the part's header.
    const std::size_t bodyAt = request.find("\r\n\r\n") + 4;
    const std::string body = request.substr(bodyAt);
    const std::string partStart = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Mac_Tessary_";
    EXPECT_EQ(body.rfind(partStart, 0), 0u) << body.substr(0, 200);
    const std::size_t partEnd = body.find("\r\n\r\n") + 4;
    EXPECT_NE(body.substr(0, partEnd).find(".crash\"\r\nContent-Type: application/octet-stream\r\n\r\n"),
              std::string::npos);
    // The body is cut by length and not by searching, so one byte lost, added or converted in the
    // report shifts the slice and fails here or at the closing boundary.
    EXPECT_EQ(body.substr(partEnd, reportSize), text);
    EXPECT_EQ(body.substr(partEnd + reportSize), "\r\n--" + boundary + "--\r\n");
    EXPECT_NE(request.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    // Uploaded reports are deleted.
    LShortString again;
    EXPECT_FALSE(FindLatestCrashReport(again));
}

// Covers the two independent halves: the answer "Something Else" stops before any page opens, and
// a direct ReportCrash without a dump host still opens the bug page.
TEST(CrashReporting, NoDumpServerKeepsTheReportAndSomethingElseEndsTheCheck) {
    LNetEnableTestMode(nullptr);
    tessary::test::ScopedEnv bugPage("TESSARY_ENDPOINT_BUG_REPORT", "bugs.test");
    tessary::test::ScopedEnv noDump("TESSARY_ENDPOINT_DUMP", nullptr);
    RemoveReports();
    // One crash serves both halves, since the check needs the marker it leaves and ReportCrash the
    // report.
    ASSERT_EQ(CrashInChild().signal, SIGSEGV);
    tessary::test::UrlOpenRecorder urls;
    {
        tessary::test::ScriptedAnswerer answers;
        answers.AnswerBox(2);  // Something Else
        CheckAbnormalTermination(nullptr);
        EXPECT_EQ(answers.boxes().size(), 1u);
    }
    EXPECT_TRUE(urls.opened().empty());
    EndAbnormalTerminationCheck();
    // Without a dump server nothing is uploaded, the page names no dump and
    // the report stays.
    ReportCrash(true, nullptr);
    ASSERT_EQ(urls.opened().size(), 1u);
    EXPECT_EQ(urls.opened()[0].rfind("https://bugs.test/software/bug.html?software=Tessary&version=12.00&xi=", 0), 0u)
        << urls.opened()[0];
    EXPECT_EQ(urls.opened()[0].find("dump%3D"), std::string::npos) << urls.opened()[0];
    LShortString report;
    EXPECT_TRUE(FindLatestCrashReport(report));
    // The report was meant to stay, so the test removes it itself to keep later searches from
    // finding it.
    RemoveReports();
}

TEST(CrashReporting, WithoutABugPageNothingIsAskedOrOpenedAndTheReportStays) {
    LNetEnableTestMode(nullptr);
    tessary::test::ScopedEnv noBugPage("TESSARY_ENDPOINT_BUG_REPORT", nullptr);
    // The general web host is set on purpose: it must not be used for the bug page when that has
    // no host of its own.
    tessary::test::ScopedEnv web("TESSARY_ENDPOINT_WEB", "web.test");
    RemoveReports();
    ASSERT_EQ(CrashInChild().signal, SIGSEGV);
    tessary::test::UrlOpenRecorder urls;
    {
        tessary::test::ScriptedAnswerer answers;
        // Answers are ready although no box is expected, so a box that did appear would be
        // answered and then show up in the list checked below.
        answers.AnswerBox(1);
        answers.AnswerBox(1);
        CheckAbnormalTermination(nullptr);
        EXPECT_TRUE(answers.boxes().empty());
    }
    // The silent check alone would not prove the point; the direct call shows that reporting
    // itself opens no page without a host.
    ReportCrash(true, nullptr);
    EndAbnormalTerminationCheck();
    EXPECT_TRUE(urls.opened().empty());
    LShortString report;
    EXPECT_TRUE(FindLatestCrashReport(report));
    RemoveReports();
}

// The marker is the running lock's file, also for a user name that would
// lead out of the caches folder.
TEST(CrashReporting, TheMarkerIsTheRunningLocksFile) {
    tessary::test::ScopedEnv env;
    // A name with ".." in it would climb out of the folder if it were put into the path as it is.
    env.Set("LOGNAME", "../../x");
    LShortString marker, lock;
    ASSERT_TRUE(LGetRunMarkerPath(marker));
    ASSERT_TRUE(LRunningLock::LockPath(lock));
    // Both sides have to build the same path, as the lock on this file is how a live copy is told
    // from a crashed one.
    EXPECT_STREQ(marker.c_str(), lock.c_str());
    EXPECT_EQ(std::string(marker.c_str()).find("/../"), std::string::npos) << marker.c_str();
}

TEST(CrashReporting, RunningCopyHoldsItsMarkerAndNothingIsAsked) {
    LShortString marker;
    ASSERT_TRUE(LGetRunMarkerPath(marker));
    unlink(marker.c_str());
    // Another copy runs: it made the marker and holds its lock.
    const int other = open(marker.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file and not to the process, so a second open in this same
    // process meets it as a conflict. That lets the test play the other copy without a fork.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    const std::int64_t stamp[2] = {0, 0};
    ASSERT_EQ(write(other, stamp, sizeof stamp), static_cast<ssize_t>(sizeof stamp));
    {
        tessary::test::ScriptedAnswerer answers;
        CheckAbnormalTermination(nullptr);
        EXPECT_TRUE(answers.boxes().empty());
    }
    // The check must leave the marker of a live copy in place, since removing it would take away
    // the file that copy holds locked.
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
    // Closing drops the lock and the unlink drops the file, so the normal run below starts with no
    // trace of another copy.
    close(other);
    unlink(marker.c_str());
    // A normal run: the marker exists while it runs and goes at its end.
    CheckAbnormalTermination(nullptr);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
    EndAbnormalTerminationCheck();
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST(CrashReporting, ReportsOfOtherProgramsOrVersionsAreIgnored) {
    tessary::test::ScopedTempDir folder;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The path is this program's own in each report, so the four differ just in file name,
    // version, identifier and date.
    auto write = [&](const char* name, const std::string& version, const std::string& identifier, const char* date) {
        std::ofstream(folder.path() + "/" + name) << "Process:   Tessary [1]\nPath:      " << self
                                                  << "\nIdentifier: " << identifier << "\nVersion:   " << version
                                                  << " (x)\nDate/Time: " << date << "\n";
    };
    // The one valid report has the oldest date. If the version, the identifier or the name were
    // not checked, a later date would win and the comparison below would fail.
    write("Tessary_a.crash", "12.00", "com.orvelsoftware.tessary", "2026-01-02 03:04:05.000 +0000");
    write("Tessary_b.crash", "11.00", "com.orvelsoftware.tessary", "2026-05-02 03:04:05.000 +0000");
    write("Tessary_c.crash", "12.00", "com.example.other", "2026-06-02 03:04:05.000 +0000");
    write("Other_d.crash", "12.00", "com.orvelsoftware.tessary", "2026-07-02 03:04:05.000 +0000");
    LShortString found;
    ASSERT_TRUE(FindLatestCrashReport(found, folder.path().c_str()));
    EXPECT_EQ(std::string(found.c_str()), folder.path() + "/Tessary_a.crash");
    // An ".ips" report counts on the time in its name alone.
    std::ofstream(folder.path() + "/Tessary-2026-03-01-101112.ips") << "anything";
    ASSERT_TRUE(FindLatestCrashReport(found, folder.path().c_str()));
    // The name says 1 March, later than the 2 January of Tessary_a, so it wins although its
    // content holds no field. The reports dated May to July are still passed over.
    EXPECT_EQ(std::string(found.c_str()), folder.path() + "/Tessary-2026-03-01-101112.ips");
}

// Leaks are caught by the sanitizer build at the test's end.
TEST(CrashReporting, TheReportListIsFreedWholeWithAndWithoutTexts) {
    LCrashReportList list;
    FreeCrashReportList(list);  // empty
    EXPECT_EQ(list.head, nullptr);
    // The cast gives the null the same type as the texts, without which the list's element type
    // could not be deduced. Nodes are added at the front, so the null text ends up in the middle
    // and freeing has to go on past it.
    for (const char* text : {"/a/Tessary_1.crash", static_cast<const char*>(nullptr), "/b/Tessary_2.crash"}) {
        auto* node = new LCrashReportNode;
        if (text) {
            // The list owns its nodes and texts: nodes come from new and texts from new[], and
            // freeing has to match both.
            node->text = new char[std::strlen(text) + 1];
            std::strcpy(node->text, text);
        }
        node->next = list.head;
        list.head = node;
    }
    FreeCrashReportList(list);
    EXPECT_EQ(list.head, nullptr);
    FreeCrashReportList(list);  // again: nothing left to free
    EXPECT_EQ(list.head, nullptr);
}

TEST(CrashReporting, MultipartLengthOfAThousandByteFile) {
    char header[512];
    LBuildMultipartPartHeader(header, sizeof header, "a.crash", "application/octet-stream");
    EXPECT_STREQ(header,
                 "--Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6\r\nContent-Disposition: form-data; name=\"file\"; "
                 "filename=\"a.crash\"\r\nContent-Type: application/octet-stream\r\n\r\n");
    tessary::test::ScopedTempDir folder;
    const std::string file = folder.path() + "/a.crash";
    // The temporary stream closes at the end of the statement, so all 1000 bytes are on disk
    // before the upload reads the file.
    std::ofstream(file) << std::string(1000, 'x');
    LNetEnableTestMode(nullptr);
    tessary::test::FakeHttpServer server;
    server.SetDefault(tessary::test::HttpReply::WithLength(503, ""));
    LWaitHandler quiet;
    int status = 0;
    EXPECT_EQ(UploadFileMultipart(quiet, server.Url("/up").c_str(), file.c_str(), "a.crash", "application/octet-stream",
                                  status, 5000),
              LTaskResult::Done);
    // The reply's code is kept, not judged.
    EXPECT_EQ(status, 503);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The 35 is the closing line: CRLF and two dashes (4), the boundary (27), two dashes and CRLF
    // (4). With the 138 bytes of this header the length is 1000 + 138 + 35 = 1173.
    EXPECT_NE(server.Requests()[0].find("Content-Length: " + std::to_string(1000 + std::strlen(header) + 35) + "\r\n"),
              std::string::npos);
    // Done above means that the exchange took place, even with a 503; a file that cannot be opened
    // is what makes the result Failed.
    EXPECT_EQ(UploadFileMultipart(quiet, server.Url("/up").c_str(), (file + ".missing").c_str(), "a.crash",
                                  "application/octet-stream", status, 5000),
              LTaskResult::Failed);
}
