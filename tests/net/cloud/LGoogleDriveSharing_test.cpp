// Google Drive sharing, members, properties and shortcuts against a fake
// Drive: the requests' paths, queries and bodies, and the member order.
#include <gtest/gtest.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/net/cloud/GoogleDriveTestKit.h"
#include "tests/support/ResultPrinting.h"

namespace {

using namespace tessary::test;

// A drive with the folders Shared and Shared/Team and the file
// Shared/report.zip.
class GoogleDriveSharing : public ::testing::Test {
protected:
    // The first argument is the id and the last one the parent's id. Calls below name items by
    // path while the expected requests carry ids, so "Shared/Team" has to turn into tm.
    void SetUp() override {
        drive.AddFolder("sh", "Shared", "root");
        drive.AddFolder("tm", "Team", "sh");
        drive.AddFile("rp", "report.zip", "sh");
    }
    // Finds the newest request of a method, which skips the listings the client makes to resolve a
    // path. With no match it returns an empty request, so a comparison in the test fails instead
    // of reading past the end.
    FakeRequest Last(const std::string& method) const {
        // Both iterators of the loop must come from one vector, so the list is held in a local
        // first.
        const std::vector<FakeRequest> requests = drive.api.Requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->method == method) return *it;
        }
        return FakeRequest();
    }

    // Members are built in this order and destroyed in reverse, so the fake is up before the
    // client exists and outlives it.
    FakeGoogleDrive drive;
    LGoogleDriveStorage client;
    LHeadlessProgress progress;
};

