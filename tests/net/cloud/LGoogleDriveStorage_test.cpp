// The Google Drive client against a fake Drive on loopback TLS: the token
// kept fresh (and forgotten when it cannot be refreshed), folder paths
// resolved across result pages, files found by queries whose quoted names
// stay quoted, listings in order, and the file operations.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/threads/LHeadlessProgress.h"
#include "net/signin/LSignInRedirect.h"
#include "tests/net/cloud/GoogleDriveTestKit.h"
#include "tests/support/ResultPrinting.h"

namespace {

using namespace tessary::test;

// The scope matters as much as the token: a refresh whose reply grants less than was asked for is
// treated as a failed one.
constexpr const char* kRefreshGranted =
    R"({"access_token":"new-token","expires_in":3599,"scope":"https://www.googleapis.com/auth/drive.file"})";

// Flattens a linked list into strings such as "D docs/zeta", so one comparison checks kind, path
// and order. It returns paths despite its name and leaves the freeing of the list to the caller.
std::vector<std::string> Titles(LCloudEntry* list) {
    std::vector<std::string> paths;
    for (LCloudEntry* entry = list; entry != nullptr; entry = entry->next) {
        paths.push_back(std::string(entry->isFolder ? "D " : "F ") + entry->path.c_str());
    }
    return paths;
}

TEST(GoogleDriveTokens, AFreshTokenIsUsedAndAStaleOneRefreshedFirst) {
    FakeGoogleDrive drive;
    drive.AddFile("f1", "a.zip", "root");
    drive.token.Route("/token", 200, kRefreshGranted);
    LGoogleDriveStorage client;
    struct Case {
        std::int64_t left;
        bool refreshed;
    };
    // The cases sit around the limit: with 1200 seconds left the token is still used, and with
    // 1199 it is replaced before the request goes out.
    for (const Case c : {Case {1201, false}, Case {1200, false}, Case {1199, true}}) {
        FakeGoogleDrive::StoreToken("drive-token", kDriveNow + c.left);
        // The fake counts requests over all rounds, so each round compares with the count before
        // it.
        const std::size_t before = drive.token.Requests().size();
        LHeadlessProgress progress;
        ASSERT_EQ(client.FileExists(progress, "/a.zip"), LTaskResult::Done) << c.left;
        EXPECT_EQ(drive.token.Requests().size() - before, c.refreshed ? 1u : 0u) << c.left;
        // The request to the drive already carries the new token, which shows that the refresh
        // came first and its result was used at once.
        EXPECT_EQ(drive.api.Requests().back().authorization, c.refreshed ? "Bearer new-token" : "Bearer drive-token");
    }
    EXPECT_EQ(drive.token.Requests().back().body,
              "refresh_token=drive-refresh&client_id=g-client&grant_type=refresh_token");
    // The expiry is stored as a point in time, the current time plus the 3599 seconds of the
    // reply, and not as a duration.
    EXPECT_EQ(FakeGoogleDrive::Plain("AccessTokenExpires"), std::to_string(kDriveNow + 3599));
}

TEST(GoogleDriveTokens, AReplyWithoutLifetimeGetsAYear) {
    FakeGoogleDrive drive;
    // Ten seconds left is far below the 1200 needed, so the call is forced to refresh.
    FakeGoogleDrive::StoreToken("drive-token", kDriveNow + 10);
    drive.token.Route("/token", 200,
                      R"({"access_token":"new-token","scope":"https://www.googleapis.com/auth/drive.file"})");
    LHeadlessProgress progress;
    ASSERT_EQ(LGoogleDriveStorage::EnsureAccessToken(progress, 0), LTaskResult::Done);
    EXPECT_EQ(FakeGoogleDrive::Stored("AccessToken"), "new-token");
    // The added lifetime is 365.25 days of 86400 seconds, which makes 31557600.
    EXPECT_EQ(FakeGoogleDrive::Plain("AccessTokenExpires"), std::to_string(kDriveNow + 31557600));
}

TEST(GoogleDriveTokens, FewerScopesThanAskedForgetTheSignInAndAskForItAgain) {
    FakeGoogleDrive drive;
    FakeGoogleDrive::StoreToken("drive-token", kDriveNow + 10);
    // The status is 200 and a token is present, but the granted scope is read-only and lacks the
    // one that was asked for. The client therefore has to read the scope and not just the status.
    drive.token.Route("/token", 200,
                      R"({"access_token":"new-token","expires_in":3599,"scope":"https://www.googleapis.com/auth/drive.readonly"})");
    LGoogleDriveStorage client;
    LHeadlessProgress check;
    // Starting from None shows that the reason reported below was set by the call.
    LCloudAccessReason reason = LCloudAccessReason::None;
    EXPECT_EQ(client.VerifyAccess(check, &reason, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_EQ(reason, LCloudAccessReason::NeedsSignIn);
    // An operation that needs the token forgets the whole cache, so the next
    // Authorize shows the sign-in.
    LHeadlessProgress progress;
    EXPECT_EQ(client.FileExists(progress, "/a.zip"), LTaskResult::Failed);
    // The operation stops at the token, so no request reaches the drive with one that has too few
    // rights.
    EXPECT_TRUE(drive.api.Requests().empty());
    EXPECT_EQ(FakeGoogleDrive::Stored("AccessToken"), "");
    EXPECT_EQ(FakeGoogleDrive::Stored("RefreshToken"), "");
    // The record of granted scopes goes together with both tokens; if it stayed, the client could
    // believe that it still had access.
    EXPECT_FALSE(HasScopes(kGoogleDriveAuthSection, kGoogleDriveScopes[0]));
}

TEST(GoogleDriveTokens, ACancelDuringTheRefreshKeepsTheSignIn) {
    FakeGoogleDrive drive;
    FakeGoogleDrive::StoreToken("drive-token", kDriveNow + 10);
    LHeadlessProgress progress;
    // The user cancels while the token endpoint keeps the request waiting.
    drive.token.Route("/token", [&](const FakeRequest&) {
        // The cancel comes from inside the handler, so the client is certain to be waiting for
        // this reply when it happens. The stalled reply then gives it nothing to finish with, and
        // the cancel has to end the wait.
        progress.Cancel();
        HttpReply reply;
        reply.end = HttpReply::End::Stall;
        return reply;
    });
    EXPECT_EQ(LGoogleDriveStorage::EnsureAccessToken(progress, 0), LTaskResult::Cancelled);
    // A cancel says nothing about whether the refresh token still works, so it must not be thrown
    // away as it is after a refused refresh.
    EXPECT_EQ(FakeGoogleDrive::Stored("RefreshToken"), "drive-refresh");
}

TEST(GoogleDriveTokens, AuthorizeSignsInForTheScopeOfTheAccessLevel) {
    FakeGoogleDrive drive;
    // With the whole section gone there is no token to use or refresh, so Authorize has to open
    // the sign-in window.
    SettingsDeleteKey(kSettingsCurrentUser, kGoogleDriveAuthSection);
    // The reply names no scope. The scope that was asked for then counts as granted, which the
    // check with HasScopes below relies on.
    drive.token.Route("/token", 200, R"({"access_token":"signed-in","expires_in":3599,"refresh_token":"r-2"})");
    std::vector<std::string> titles, pages;
    // The runner stands in for the window and is shared by the whole process, so the previous one
    // is kept and put back. The lambda holds references to local vectors and must not stay
    // installed after the test.
    LSignInWindowRunner previous =
        LSetSignInWindowRunner([&](const LSignInWindowRequest& request, LSignInWindowResult& result) {
            titles.push_back(request.title);
            pages.push_back(request.authorizationUrl("http://127.0.0.1:9/"));
            result.status = 0;
            result.code = "4/code";
            // The address matches the one given to authorizationUrl, since OAuth expects the
            // exchange of the code to repeat the redirect address of the authorization request.
            result.redirectUri = "http://127.0.0.1:9/";
            return true;
        });
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::Full), LTaskResult::Done);
    LSetSignInWindowRunner(previous);
    EXPECT_EQ(titles, std::vector<std::string>{"Google Drive Authorization"});
    // The & on both sides makes the match exact: a longer scope such as drive.file, or a second
    // scope after this one, would not be found.
    EXPECT_NE(pages.at(0).find("&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive&"), std::string::npos);
    EXPECT_EQ(FakeGoogleDrive::Stored("AccessToken"), "signed-in");
    EXPECT_EQ(FakeGoogleDrive::Stored("RefreshToken"), "r-2");
    EXPECT_TRUE(HasScopes(kGoogleDriveAuthSection, kGoogleDriveScopes[2]));
    client.SignOut();
    EXPECT_EQ(FakeGoogleDrive::Stored("AccessToken"), "");
}

// Google hands out a refresh token only when the user consents: with none
// held (after a sign-out, or never signed in) the sign-in asks for consent
// again, so a sign-in after a sign-out works.
TEST(GoogleDriveTokens, ASignInAfterASignOutAsksForConsentAgain) {
    FakeGoogleDrive drive;
    SettingsDeleteKey(kSettingsCurrentUser, kGoogleDriveAuthSection);
    // As the service answers: a refresh token only for a consent.
    drive.token.Route("/token", [](const FakeRequest& request) {
        // The slash of "4/consented" is encoded as %2F in the form body, so the search has to use
        // the encoded text.
        const bool consented = request.body.find("code=4%2Fconsented") != std::string::npos;
        return JsonReply(200, consented ? R"({"access_token":"a","expires_in":3599,"refresh_token":"r-3"})"
                                        : R"({"access_token":"a","expires_in":3599})");
    });
    std::vector<std::string> pages;
    LSignInWindowRunner previous =
        LSetSignInWindowRunner([&](const LSignInWindowRequest& request, LSignInWindowResult& result) {
            pages.push_back(request.authorizationUrl("http://127.0.0.1:9/"));
            result.status = 0;
            // The code depends on whether the address asked for consent. The token handler looks
            // at that code, so a client that leaves out the prompt gets no refresh token.
            result.code = pages.back().find("&prompt=consent") != std::string::npos ? "4/consented" : "4/again";
            result.redirectUri = "http://127.0.0.1:9/";
            return true;
        });
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
    // This drops the r-3 of the first sign-in, so the r-3 found afterwards can only come from the
    // second.
    client.SignOut();
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done) << (progress.Errors().empty() ? "" : progress.Errors().back());
    EXPECT_EQ(FakeGoogleDrive::Stored("RefreshToken"), "r-3");
    // The runner is restored before the ASSERT below, which would leave the test early if it
    // failed.
    LSetSignInWindowRunner(previous);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[1].find("&prompt=consent"), std::string::npos) << pages[1];
}

TEST(GoogleDriveFolders, PathsResolveAcrossPagesByTitleAndParent) {
    FakeGoogleDrive drive;
    // The six folders and shortcuts added here fill three pages of two, so a path may need items
    // from different pages.
    drive.pageSize = 2;
    drive.AddFolder("x1", "a", "x9");  // an "a" under another parent
    drive.AddFolder("a1", "a", "root");
    drive.AddFolder("a2", "a", "root");  // the same title again: the first one counts
    // A slash inside a title would look like a separator, so paths spell this folder one_two.
    drive.AddFolder("s1", "one/two", "a1");
    // The last value is the id of the shortcut's target. A path through the shortcut has to give
    // t1, the folder it points to, and not c1.
    drive.Add({"c1", "link", "s1", kGoogleShortcutType, "", "", "t1"});
    drive.AddFolder("t1", "target", "x9");
    struct Case {
        const char* path;
        const char* id;
    };
    // The empty path and "/" both mean the root. Slashes at the start, at the end or doubled add
    // no path part, so "a//one_two" is the same as "a/one_two".
    const Case cases[] = {{"", "root"},        {"/", "root"},          {"a", "a1"},
                          {"/a/", "a1"},       {"a//one_two", "a1"},   {"a/one_two", "s1"},
                          {"a/one_two/link", "t1"}};
    for (const Case& c : cases) {
        LShortString id;
        LHeadlessProgress progress;
        ASSERT_EQ(LGoogleDriveStorage::ResolveFolderPath(progress, c.path, id, false), LTaskResult::Done) << c.path;
        EXPECT_STREQ(id.c_str(), c.id) << c.path;
    }
    // Every page of the listing was asked for, each once.
    std::vector<std::string> tokens;
    for (const FakeRequest& request : drive.api.Requests()) tokens.push_back(QueryValue(request.target, "pageToken"));
    // The last three requests belong to the last case: the first page has no token, and the next
    // two continue at items 2 and 4.
    EXPECT_EQ(std::vector<std::string>(tokens.end() - 3, tokens.end()), (std::vector<std::string> {"", "2", "4"}));
    // Searching backwards from position 0 can match just at the start, so this compares a prefix
    // and leaves the page token after it open.
    EXPECT_EQ(drive.api.Requests().back().target.rfind(
                  "/drive/v2/files?q=%28mimeType%3D%27application%2Fvnd.google-apps.folder%27%20or%20mimeType%3D%27"
                  "application%2Fvnd.google-apps.shortcut%27%29%20and%20trashed%3Dfalse"
                  "&fields=nextPageToken,items(id,title,parents,mimeType,shortcutDetails)",
                  0),
              0u);
    LShortString id;
    LHeadlessProgress progress;
    // With false as the last argument a missing folder is an error and is not created, which the
    // empty list of changes confirms.
    EXPECT_EQ(LGoogleDriveStorage::ResolveFolderPath(progress, "a/missing", id, false), LTaskResult::Failed);
    EXPECT_TRUE(drive.Changes().empty());
    // A shortcut without its target ends the resolution.
    drive.Add({"c2", "broken", "root", kGoogleShortcutType});
    // The path "a" does not go through the broken shortcut and still fails: the listing is read as
    // a whole, so one bad item spoils it for other paths too.
    EXPECT_EQ(LGoogleDriveStorage::ResolveFolderPath(progress, "a", id, false), LTaskResult::Failed);
}

TEST(GoogleDriveFolders, MissingFoldersAreCreatedOneBelowTheOther) {
    FakeGoogleDrive drive;
    drive.AddFolder("a1", "a", "root");
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    // The folder a exists, so two are created. The order matters because b has to exist before its
    // id, new-1, can be named as the parent of "it's".
    ASSERT_EQ(client.CreateFolder(progress, "a/b/it's"), LTaskResult::Done);
    const std::vector<FakeRequest> requests = drive.api.Requests();
    std::vector<std::string> bodies;
    for (const FakeRequest& request : requests) {
        // The other requests are the listings used to resolve the path.
        if (request.method != "POST") continue;
        EXPECT_EQ(request.target, "/drive/v2/files?supportsAllDrives=true");
        EXPECT_EQ(request.contentType, "application/json");
        bodies.push_back(request.body);
    }
    EXPECT_EQ(bodies, (std::vector<std::string> {
                          R"({"title":"b","parents":[{"id":"a1"}],"mimeType":"application/vnd.google-apps.folder"})",
                          R"({"title":"it's","parents":[{"id":"new-1"}],"mimeType":"application/vnd.google-apps.folder"})"}));
    EXPECT_EQ(progress.StatusText(0), "Creating folder");
    // An existing path makes no request but the listing.
    const std::size_t before = drive.Changes().size();
    // The fake keeps what was created, so a/b is found this time and the number of changes stays
    // the same.
    EXPECT_EQ(client.CreateFolder(progress, "a/b"), LTaskResult::Done);
    EXPECT_EQ(drive.Changes().size(), before);
    EXPECT_EQ(client.FolderExists(progress, "a/b/it's"), LTaskResult::Done);
    EXPECT_EQ(client.FolderExists(progress, "a/c"), LTaskResult::Failed);
}

TEST(GoogleDriveFiles, NamesWithQuotesStayInsideTheirQuotes) {
    FakeGoogleDrive drive;
    drive.AddFolder("o1", "O'Brien", "root");
    drive.AddFile("f1", "it's here.zip", "o1");
    // This file is the bait for the search with a broken name below: if its quotes were not
    // escaped, the query would read title='it' or title='it' and match f2.
    drive.AddFile("f2", "it", "o1");
    LHeadlessProgress progress;
    LShortString id, revision;
    ASSERT_EQ(LGoogleDriveStorage::FindFile(progress, "O'Brien/it's here.zip", id, revision), LTaskResult::Done);
    EXPECT_STREQ(id.c_str(), "f1");
    EXPECT_STREQ(revision.c_str(), "rev-1");
    // The quote in the title is escaped with a backslash. The folder is named by its id, so the
    // quote in O'Brien does not enter this query.
    EXPECT_EQ(drive.Queries().back(), "'o1' in parents and title='it\\'s here.zip' and "
                                      "mimeType!='application/vnd.google-apps.folder' and trashed=false");
    // A name that would end the quoted value early finds nothing.
    EXPECT_EQ(LGoogleDriveStorage::FindFile(progress, "O'Brien/it' or title='it", id, revision), LTaskResult::Failed);
    // The failed search empties the id, so f1 from the search before cannot be taken for its
    // result.
    EXPECT_STREQ(id.c_str(), "");
    LGoogleDriveStorage client;
    // A backslash separates path parts just as a slash does.
    EXPECT_EQ(client.FileExists(progress, "O'Brien\\it"), LTaskResult::Done);
    EXPECT_EQ(client.FileExists(progress, "O'Brien"), LTaskResult::Failed);  // a folder is no file
}

TEST(GoogleDriveFiles, ListingsKeepWhatTheListHeldAndSortFoldersFirst) {
    FakeGoogleDrive drive;
    // The four items in docs take two pages, so the order checked below has to be made after both
    // were read.
    drive.pageSize = 2;
    drive.AddFolder("d1", "docs", "root");
    // The size is text in the reply and is too large for 32 bits, so it has to be converted to a
    // wider type.
    drive.Add({"f1", "b.zip", "d1", "application/zip", "r", "1234567890123"});
    drive.Add({"f2", "a/b.zip", "d1", "application/zip", "r", "5"});
    drive.AddFolder("d2", "zeta", "d1");
    // The last value is the type of the shortcut's target. As that is a folder, the shortcut is
    // listed and sorted as a folder.
    drive.Add({"s1", "alpha", "d1", kGoogleShortcutType, "r", "", "x", kGoogleFolderType});
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    // The list is not empty at the start. The new entries join this one and the whole list is
    // sorted, which puts c.zip last and not first.
    LCloudEntry* list = new LCloudEntry("c.zip", "docs/c.zip", false, 1, "old");
    ASSERT_EQ(client.ListFolder(progress, "docs", &list), LTaskResult::Done);
    EXPECT_EQ(Titles(list), (std::vector<std::string> {"D docs/alpha", "D docs/zeta", "F docs/a_b.zip", "F docs/b.zip",
                                                       "F docs/c.zip"}));
    // Three steps lead to the fourth entry, docs/b.zip, whose size must arrive without being cut
    // off.
    EXPECT_EQ(list->next->next->next->size, 1234567890123u);
    // The entry keeps the shortcut's own id s1 and not that of its target, x.
    EXPECT_STREQ(list->id.c_str(), "s1");
    EXPECT_EQ(drive.Queries().back(), "'d1' in parents and trashed=false");
    EXPECT_NE(drive.api.Requests().back().target.find(
                  "&fields=nextPageToken,items(id,mimeType,title,fileSize,shortcutDetails)&supportsAllDrives=true"),
              std::string::npos);
    LCloudEntry::FreeList(&list);
    // The root lists with "/" before each name.
    ASSERT_EQ(client.ListFolder(progress, "/", &list), LTaskResult::Done);
    EXPECT_EQ(Titles(list), std::vector<std::string>{"D /docs"});
    LCloudEntry::FreeList(&list);
    // A shortcut whose target's type is unknown ends the listing; what was
    // added stays.
    drive.Add({"s2", "beta", "d1", kGoogleShortcutType, "r", "", "y"});
    // The shortcut has a target but no type for it, so the client can't tell whether to list it as
    // a folder or a file.
    EXPECT_EQ(client.ListFolder(progress, "docs", &list), LTaskResult::Failed);
    EXPECT_FALSE(Titles(list).empty());
    // A failed listing can leave entries behind, so the list is freed after a failure as well.
    LCloudEntry::FreeList(&list);
}

TEST(GoogleDriveFiles, PropertyAndSharedListingsQuoteTheirValues) {
    FakeGoogleDrive drive;
    drive.AddFolder("d1", "docs", "root");
    DriveItem tagged {"f1", "t.zip", "d1", "application/zip"};
    // The key holds a quote and the value a backslash, the two characters that need escaping in a
    // query. The quote gets a backslash before it and the backslash is doubled.
    tagged.propertyKey = "team's";
    tagged.propertyValue = "x\\y";
    drive.Add(tagged);
    // This file lies in the same folder without the property, so it shows up in the result if the
    // condition is lost.
    drive.AddFile("f2", "u.zip", "d1");
    // The folder's parent is not part of this drive, so it can't be reached from the root; it is
    // found by its shared mark and listed as "/Team".
    DriveItem shared {"s1", "Team", "other", kGoogleFolderType};
    shared.shared = true;
    drive.Add(shared);
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    LCloudEntry* list = nullptr;
    ASSERT_EQ(client.ListFolderByProperty(progress, "docs", &list, "team's", "x\\y"), LTaskResult::Done);
    EXPECT_EQ(Titles(list), std::vector<std::string>{"F docs/t.zip"});
    EXPECT_EQ(drive.Queries().back(), "'d1' in parents and trashed=false and properties has { key='team\\'s' and "
                                      "value='x\\\\y' and visibility='PUBLIC' }");
    LCloudEntry::FreeList(&list);
    ASSERT_EQ(client.ListSharedFolders(progress, &list), LTaskResult::Done);
    EXPECT_EQ(Titles(list), std::vector<std::string>{"D /Team"});
    EXPECT_EQ(drive.Queries().back(), "sharedWithMe and trashed=false");
    LCloudEntry::FreeList(&list);
    ASSERT_EQ(client.ListSharedFoldersByProperty(progress, &list, "k", "v"), LTaskResult::Done);
    // This call is checked for its query alone: the property condition has to be joined to the one
    // for shared items.
    EXPECT_EQ(drive.Queries().back(),
              "sharedWithMe and trashed=false and properties has { key='k' and value='v' and visibility='PUBLIC' }");
    LCloudEntry::FreeList(&list);
}

TEST(GoogleDriveFiles, DownloadTrashCopyAndMove) {
    FakeGoogleDrive drive;
    drive.AddFolder("x1", "x", "root");
    drive.AddFolder("y1", "y", "root");
    drive.AddFile("f1", "a.zip", "x1");
    drive.api.Route("/drive/v2/files/f1", 200, "downloaded bytes");
    // These routes answer without taking the item out of the fake, so the copy and the move below
    // still find x/a.zip after it was deleted.
    drive.api.Route("/drive/v2/files/f1/trash", 200, "{}");
    drive.api.Route("/drive/v2/files/x1/trash", 200, "{}");
    drive.api.Route("/drive/v2/files/f1/copy", 200, "{\"id\":\"f9\"}");
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
    ScopedTempDir folder;
    const std::string local = folder / "a.zip";
    ASSERT_EQ(client.Download(progress, "x/a.zip", local.c_str(), nullptr, nullptr), LTaskResult::Done);
    std::ifstream in(local, std::ios::binary);
    // The bytes are read back from the disk, which shows that the file was complete and readable
    // when Download returned.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "downloaded bytes");
    EXPECT_EQ(progress.StatusHistory(0).front(), "Downloading file from Google Drive");
    EXPECT_EQ(client.Delete(progress, "x/a.zip"), LTaskResult::Done);
    EXPECT_EQ(client.Delete(progress, "x"), LTaskResult::Done);  // a folder goes to the trash too
    // The root is refused, and no request for it appears in the list of changes below.
    EXPECT_EQ(client.Delete(progress, "/"), LTaskResult::Failed);
    // The folder z does not exist yet, so it is created first and its id becomes the parent of the
    // copy.
    EXPECT_EQ(client.Copy(progress, "x/a.zip", "y/z/b.zip"), LTaskResult::Done);
    EXPECT_EQ(client.Move(progress, "x/a.zip", "y/b.zip"), LTaskResult::Done);
    EXPECT_EQ(client.MoveFolder(progress, "x", "y"), LTaskResult::Failed);
    // The whole list is compared in order, so an extra request would fail the test, as would one
    // from the refused deletion of the root or the failed folder move. The searches for ids are
    // not part of it. The download names revision rev-1, which the search for the file returned.
    EXPECT_EQ(drive.Changes(),
              (std::vector<std::string> {
                  "GET /drive/v2/files/f1?revisionID=rev-1&alt=media&supportsAllDrives=true",
                  "POST /drive/v2/files/f1/trash", "POST /drive/v2/files/x1/trash",
                  "POST /drive/v2/files?supportsAllDrives=true",  // the folder z
                  "POST /drive/v2/files/f1/copy?supportsAllDrives=true",
                  "PUT /drive/v2/files/f1?addParents=y1&removeParents=x1&supportsAllDrives=true"}));
    for (const FakeRequest& request : drive.api.Requests()) {
        if (request.target == "/drive/v2/files/f1/copy?supportsAllDrives=true") {
            // The id new-3 is that of the folder z made just before, and the copy takes its new
            // title from the target path.
            EXPECT_EQ(request.body, R"({"title":"b.zip","parents":[{"id":"new-3"}]})");
        }
        if (request.method == "PUT") {
            // The move puts the change of parents in the query, y1 in and x1 out, and sends no
            // body.
            EXPECT_EQ(request.bodyLength, 0u);
        }
        if (request.target == "/drive/v2/files/f1/trash") {
            EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
        }
        // This holds for the listings too, as the loop runs over all requests to the drive and not
        // just those that change something.
        EXPECT_EQ(request.authorization, "Bearer drive-token");
    }
}

}  // namespace
