// The Google Drive upload against a fake Drive: the folders of the path made
// where missing, the multipart request compared byte for byte, a new file
// posted and an existing one put under its id, the status texts by size.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/net/cloud/GoogleDriveTestKit.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

constexpr const char* kStored = R"({"id":"up-1","alternateLink":"https://drive.test/file/up-1"})";

std::string Prefix(const std::string& metadata, const std::string& type) {
    return "--OrvelGoogleDriveBoundaryABCDEF123456\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" +
           metadata + "\r\n\r\n--OrvelGoogleDriveBoundaryABCDEF123456\r\nContent-Type: " + type + "\r\n\r\n";
}
constexpr const char* kClosing = "\r\n--OrvelGoogleDriveBoundaryABCDEF123456--";

// A headless progress that cancels once the upload reports its first piece.
class CancelAfterFirstPiece final : public LWaitable {
public:
    bool IsSignalled() override { return inner.IsSignalled(); }
    int WaitForStop(int ms) override { return inner.WaitForStop(ms); }
    int WaitForStopOrSignal(const LSignalObject& s, int ms) override { return inner.WaitForStopOrSignal(s, ms); }
    int WaitForStopOrFds(LPollSet* set, int ms) override { return inner.WaitForStopOrFds(set, ms); }
    void ReportError(const char* text) override { inner.ReportError(text); }
    void SetStatusText(const char* text, int line) override {
        inner.SetStatusText(text, line);
        if (std::string(text).rfind("Uploading file... [", 0) == 0) inner.Cancel();
    }
    void SetProgress(double fraction) override { inner.SetProgress(fraction); }
    void SetIndeterminate() override { inner.SetIndeterminate(); }
    void SetDeterminate() override { inner.SetDeterminate(); }
    LHeadlessProgress inner;
};

TEST(GoogleDriveUpload, ThePathsFoldersAreMadeAndTheRequestIsExact) {
    FakeGoogleDrive drive;
    drive.api.Route("/upload/drive/v2/files", 200, kStored);
    ScopedTempDir folder;
    const std::string file = folder / "c.ZIP";
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    WriteFile(file, bytes);
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    char link[kLShortStringSize] = "untouched";
    ASSERT_EQ(client.Upload(progress, "a/b/c.zip", file.c_str(), link, true, nullptr), LTaskResult::Done);
    EXPECT_STREQ(link, "https://drive.test/file/up-1");
    const std::vector<FakeRequest> requests = drive.api.Requests();
    std::vector<std::string> created;
    for (const FakeRequest& request : requests) {
        if (request.method == "POST" && request.target == "/drive/v2/files?supportsAllDrives=true") {
            created.push_back(request.body);
        }
    }
    EXPECT_EQ(created, (std::vector<std::string> {
                           R"({"title":"a","parents":[{"id":"root"}],"mimeType":"application/vnd.google-apps.folder"})",
                           R"({"title":"b","parents":[{"id":"new-0"}],"mimeType":"application/vnd.google-apps.folder"})"}));
    const FakeRequest& upload = requests.back();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.target, "/upload/drive/v2/files?uploadType=multipart&supportsAllDrives=true");
    const std::string body =
        Prefix(R"({"title":"c.zip","parents":[{"id":"new-1"}]})", "application/zip") + bytes + kClosing;
    EXPECT_TRUE(upload.body == body) << "the multipart body differs";
    EXPECT_EQ(upload.head, "Host: " + drive.api.HostPort() +
                               "\r\nAuthorization: Bearer drive-token\r\nContent-Type: multipart/related; "
                               "boundary=\"OrvelGoogleDriveBoundaryABCDEF123456\"\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n");
    EXPECT_EQ(progress.StatusHistory(0).front(), "Uploading file to Google Drive");
    EXPECT_EQ(progress.StatusHistory(1),
              (std::vector<std::string> {"Sending Request...", "Uploading file... [32 of 68 KB]",
                                         "Uploading file... [64 of 68 KB]", "Uploading file... [68 of 68 KB]"}));
}