TEST_F(GoogleDriveSharing, TheLinkOfAFolderPathIsTheFoldersLink) {
    // Two requests make a link: the folder is opened to anyone with a POST, then the item is read
    // for its link.
    drive.api.Route("/drive/v2/files/tm/permissions", 200, "{}");
    drive.api.Route("/drive/v2/files/tm", 200, R"({"id":"tm","alternateLink":"https://drive.test/folders/tm"})");
    drive.api.Route("/drive/v2/files/rp/permissions", 200, "{}");
    drive.api.Route("/drive/v2/files/rp", 200, R"({"id":"rp"})");
    // The buffer starts with text so that a call which leaves it alone can be told from one that
    // writes it.
    char url[kLShortStringSize] = "old";
    ASSERT_EQ(client.GetSharingLink(progress, "Shared/Team", url), LTaskResult::Done);
    EXPECT_STREQ(url, "https://drive.test/folders/tm");
    const FakeRequest grant = Last("POST");
    EXPECT_EQ(grant.target, "/drive/v2/files/tm/permissions?supportsAllDrives=true");
    EXPECT_EQ(grant.body, R"({"role":"reader","type":"anyone","value":""})");
    // The read of the item comes last, after the permission was granted.
    EXPECT_EQ(drive.api.Requests().back().target, "/drive/v2/files/tm");
    EXPECT_EQ(progress.StatusHistory(0).front(), "Get sharing link of file on Google drive");
    // Without the link in the reply there is no answer.
    EXPECT_EQ(client.GetSharingLink(progress, "Shared/report.zip", url), LTaskResult::Failed);
    // The failed call clears the link of the earlier success, so a caller can't take the old link
    // for the new file's.
    EXPECT_STREQ(url, "");
}

TEST_F(GoogleDriveSharing, SharingSendsTheRoleAndTheMessageOnlyWhenThereIsOne) {
    drive.api.Route("/drive/v2/files/tm/permissions", 200, "{}");
    // The last argument chooses the role: false gives "writer" here and true gives "reader" below.
    // With no message, the query has neither the message nor the request for a notification.
    ASSERT_EQ(client.ShareFolder(progress, "Shared/Team", "ann@example.com", "", false), LTaskResult::Done);
    EXPECT_EQ(Last("POST").target, "/drive/v2/files/tm/permissions?supportsAllDrives=true");
    EXPECT_EQ(Last("POST").body, R"({"role":"writer","type":"user","value":"ann@example.com"})");
    EXPECT_EQ(progress.StatusHistory(0).front(), "Sharing folder \"Team\" to \"ann@example.com\"");
    ASSERT_EQ(client.ShareFolder(progress, "Shared/Team", "ann@example.com", "see you & bye", true),
              LTaskResult::Done);
    // The message is percent-encoded, so its & becomes %26 and does not begin another query
    // parameter.
    EXPECT_EQ(Last("POST").target, "/drive/v2/files/tm/permissions?emailMessage=see%20you%20%26%20bye"
                                   "&sendNotificationEmail=true&supportsAllDrives=true");
    EXPECT_EQ(Last("POST").body, R"({"role":"reader","type":"user","value":"ann@example.com"})");
    // An address that is not one: nothing is asked or shown.
    const std::size_t before = drive.api.Requests().size();
    // The shared progress already holds the texts of the calls above, so a new one is needed to
    // show that nothing was displayed.
    LHeadlessProgress untouched;
    EXPECT_EQ(client.ShareFolder(untouched, "Shared/Team", "not an address", "", false), LTaskResult::Failed);
    EXPECT_EQ(client.UnshareFolder(untouched, "Shared/Team", "ann@"), LTaskResult::Failed);
    // The count includes listings, so the address is checked before even the folder path is looked
    // up.
    EXPECT_EQ(drive.api.Requests().size(), before);
    EXPECT_TRUE(untouched.StatusHistory(0).empty());
}

TEST_F(GoogleDriveSharing, UnsharingDeletesThePermissionOfTheAddress) {
    // Removing a member takes two steps: the address is exchanged for a permission id, and that id
    // is deleted from the folder. The @ is sent as %40 because the address is part of the path.
    drive.api.Route("/drive/v2/permissionIds/ann%40example.com", 200, R"({"id":"perm-7"})");
    drive.api.Route("/drive/v2/files/tm/permissions/perm-7", 204, "");
    ASSERT_EQ(client.UnshareFolder(progress, "Shared/Team", "ann@example.com"), LTaskResult::Done);
    EXPECT_EQ(Last("DELETE").target, "/drive/v2/files/tm/permissions/perm-7?supportsAllDrives=true");
    EXPECT_EQ(progress.StatusHistory(0).front(), "Unsharing folder Team from ann@example.com");
    // Without a permission id there is nothing to delete, so the call fails.
    drive.api.Route("/drive/v2/permissionIds/ann%40example.com", 200, R"({"id":""})");
    EXPECT_EQ(client.UnshareFolder(progress, "Shared/Team", "ann@example.com"), LTaskResult::Failed);
}

TEST_F(GoogleDriveSharing, MembersComeOwnersEditorsReadersInReplyOrder) {
    // The roles are mixed on purpose: a reader comes before the first writer, and the last entry
    // has neither a known editor role nor an address. Sorted by level the writers move ahead of
    // the readers, while r1 stays before r2 and w before W.
    drive.api.Route("/drive/v2/files/tm/permissions", 200,
                    R"({"items":[{"role":"owner","emailAddress":"o@x.test"},{"role":"reader","emailAddress":"r1@x.test"},
                       {"role":"writer","emailAddress":"w@x.test"},{"role":"reader","emailAddress":"r2@x.test"},
                       {"role":"Writer","emailAddress":"W@x.test"},{"role":"fileOrganizer"}]})");
    LCloudMember* members = nullptr;
    ASSERT_EQ(client.ListFolderMembers(progress, "Shared/Team", &members), LTaskResult::Done);
    std::vector<std::string> seen;
    for (LCloudMember* m = members; m != nullptr; m = m->next) {
        // Level and address share one string, so a single comparison covers the order, the level
        // and the address.
        seen.push_back(std::to_string(m->accessLevel) + " " + m->email.c_str());
    }
    // Owners have level 0, readers 2, and the others in this reply 1. That includes "Writer" with
    // a capital and "fileOrganizer", which stays in the list with an empty address.
    EXPECT_EQ(seen, (std::vector<std::string> {"0 o@x.test", "1 w@x.test", "1 W@x.test", "1 ", "2 r1@x.test",
                                               "2 r2@x.test"}));
    EXPECT_EQ(drive.api.Requests().back().target, "/drive/v2/files/tm/permissions?supportsAllDrives=true");
    // The caller frees the list, and does so before the pointer is used for the next call.
    LCloudMember::FreeList(&members);
    drive.api.Route("/drive/v2/files/tm/permissions", 200, "{}");
    // A reply without "items" counts as a failure and not as a folder without members.
    EXPECT_EQ(client.ListFolderMembers(progress, "Shared/Team", &members), LTaskResult::Failed);
}

TEST_F(GoogleDriveSharing, PropertiesGoToTheItemsId) {
    drive.api.Route("/drive/v2/files/rp/properties", 200, "{}");
    drive.api.Route("/drive/v2/files/tm/properties", 200, "{}");
    drive.api.Route("/drive/v2/files/e1/properties", 200, "{}");
    ASSERT_EQ(client.AddFileProperty(progress, "Shared/report.zip", "team", "blue \"x\""), LTaskResult::Done);
    EXPECT_EQ(Last("POST").target, "/drive/v2/files/rp/properties");
    // The quotes in the value are escaped for JSON. The PUBLIC visibility matters for finding the
    // item later, since the listings by property ask for that visibility.
    EXPECT_EQ(Last("POST").body, R"({"key":"team","value":"blue \"x\"","visibility":"PUBLIC"})");
    ASSERT_EQ(client.AddFolderProperty(progress, "Shared/Team", "k", "v"), LTaskResult::Done);
    EXPECT_EQ(Last("POST").target, "/drive/v2/files/tm/properties");
    // The fixture has no item e1, so the id must come straight from the entry and not from a
    // search for its path.
    ASSERT_EQ(client.AddEntryProperty(progress, LCloudEntry("e", "/e", false, 0, "e1"), "k", "v"), LTaskResult::Done);
    EXPECT_EQ(Last("POST").target, "/drive/v2/files/e1/properties");
    EXPECT_EQ(progress.StatusHistory(0).back(), "Adding property...");
    // A path that leads to no file fails, as there is no id to attach the property to.
    EXPECT_EQ(client.AddFileProperty(progress, "Shared/none.zip", "k", "v"), LTaskResult::Failed);
}

