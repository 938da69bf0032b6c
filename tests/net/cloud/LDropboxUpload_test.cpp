/*
 * Uploads files through the storage client to a fake Dropbox and checks the exact requests, the
 * returned result and the texts left in the client and the progress. Each test first creates a
 * local file, then sets the replies the fake gives for a path, and after that calls Upload. Files
 * up to the chunk size are expected as one request, larger ones as a session of start, append and
 * finish. The replies must be routed before the upload runs, because the success of an upload
 * depends on what the finishing reply says.
 */
#include <gtest/gtest.h>

#include <sys/file.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "net/cloud/LDropboxStorage.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

// The limit is inclusive: a file of exactly this many bytes goes in one request, and one byte more
// makes the client open a session.
constexpr std::uint64_t kChunk = 157286400;

// Forwards to a headless progress and cancels it once the progress reached
// the threshold: the end of a chunk, before the next request starts.
class CancelAtProgress final : public LWaitable {
public:
    explicit CancelAtProgress(double threshold) : threshold_(threshold) {}
    // The waits and the signalled state come from the same inner progress that SetProgress
    // cancels, so the client learns of the cancel through its ordinary checks.
    bool IsSignalled() override { return inner.IsSignalled(); }
    int WaitForStop(int ms) override { return inner.WaitForStop(ms); }
    int WaitForStopOrSignal(const LSignalObject& s, int ms) override { return inner.WaitForStopOrSignal(s, ms); }
    int WaitForStopOrFds(LPollSet* set, int ms) override { return inner.WaitForStopOrFds(set, ms); }
    void ReportError(const char* text) override { inner.ReportError(text); }
    void SetStatusText(const char* text, int line) override { inner.SetStatusText(text, line); }
    void SetProgress(double fraction) override {
        inner.SetProgress(fraction);
        // The fraction is handed on before the cancel, so the inner progress has recorded the
        // finished chunk when it stops. Later reports at or above the threshold just cancel again.
        if (fraction >= threshold_) inner.Cancel();
    }
    void SetIndeterminate() override { inner.SetIndeterminate(); }
    void SetDeterminate() override { inner.SetDeterminate(); }
    LHeadlessProgress inner;

private:
    double threshold_;
};

// Routes the three session requests: the start gives the id, the finish
// confirms the whole size.
void RouteSession(FakeDropboxServer& content, std::uint64_t size) {
    // The later requests must carry this id in their cursor, which ties them to the session.
    content.Route("/2/files/upload_session/start", 200, "{\"session_id\":\"sess-1\"}");
    content.Route("/2/files/upload_session/append_v2", 200, "null");
    // The size has to be that of the whole file and not of the last part, since a confirmed size
    // that differs from the file's makes the upload fail.
    content.Route("/2/files/upload_session/finish", 200, CommittedReply("/big.zip", size));
}

TEST(DropboxUpload, SingleRequestArgumentsAreExact) {
    FakeDropbox service;
    ScopedTempDir folder;
    const std::string file = folder / "a.zip";
    WriteFile(file, "zip-bytes");
    // The 9 is the length of "zip-bytes"; another number here would turn each case into a failure.
    service.content.Route("/2/files/upload", 200, CommittedReply("/a.zip", 9));
    struct Case {
        const char* remote;
        bool overwrite;
        const char* revision;
        const char* arg;
    };
    const Case cases[] = {
        {"/a.zip", true, nullptr, R"({"path":"/a.zip","mode":"overwrite"})"},
        {"a.zip", false, nullptr, R"({"path":"/a.zip","mode":"add","autorename":false})"},
        {"/a.zip", false, "015f", R"({"path":"/a.zip","mode":{".tag":"update","update":"015f"},"autorename":false})"},
        {"/Ünï \"q\".zip", true, "", R"({"path":"/\u00dcn\u00ef \"q\".zip","mode":"overwrite"})"},
    };
    for (const Case& c : cases) {
        LDropboxStorage client;
        // A new progress for each case keeps its status history apart, so the first entry checked
        // below belongs to this upload.
        LHeadlessProgress progress;
        EXPECT_EQ(client.Upload(progress, c.remote, file.c_str(), nullptr, c.overwrite, c.revision), LTaskResult::Done)
            << c.arg;
        // The fake keeps the requests of the earlier cases as well, so the newest one is the one
        // to compare.
        FakeRequest request = service.content.Requests().back();
        EXPECT_EQ(request.apiArg, c.arg);
        EXPECT_EQ(request.authorization, "Bearer stored-token");
        EXPECT_EQ(request.contentType, "application/octet-stream");
        EXPECT_EQ(request.body, "zip-bytes");
        EXPECT_EQ(progress.StatusHistory(0).front(), "Upload File");
        EXPECT_EQ(progress.StatusText(1), "Upload completed");
    }
}