TEST(GoogleDriveUpload, OverwritePutsAnExistingFileAndPostsANewOne) {
    FakeGoogleDrive drive;
    drive.AddFolder("d1", "docs", "root");
    drive.AddFile("f1", "old.zip", "d1");
    drive.api.Route("/upload/drive/v2/files", 200, kStored);
    drive.api.Route("/upload/drive/v2/files/f1", 200, kStored);
    ScopedTempDir folder;
    const std::string file = folder / "x.bin";
    WriteFile(file, "bytes");
    LGoogleDriveStorage client;
    struct Case {
        const char* remote;
        bool overwrite;
        const char* line;
    };
    const Case cases[] = {
        {"docs/old.zip", true, "PUT /upload/drive/v2/files/f1?uploadType=multipart&supportsAllDrives=true"},
        {"docs/new.zip", true, "POST /upload/drive/v2/files?uploadType=multipart&supportsAllDrives=true"},
        {"docs/old.zip", false, "POST /upload/drive/v2/files?uploadType=multipart&supportsAllDrives=true"},
    };
    for (const Case& c : cases) {
        LHeadlessProgress progress;
        ASSERT_EQ(client.Upload(progress, c.remote, file.c_str(), nullptr, c.overwrite, nullptr), LTaskResult::Done);
        const FakeRequest upload = drive.api.Requests().back();
        EXPECT_EQ(upload.method + " " + upload.target, c.line);
        // A replacement carries the same metadata; the type follows the local name.
        EXPECT_EQ(upload.body, Prefix("{\"title\":\"" + LGoogleDriveNamePart(c.remote) + "\",\"parents\":[{\"id\":\"d1\"}]}",
                                      "application/octet-stream") +
                                   "bytes" + kClosing);
        EXPECT_EQ(progress.StatusHistory(1).back(), "Uploading file...");
    }
}

TEST(GoogleDriveUpload, StatusTextsAndEmptyFiles) {
    FakeGoogleDrive drive;
    drive.api.Route("/upload/drive/v2/files", 200, kStored);
    ScopedTempDir folder;
    LGoogleDriveStorage client;
    struct Case {
        std::size_t size;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, {"Sending Request..."}},
        {65536, {"Sending Request...", "Uploading file...", "Uploading file..."}},
        {65537,
         {"Sending Request...", "Uploading file... [32 of 64 KB]", "Uploading file... [64 of 64 KB]",
          "Uploading file... [64 of 64 KB]"}},
    };
    for (const Case& c : cases) {
        std::string name = "f";
        name += std::to_string(c.size);
        name += ".png";
        const std::string file = folder / name;
        WriteFile(file, std::string(c.size, 'p'));
        LHeadlessProgress progress;
        ASSERT_EQ(client.Upload(progress, "/f.png", file.c_str(), nullptr, false, nullptr), LTaskResult::Done);
        EXPECT_EQ(progress.StatusHistory(1), c.texts) << c.size;
        const FakeRequest upload = drive.api.Requests().back();
        const std::string prefix = Prefix(R"({"title":"f.png","parents":[{"id":"root"}]})", "image/png");
        EXPECT_EQ(upload.bodyLength, prefix.size() + c.size + std::strlen(kClosing)) << c.size;
        if (c.size == 0) {
            EXPECT_EQ(upload.body, prefix + kClosing);
        }
    }
}

TEST(GoogleDriveUpload, FailuresAndCancel) {
    FakeGoogleDrive drive;
    ScopedTempDir folder;
    const std::string file = folder / "a.zip";
    WriteFile(file, std::string(100000, 'z'));
    LGoogleDriveStorage client;
    char link[kLShortStringSize] = "untouched";
    LHeadlessProgress progress;
    // Stored, but without the web link that proves it.
    drive.api.Route("/upload/drive/v2/files", 200, R"({"id":"up-1"})");
    EXPECT_EQ(client.Upload(progress, "a.zip", file.c_str(), link, false, nullptr), LTaskResult::Failed);
    drive.api.Route("/upload/drive/v2/files", 403, kStored);
    EXPECT_EQ(client.Upload(progress, "a.zip", file.c_str(), link, false, nullptr), LTaskResult::Failed);
    EXPECT_STREQ(link, "untouched");
    const std::size_t before = drive.api.Requests().size();
    EXPECT_EQ(client.Upload(progress, "a.zip", (folder / "missing.zip").c_str(), link, false, nullptr),
              LTaskResult::Failed);
    EXPECT_EQ(drive.api.Requests().size(), before);
    // A cancel between pieces ends the upload as cancelled.
    drive.api.Route("/upload/drive/v2/files", 200, kStored);
    CancelAfterFirstPiece cancelling;
    EXPECT_EQ(client.Upload(cancelling, "a.zip", file.c_str(), link, false, nullptr), LTaskResult::Cancelled);
    EXPECT_EQ(cancelling.inner.StatusHistory(1).back(), "Uploading file... [32 of 97 KB]");
}

}  // namespace