TEST_F(GoogleDriveSharing, ShortcutsAndMounting) {
    // Answered with fixed folders, so the shortcuts made do not join the
    // listings.
    drive.api.Route("/drive/v2/files", [&](const FakeRequest& request) {
        // One address serves both uses: a POST creates an item and gets its id back, and other
        // requests get the folder listing.
        if (request.method == "POST") return JsonReply(200, R"({"id":"sc-1"})");
        // The parent of Shared has the id 0A and is recognised as the top of the drive by its
        // isRoot mark, so the path resolves although the id is not "root".
        return JsonReply(200, R"({"items":[{"id":"sh","title":"Shared","mimeType":"application/vnd.google-apps.folder","parents":[{"id":"0A","isRoot":true}]},
            {"id":"tm","title":"Team","mimeType":"application/vnd.google-apps.folder","parents":[{"id":"sh"}]}]})");
    });
    // The shortcut takes the folder's own title and points to its id, while "/" as the destination
    // becomes the parent id "root".
    ASSERT_EQ(client.CreateFolderShortcut(progress, "Shared/Team", "/"), LTaskResult::Done);
    EXPECT_EQ(Last("POST").body,
              R"({"title":"Team","mimeType":"application/vnd.google-apps.shortcut","shortcutDetails":{"targetId":"tm"},"parents":[{"id":"root"}]})");
    EXPECT_EQ(Last("POST").target, "/drive/v2/files");
    EXPECT_EQ(progress.StatusHistory(1).back(), "Creating shortcut to Team...");
    // Mounting a shared folder puts a shortcut named after it into the folder
    // part of the target path.
    const LCloudEntry entry("Team Docs", "", true, 0, "shared-9");
    // The last part of the path, Team, is dropped and Shared is resolved, which gives the parent
    // sh.
    ASSERT_EQ(client.MountSharedFolder(progress, entry, "Shared/Team"), LTaskResult::Done);
    EXPECT_EQ(Last("POST").body,
              R"({"title":"Team Docs","mimeType":"application/vnd.google-apps.shortcut","shortcutDetails":{"targetId":"shared-9"},"parents":[{"id":"sh"}]})");
    EXPECT_EQ(progress.StatusHistory(0).back(), "Creating shortcut to Team Docs...");
    // Setting the route again replaces the handler above. The creation now answers without a
    // usable id, which the client must report as a failure even though the status is 200.
    drive.api.Route("/drive/v2/files", [&](const FakeRequest& request) {
        if (request.method == "POST") return JsonReply(200, R"({"id":""})");
        return JsonReply(200, R"({"items":[]})");
    });
    EXPECT_EQ(client.CreateEntryShortcut(progress, entry, "/"), LTaskResult::Failed);
}

TEST_F(GoogleDriveSharing, AFileShortcutIsTitledWithoutTheExtension) {
    drive.api.Route("/drive/v2/files", [&](const FakeRequest& request) {
        if (request.method == "POST") return JsonReply(200, R"({"id":"sc-2"})");
        // The search for a file has a title condition in its query and the listing of folders has
        // none, so this tells the two apart.
        const std::string q = QueryValue(request.target, "q");
        if (q.find("title=") != std::string::npos) return JsonReply(200, R"({"items":[{"id":"rp"}]})");
        // Shared is listed without parents here and still has to be found at the top of the drive.
        return JsonReply(200, R"({"items":[{"id":"sh","title":"Shared","mimeType":"application/vnd.google-apps.folder"}]})");
    });
    ASSERT_EQ(client.CreateFileShortcut(progress, "Shared/report.zip", "Shared"), LTaskResult::Done);
    // Just the title loses ".zip"; the search for the target still used the full name, and the
    // shortcut points to the id that was found.
    EXPECT_EQ(Last("POST").body,
              R"({"title":"report","mimeType":"application/vnd.google-apps.shortcut","shortcutDetails":{"targetId":"rp"},"parents":[{"id":"sh"}]})");
}

}  // namespace
