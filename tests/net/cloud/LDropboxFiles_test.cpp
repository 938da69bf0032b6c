/*
 * Drives the Dropbox client's file operations and token handling against a fake service that
 * answers by route and records what it was sent. Each test sets the replies, calls the client with
 * a headless progress, then compares the result, the recorded request bodies and the messages left
 * in the progress. The client picks up its token from the encrypted settings, so a newly built
 * LDropboxStorage shows what was really saved. Routes can be replaced between calls, which lets
 * one test walk through several replies.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/threads/LHeadlessProgress.h"
#include "net/cloud/LDropboxStorage.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/support/ResultPrinting.h"

namespace {

using namespace tessary::test;

// Flattens a list into one string so that order, kind, path and size are compared at once. A
// folder Docs at /Docs gives "Docs/@/Docs:0 ", with a slash after the name and a space after each
// entry.
std::string Names(const LCloudEntry* list) {
    std::string names;
    for (const LCloudEntry* e = list; e; e = e->next) {
        names += std::string(e->name.c_str()) + (e->isFolder ? "/" : "") + "@" + e->path.c_str() + ":" +
                 std::to_string(e->size) + " ";
    }
    return names;
}

TEST(DropboxFiles, ListingFollowsTheCursorAndKeepsOnlyUsableEntries) {
    FakeDropbox service;
    // Of these five entries only Docs and a.zip are usable. The deleted one, the file without a
    // size and the one with an empty name are left out; a folder needs no size and is listed with
    // 0.
    service.api.Route("/2/files/list_folder", 200, R"({"entries":[
        {".tag":"folder","name":"Docs","path_display":"/Docs"},
        {".tag":"file","name":"a.zip","path_display":"/a.zip","size":12},
        {".tag":"deleted","name":"gone.zip","path_display":"/gone.zip"},
        {".tag":"file","name":"nosize.zip","path_display":"/nosize.zip"},
        {".tag":"file","name":"","path_display":"/x"}],
        "cursor":"c1","has_more":true})");
    service.api.Route("/2/files/list_folder/continue", 200,
                      R"({"entries":[{".tag":"file","name":"b.zip","path_display":"/b.zip","size":5}],"has_more":false})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    // Whatever the list held before is freed first.
    LCloudEntry* list = new LCloudEntry("old", "/old", false, 1, "");
    ASSERT_EQ(client.ListFolder(progress, "/", &list), LTaskResult::Done);
    // Entries of the second page follow those of the first, in the order the service sent them.
    EXPECT_EQ(Names(list), "Docs/@/Docs:0 a.zip@/a.zip:12 b.zip@/b.zip:5 ");
    LCloudEntry::FreeList(&list);
    std::vector<FakeRequest> requests = service.api.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The root is asked for as an empty path, although the caller passed "/".
    EXPECT_EQ(requests[0].body, R"({"path":""})");
    EXPECT_EQ(requests[0].contentType, "application/json");
    // The continuation carries only the cursor of the page before it.
    EXPECT_EQ(requests[1].body, R"({"cursor":"c1"})");
    EXPECT_FALSE(progress.IsIndeterminate());
}

TEST(DropboxFiles, AListingThatCannotFinishGivesNothing) {
    FakeDropbox service;
    LDropboxStorage client;
    // A small page limit lets the endless listing below reach it after a few requests.
    client.maxListPages = 3;
    // The object is left open here so that each case can append its own has_more and cursor and
    // close it.
    const std::string page = R"({"entries":[{".tag":"file","name":"a","path_display":"/a","size":1}],)";
    // 300 opening brackets that are never closed, to exceed the depth the parser accepts.
    std::string nested(300, '[');
    struct Case {
        const char* name;
        HttpReply first;
        const char* error;  // the message reported, "" for none
    };
    // Each reply breaks the listing in another way. The first two hold a usable entry, so they
    // also show that entries already read are dropped on failure.
    const Case cases[] = {
        {"more without a cursor", JsonReply(200, page + R"("has_more":true})"), ""},
        {"pages without end", JsonReply(200, page + R"("has_more":true,"cursor":"again"})"),
         "The Dropbox listing did not end: it has more pages than can be read."},
        {"nested too deeply", JsonReply(200, nested), "Error near"},
        {"larger than 16 MiB", JsonReply(200, std::string(17 << 20, ' ') + "{}"), ""},
        {"service error", JsonReply(409, R"({"error_summary":"path/not_found/.."})"), ""},
    };
    for (const Case& c : cases) {
        // Both routes give the same reply, so the "again" cursor leads to the same page over and
        // over until the page limit ends it. The handlers refer to the loop's case and are
        // replaced at the start of each turn.
        service.api.Route("/2/files/list_folder", [&](const FakeRequest&) { return c.first; });
        service.api.Route("/2/files/list_folder/continue", [&](const FakeRequest&) { return c.first; });
        LHeadlessProgress progress;
        LCloudEntry* list = nullptr;
        EXPECT_EQ(client.ListFolder(progress, "/f", &list), LTaskResult::Failed) << c.name;
        EXPECT_EQ(list, nullptr) << c.name;
        // Cases with an empty error text check only the result and the null list; what the
        // progress reports for them is left open.
        if (*c.error) {
            ASSERT_EQ(progress.Errors().size(), 1u) << c.name;
            // rfind with position 0 is a "starts with" test, so the parser's message may go on
            // with details after "Error near".
            EXPECT_EQ(progress.Errors()[0].rfind(c.error, 0), 0u) << progress.Errors()[0];
        }
    }
}

TEST(DropboxFiles, ExistenceCountsDeletedItemsAsMissing) {
    FakeDropbox service;
    LDropboxStorage client;
    LHeadlessProgress progress;
    // Existence depends on the tag and not on the status, since a deleted item is also answered
    // with 200. The tag is compared without regard to case, as the DELETED row shows.
    const std::pair<const char*, LTaskResult> cases[] = {
        {R"({".tag":"file","name":"a"})", LTaskResult::Done},
        {R"({".tag":"folder","name":"a"})", LTaskResult::Done},
        {R"({".tag":"deleted","name":"a"})", LTaskResult::Failed},
        {R"({".tag":"DELETED","name":"a"})", LTaskResult::Failed},
    };
    for (const auto& [reply, expected] : cases) {
        service.api.Route("/2/files/get_metadata", 200, reply);
        EXPECT_EQ(client.FileExists(progress, "a"), expected) << reply;
        // FolderExists does not look at the kind: the file row answers Done here as well.
        EXPECT_EQ(client.FolderExists(progress, "a"), expected) << reply;
    }
    // Deleted items are asked for explicitly, which is why their tag has to be examined. The path
    // "a" was given its leading slash on the way.
    EXPECT_EQ(service.api.Requests().back().body, R"({"path":"/a","include_deleted":true})");
    service.api.Route("/2/files/get_metadata", 409, R"({"error_summary":"path/not_found/"})");
    EXPECT_EQ(client.FileExists(progress, "/a"), LTaskResult::Failed);
}

TEST(DropboxFiles, ChangesSendTheirPathsAndHonourTheErrorSummary) {
    FakeDropbox service;
    service.api.Route("/2/files/copy_v2", 200, R"({"metadata":{}})");
    service.api.Route("/2/files/move_v2", 200, R"({"metadata":{}})");
    // A 200 reply that carries an error_summary must still count as a failure, and the summary
    // itself becomes the reported error.
    service.api.Route("/2/files/create_folder_v2", 200, R"({"error_summary":"path/conflict/folder/"})");
    service.api.Route("/2/files/delete", 200, R"({"metadata":{}})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Copy(progress, "a", "/b"), LTaskResult::Done);
    EXPECT_EQ(client.MoveFolder(progress, "/a", "b"), LTaskResult::Done);
    EXPECT_EQ(client.Delete(progress, "/a"), LTaskResult::Done);
    EXPECT_EQ(client.CreateFolder(progress, "/New"), LTaskResult::Failed);
    EXPECT_EQ(progress.Errors(), std::vector<std::string>{"path/conflict/folder/"});
    std::vector<FakeRequest> requests = service.api.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // Either path may come without its leading slash: "a" is completed here, and "b" in the move
    // below.
    EXPECT_EQ(requests[0].body, R"({"from_path":"/a","to_path":"/b"})");
    // MoveFolder uses the same endpoint as a file move, and its status text is "Moving file" too.
    EXPECT_EQ(requests[1].target, "/2/files/move_v2");
    EXPECT_EQ(requests[1].body, R"({"from_path":"/a","to_path":"/b"})");
    EXPECT_EQ(requests[2].body, R"({"path":"/a"})");
    EXPECT_EQ(requests[3].body, R"({"path":"/New"})");
    EXPECT_EQ(requests[3].authorization, "Bearer stored-token");
    EXPECT_EQ(progress.StatusHistory(0), (std::vector<std::string>{"Copying file", "Moving file", "Delete File",
                                                                    "Creating folder"}));
}

TEST(DropboxFiles, DownloadAsksForTheRevisionAndWritesTheFile) {
    FakeDropbox service;
    service.content.Route("/2/files/download", 200, "file-content");
    ScopedTempDir folder;
    LDropboxStorage client;
    LHeadlessProgress progress;
    // With a revision the request names only "rev:a1b2" and the path is not sent. The second
    // download passes null for the revision and so falls back to the path.
    ASSERT_EQ(client.Download(progress, "/a.zip", (folder / "a.zip").c_str(), nullptr, "a1b2"), LTaskResult::Done);
    ASSERT_EQ(client.Download(progress, "a.zip", (folder / "b.zip").c_str(), nullptr, nullptr), LTaskResult::Done);
    std::vector<FakeRequest> requests = service.content.Requests();
    // The arguments travel outside the body, in the recorded apiArg, because the download is a
    // GET.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].apiArg, R"({"path":"rev:a1b2"})");
    EXPECT_EQ(requests[1].apiArg, R"({"path":"/a.zip"})");
    std::ifstream in(folder / "b.zip");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "file-content");
    EXPECT_EQ(progress.StatusText(1), "Download completed");
}

TEST(DropboxFiles, AccessCheckTellsWhenToSignIn) {
    FakeDropbox service;
    struct Case {
        int status;
        LTaskResult result;
        LCloudAccessReason reason;
    };
    // Only 401 and 403 point to the sign-in. A 500 is reported as Refused, so a failing service
    // does not send the user to sign in again.
    const Case cases[] = {{200, LTaskResult::Done, LCloudAccessReason::None},
                          {401, LTaskResult::Failed, LCloudAccessReason::NeedsSignIn},
                          {403, LTaskResult::Failed, LCloudAccessReason::NeedsSignIn},
                          {500, LTaskResult::Failed, LCloudAccessReason::Refused}};
    for (const Case& c : cases) {
        // The body is the same for all four statuses, so the status alone decides the outcome.
        service.api.Route("/2/users/get_current_account", c.status, R"({"account_id":"dbid:1"})");
        LDropboxStorage client;
        LHeadlessProgress progress;
        // Starting from Refused shows that success really writes None instead of leaving the
        // variable alone.
        LCloudAccessReason reason = LCloudAccessReason::Refused;
        EXPECT_EQ(client.VerifyAccess(progress, &reason, LCloudAccess::AppItems), c.result) << c.status;
        EXPECT_EQ(reason, c.reason) << c.status;
    }
    EXPECT_EQ(service.api.Requests().back().authorization, "Bearer stored-token");
    // Without a token nothing is asked.
    SettingsDeleteValueAndEncrypted(kDropboxSettingsSection, kDropboxTokenName);
    // The client is built after the token was deleted, because one built earlier could still hold
    // it.
    LDropboxStorage client;
    LHeadlessProgress progress;
    LCloudAccessReason reason = LCloudAccessReason::None;
    const std::size_t before = service.api.Requests().size();
    EXPECT_EQ(client.VerifyAccess(progress, &reason, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_EQ(reason, LCloudAccessReason::NeedsSignIn);
    EXPECT_EQ(service.api.Requests().size(), before);
}

TEST(DropboxFiles, ARefusedTokenIsRefreshedOrASignInIsAskedFor) {
    FakeDropbox service;
    SettingsWriteEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName, "refresh-1");
    // The old token is refused and only the refreshed one accepted, so Done is possible only if
    // the check is repeated with the new token.
    service.api.Route("/2/users/get_current_account", [](const FakeRequest& request) {
        return JsonReply(request.authorization == "Bearer fresh-token" ? 200 : 401, "{}");
    });
    service.api.Route("/oauth2/token", 200, R"({"access_token":"fresh-token","expires_in":14400})");
    {
        LDropboxStorage client;
        LHeadlessProgress progress;
        LCloudAccessReason reason = LCloudAccessReason::None;
        EXPECT_EQ(client.VerifyAccess(progress, &reason, LCloudAccess::AppItems), LTaskResult::Done);
        EXPECT_STREQ(client.Token(), "fresh-token");
        // Request 0 is the refused check and request 1 the refresh, which sends the stored refresh
        // token and the app key as a form.
        EXPECT_EQ(service.api.Requests()[1].body, "grant_type=refresh_token&refresh_token=refresh-1&client_id=testappkey");
        // A new client already has the fresh token, so the refresh also saved it.
        EXPECT_STREQ(LDropboxStorage().Token(), "fresh-token");
    }
    // A refresh that fails asks for a new sign-in rather than failing quietly.
    SettingsWriteEncrypted(kDropboxSettingsSection, kDropboxTokenName, "expired-token");
    service.api.Route("/oauth2/token", 400, R"({"error":"invalid_grant"})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    LCloudAccessReason reason = LCloudAccessReason::None;
    EXPECT_EQ(client.VerifyAccess(progress, &reason, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_EQ(reason, LCloudAccessReason::NeedsSignIn);
    EXPECT_STREQ(client.ErrorText(), "The Dropbox sign-in has expired. Please sign in again.");
}

TEST(DropboxFiles, SignOutForgetsTheTokensUnlessKept) {
    FakeDropbox service;
    SettingsWriteEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName, "refresh-1");
    LDropboxStorage kept;
    kept.keepToken = true;
    kept.SignOut();
    // keepToken makes SignOut leave the settings alone, so the next client still finds the token.
    EXPECT_STREQ(LDropboxStorage().Token(), "stored-token");
    LDropboxStorage client;
    client.SignOut();
    // Three places are checked: the client's own copy, the saved access token and the saved
    // refresh token. If the last one stayed, a later client could renew access without a sign-in.
    EXPECT_STREQ(client.Token(), "");
    EXPECT_STREQ(LDropboxStorage().Token(), "");
    LString refresh;
    SettingsReadEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName, nullptr, &refresh);
    EXPECT_TRUE(refresh.IsEmpty());
}

}  // namespace