TEST(DropboxUpload, SuccessNeedsTheServiceToConfirmTheCommit) {
    FakeDropbox service;
    ScopedTempDir folder;
    const std::string file = folder / "a.zip";
    WriteFile(file, "zip-bytes");
    LDropboxStorage client;
    LHeadlessProgress progress;
    // A 2xx reply that does not name the stored file is no proof of a commit.
    service.content.Route("/2/files/upload", 200, "{}");
    EXPECT_EQ(client.Upload(progress, "/a.zip", file.c_str(), nullptr, true, nullptr), LTaskResult::Failed);
    EXPECT_STREQ(client.ErrorText(), "Dropbox did not confirm that it stored the file.");
    // This reply does name the file, but with 8 bytes where 9 were sent, so the size is checked as
    // well as the name.
    service.content.Route("/2/files/upload", 200, CommittedReply("/a.zip", 8));
    EXPECT_EQ(client.Upload(progress, "/a.zip", file.c_str(), nullptr, true, nullptr), LTaskResult::Failed);
    // The service's own summary of a refused request becomes the error text.
    service.content.Route("/2/files/upload", 409,
                          R"({"error_summary":"path/insufficient_space/..","error":{".tag":"path"}})");
    EXPECT_EQ(client.Upload(progress, "/a.zip", file.c_str(), nullptr, true, nullptr), LTaskResult::Failed);
    EXPECT_STREQ(client.ErrorText(), "path/insufficient_space/..");
    // The same progress served all three failed uploads, so a completion text from any of them
    // that was still standing would show here.
    EXPECT_NE(progress.StatusText(1), "Upload completed");
}

TEST(DropboxUpload, ExactlyOneChunkGoesInOneRequest) {
    FakeDropbox service;
    ScopedTempDir folder;
    const std::string file = folder / "big.zip";
    // The marks on the first and last byte, with zeros between them, show that the body arrived
    // whole without holding a second copy of it for comparison.
    MakeSparseFile(file, kChunk, {{0, 'A'}, {kChunk - 1, 'Z'}});
    service.content.Route("/2/files/upload", 200, CommittedReply("/big.zip", kChunk));
    LDropboxStorage client;
    LHeadlessProgress progress;
    ASSERT_EQ(client.Upload(progress, "/big.zip", file.c_str(), nullptr, true, nullptr), LTaskResult::Done);
    // Comparing the whole list of paths also proves that no session was started beside the single
    // request.
    ASSERT_EQ(service.content.Paths(), std::vector<std::string>{"/2/files/upload"});
    FakeRequest request = service.content.Requests()[0];
    EXPECT_EQ(request.bodyLength, kChunk);
    EXPECT_EQ(request.bodyStart[0], 'A');
    EXPECT_EQ(request.bodyEnd.back(), 'Z');
    EXPECT_TRUE(request.middleAllZero);
}

TEST(DropboxUpload, LargerFilesGoInASessionSplitAtTheChunkSize) {
    FakeDropbox service;
    ScopedTempDir folder;
    const std::string file = folder / "big.zip";
    // This makes 314572801 bytes: two full chunks and a last part of one byte.
    const std::uint64_t size = 2 * kChunk + 1;
    // A mark sits on each side of both chunk borders, so a part that begins or ends one byte off
    // shows up as a wrong letter.
    MakeSparseFile(file, size, {{0, 'A'}, {kChunk - 1, 'B'}, {kChunk, 'C'}, {2 * kChunk - 1, 'D'}, {2 * kChunk, 'E'}});
    RouteSession(service.content, size);
    LDropboxStorage client;
    LHeadlessProgress progress;
    ASSERT_EQ(client.Upload(progress, "big.zip", file.c_str(), nullptr, true, nullptr), LTaskResult::Done);
    std::vector<FakeRequest> requests = service.content.Requests();
    // The checks below index three requests, so the test has to stop here if there are fewer.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/2/files/upload_session/start");
    EXPECT_EQ(requests[0].apiArg, R"({"close":false})");
    // The offset counts the bytes sent before this request: 157286400 after the start, and
    // 314572800 when the finish is sent.
    EXPECT_EQ(requests[1].apiArg, R"({"cursor":{"session_id":"sess-1","offset":157286400},"close":false})");
    // The commit always refuses renaming, even when overwriting.
    EXPECT_EQ(requests[2].apiArg,
              R"({"cursor":{"session_id":"sess-1","offset":314572800},"commit":{"path":"/big.zip","mode":"overwrite","autorename":false,"mute":false}})");
    // The last part is a single byte, so E is both its first and its last letter.
    const char firsts[] = {'A', 'C', 'E'};
    const char lasts[] = {'B', 'D', 'E'};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].contentType, "application/octet-stream");
        EXPECT_EQ(requests[i].bodyLength, i < 2 ? kChunk : 1u);
        EXPECT_EQ(requests[i].bodyStart[0], firsts[i]);
        EXPECT_EQ(requests[i].bodyEnd.back(), lasts[i]);
        EXPECT_TRUE(requests[i].middleAllZero);
    }
    EXPECT_EQ(progress.StatusText(1), "Upload completed");
}

TEST(DropboxUpload, ACancelBetweenChunksAbandonsTheSessionAndSaysSo) {
    FakeDropbox service;
    ScopedTempDir folder;
    const std::string file = folder / "big.zip";
    // One byte over the limit gives the shortest session: the start carries the full chunk and the
    // finish the remaining byte, with no append between them.
    const std::uint64_t size = kChunk + 1;
    MakeSparseFile(file, size, {});
    RouteSession(service.content, size);
    LDropboxStorage client;
    CancelAtProgress progress(1.0);  // one chunk's share is the whole bar here
    EXPECT_EQ(client.Upload(progress, "/big.zip", file.c_str(), nullptr, false, nullptr), LTaskResult::Cancelled);
    // The finish is absent, and without it the session commits no file.
    EXPECT_EQ(service.content.Paths(), std::vector<std::string>{"/2/files/upload_session/start"});
    EXPECT_STREQ(client.ErrorText(),
                 "The upload was cancelled after 157286400 of 157286401 bytes; the unfinished upload session was "
                 "abandoned and nothing was stored.");
    // The file is closed and its lock released: it can be locked for writing.
    int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file, so a lock still held through the client's descriptor
    // would conflict even within this process. LOCK_NB turns that conflict into an error at once
    // instead of a wait without end.
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

TEST(DropboxUpload, AFailedFinishReportsTheAbandonedSession) {
    FakeDropbox service;
    ScopedTempDir folder;
    const std::string file = folder / "big.zip";
    const std::uint64_t size = kChunk + 1;
    MakeSparseFile(file, size, {});
    RouteSession(service.content, size);
    // This has to follow RouteSession, because it takes the place of the confirming finish reply
    // set there.
    service.content.Route("/2/files/upload_session/finish", 409,
                          R"({"error_summary":"path/conflict/file/..","error":{".tag":"path"}})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Upload(progress, "/big.zip", file.c_str(), nullptr, false, nullptr), LTaskResult::Failed);
    // The finish is sent at offset 157286400 with the last byte. Without overwriting or a revision
    // its mode is "add", as in a single request.
    EXPECT_EQ(service.content.Requests().back().apiArg,
              R"({"cursor":{"session_id":"sess-1","offset":157286400},"commit":{"path":"/big.zip","mode":"add","autorename":false,"mute":false}})");
    // The service's summary follows in brackets here, so the caller learns both how far the upload
    // came and why it was refused.
    EXPECT_STREQ(client.ErrorText(),
                 "The upload failed after 157286400 of 157286401 bytes; the unfinished upload session was abandoned "
                 "and nothing was stored. (path/conflict/file/..)");
}

}  // namespace
