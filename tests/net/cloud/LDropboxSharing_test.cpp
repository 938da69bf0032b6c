/*
 * Exercises folder sharing, membership, mounting and public links of the Dropbox client against
 * the fake service. Sharing calls work on a shared folder id, so the client first turns a path
 * into that id through get_metadata and then makes the actual change. The recorded paths show
 * which steps ran, and in particular that a failed step stops those after it. Lists handed back to
 * the caller are released with FreeList.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/threads/LHeadlessProgress.h"
#include "net/cloud/LDropboxStorage.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/support/ResultPrinting.h"

namespace {

using namespace tessary::test;

// The two metadata replies differ only in sharing_info, whose shared_folder_id tells the client
// that the folder is already shared.
constexpr const char* kShared = R"({".tag":"folder","name":"Reports","sharing_info":{"shared_folder_id":"84528192421"}})";
constexpr const char* kNotShared = R"({".tag":"folder","name":"Reports"})";

TEST(DropboxSharing, AFolderAlreadySharedOnlyGetsTheMember) {
    FakeDropbox service;
    service.api.Route("/2/files/get_metadata", 200, kShared);
    service.api.Route("/2/sharing/add_folder_member", 200, "null");
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.ShareFolder(progress, "/Reports", "ann@example.com", "Have a look", true), LTaskResult::Done);
    // No share_folder request appears between the two, since the metadata already gave the id.
    EXPECT_EQ(service.api.Paths(), (std::vector<std::string>{"/2/files/get_metadata", "/2/sharing/add_folder_member"}));
    // The last argument of ShareFolder is true here and gives "viewer"; the next test passes false
    // and gets "editor".
    EXPECT_EQ(service.api.Requests()[1].body,
              R"({"shared_folder_id":"84528192421","custom_message":"Have a look","members":[{"member":{".tag":"email","email":"ann@example.com"},"access_level":"viewer"}]})");
}

TEST(DropboxSharing, AFolderNotYetSharedIsSharedFirst) {
    FakeDropbox service;
    service.api.Route("/2/files/get_metadata", 200, kNotShared);
    // The id needed for the member request comes from this reply, because the metadata had none.
    // The "99" must turn up again in the third request.
    service.api.Route("/2/sharing/share_folder", 200, R"({".tag":"complete","shared_folder_id":"99"})");
    service.api.Route("/2/sharing/add_folder_member", 200, "null");
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.ShareFolder(progress, "Work/Reports.2024", "bo@example.com", "", false), LTaskResult::Done);
    std::vector<FakeRequest> requests = service.api.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].body, R"({"path":"/Work/Reports.2024"})");
    EXPECT_NE(requests[2].body.find(R"("shared_folder_id":"99")"), std::string::npos);
    EXPECT_NE(requests[2].body.find(R"("access_level":"editor")"), std::string::npos);
    // The heading names the folder without its extension, on the detail line.
    std::vector<std::string> details = progress.StatusHistory(1);
    EXPECT_NE(std::find(details.begin(), details.end(), "Sharing folder \"Reports\" to \"bo@example.com\""),
              details.end());
    // An asynchronous share job (no id in the reply) is not followed.
    service.api.Route("/2/sharing/share_folder", 200, R"({".tag":"async_job_id","async_job_id":"j1"})");
    // The share request is the last one recorded: without an id there is nothing to add the member
    // to, so the call fails there.
    EXPECT_EQ(client.ShareFolder(progress, "/Reports", "bo@example.com", "", false), LTaskResult::Failed);
    EXPECT_EQ(service.api.Paths().back(), "/2/sharing/share_folder");
}

TEST(DropboxSharing, UnshareRemovesTheMember) {
    FakeDropbox service;
    service.api.Route("/2/files/get_metadata", 200, kShared);
    // The removal is refused inside a 200 reply, so the client has to read the error summary to
    // answer Failed.
    service.api.Route("/2/sharing/remove_folder_member", 200, R"({"error_summary":"member_error/not_a_member/"})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.UnshareFolder(progress, "/Reports", "ann@example.com"), LTaskResult::Failed);
    EXPECT_EQ(service.api.Requests().back().body,
              R"({"shared_folder_id":"84528192421","member":{".tag":"email","email":"ann@example.com"},"leave_a_copy":false})");
    EXPECT_EQ(progress.StatusHistory(0).front(), "Unsharing folder Reports from ann@example.com");
    // A folder that is not shared ends it before any removal.
    service.api.Route("/2/files/get_metadata", 200, kNotShared);
    EXPECT_EQ(client.UnshareFolder(progress, "/Reports", "ann@example.com"), LTaskResult::Failed);
    // The last request is still the metadata lookup, which shows that unsharing never shares a
    // folder first, unlike ShareFolder.
    EXPECT_EQ(service.api.Paths().back(), "/2/files/get_metadata");
}

TEST(DropboxSharing, OnlyFoldersThatCanBeMountedAreOffered) {
    FakeDropbox service;
    // Only Team passes on this page. Mine is the user's own folder, Look is view-only, Mounted
    // already has a path, and NoId has nothing to mount it by.
    service.api.Route("/2/sharing/list_folders", 200, R"({"entries":[
        {"access_type":{".tag":"editor"},"name":"Team","shared_folder_id":"1"},
        {"access_type":{".tag":"owner"},"name":"Mine","shared_folder_id":"2"},
        {"access_type":{".tag":"viewer"},"name":"Look","shared_folder_id":"3"},
        {"access_type":{".tag":"editor"},"name":"Mounted","shared_folder_id":"4","path_lower":"/mounted"},
        {"access_type":{".tag":"editor"},"name":"NoId"}],"cursor":"c2"})");
    // This page has neither a cursor nor has_more, and the missing cursor ends the listing.
    service.api.Route("/2/sharing/list_folders/continue", 200,
                      R"({"entries":[{"access_type":{".tag":"editor"},"name":"Late","shared_folder_id":"5"}]})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    LCloudEntry* list = nullptr;
    // The property and its value do not narrow the result: the first request below holds only the
    // limit.
    ASSERT_EQ(client.ListSharedFoldersByProperty(progress, &list, "k", "v"), LTaskResult::Done);
    std::string found;
    for (LCloudEntry* e = list; e; e = e->next) found += std::string(e->name.c_str()) + "#" + e->id.c_str() + " ";
    EXPECT_EQ(found, "Team#1 Late#5 ");
    // A folder that is not mounted has no path yet, so the entry is identified by its id.
    EXPECT_TRUE(list->path.IsEmpty());
    EXPECT_EQ(list->isFolder, 1);
    LCloudEntry::FreeList(&list);
    EXPECT_EQ(service.api.Requests()[0].body, R"({"limit":100})");
    EXPECT_EQ(service.api.Requests()[1].body, R"({"cursor":"c2"})");
    // A failed continuation gives no partial list.
    service.api.Route("/2/sharing/list_folders/continue", 500, "{}");
    // The first page still succeeds and offers Team, yet the caller gets null because the second
    // page fails. Member lists behave differently, as the next test shows.
    EXPECT_EQ(client.ListSharedFolders(progress, &list), LTaskResult::Failed);
    EXPECT_EQ(list, nullptr);
}

TEST(DropboxSharing, MembersComeOrderedAndStayWhenAContinuationFails) {
    FakeDropbox service;
    service.api.Route("/2/files/get_metadata", 200, kShared);
    // Users and invitees are merged into one list. The user without an e-mail address is skipped,
    // since a member is known by its address.
    service.api.Route("/2/sharing/list_folder_members", 200, R"({
        "users":[{"access_type":{".tag":"viewer"},"user":{"email":"a@x"}},
                 {"access_type":{".tag":"owner"},"user":{"email":"b@x"}},
                 {"access_type":{".tag":"editor"},"user":{"account_id":"no-mail"}}],
        "invitees":[{"access_type":{".tag":"editor"},"invitee":{".tag":"email","email":"c@x"}},
                    {"access_type":{".tag":"viewer_no_comment"},"invitee":{"email":"d@x"}}],
        "cursor":"m2"})");
    service.api.Route("/2/sharing/list_folder_members/continue", 500, "{}");
    LDropboxStorage client;
    LHeadlessProgress progress;
    LCloudMember* members = nullptr;
    // The result is Failed but the members read so far are handed over, so a caller must free the
    // list after a failure as well.
    EXPECT_EQ(client.ListFolderMembers(progress, "/Reports", &members), LTaskResult::Failed);
    std::string order;
    for (LCloudMember* m = members; m; m = m->next) order += std::string(m->email.c_str()) + " ";
    // Owner b@x comes first, then editor c@x, although c@x is an invitee and was read after a@x.
    // The viewer_no_comment member d@x goes last, behind a@x.
    EXPECT_EQ(order, "b@x c@x a@x d@x ");
    LCloudMember::FreeList(&members);
    EXPECT_EQ(service.api.Requests()[1].body, R"({"shared_folder_id":"84528192421","limit":1000})");
    EXPECT_EQ(service.api.Requests()[2].body, R"({"cursor":"m2"})");
}

TEST(DropboxSharing, AMountedFolderIsMovedToItsTarget) {
    FakeDropbox service;
    // The reply names the folder but gives no path. The client takes "/" plus that name as the
    // place where the folder appeared and moves it from there.
    service.api.Route("/2/sharing/mount_folder", 200, R"({"name":"Reports"})");
    service.api.Route("/2/files/move_v2", 200, R"({"metadata":{}})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    // The entry has the same shape as a listed shared folder: an empty path, and the id that the
    // mount request sends.
    LCloudEntry entry("Reports", "", true, 0, "77");
    EXPECT_EQ(client.MountSharedFolder(progress, entry, "/Work/Reports"), LTaskResult::Done);
    std::vector<FakeRequest> requests = service.api.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, R"({"shared_folder_id":"77"})");
    // Mounting takes no target, so reaching /Work/Reports needs this second request.
    EXPECT_EQ(requests[1].body, R"({"from_path":"/Reports","to_path":"/Work/Reports"})");
    // A failed mount moves nothing.
    service.api.Route("/2/sharing/mount_folder", 409, R"({"error_summary":"access_error/"})");
    EXPECT_EQ(client.MountSharedFolder(progress, entry, "/Work/Reports"), LTaskResult::Failed);
    EXPECT_EQ(service.api.Paths().back(), "/2/sharing/mount_folder");
}

TEST(DropboxSharing, ALinkAnyoneCanOpen) {
    FakeDropbox service;
    service.api.Route("/2/sharing/create_shared_link_with_settings", 200,
                      R"({"url":"https://example.invalid/s/abc/a.zip?dl=0","name":"a.zip"})");
    LDropboxStorage client;
    LHeadlessProgress progress;
    // The old text must be replaced on success; the failing call further down must empty the
    // buffer, so that the link of a.zip is not taken for that of b.zip.
    char link[kLShortStringSize] = "stale";
    ASSERT_EQ(client.GetSharingLink(progress, "a.zip", link), LTaskResult::Done);
    // The link is handed over exactly as the service sent it, query included.
    EXPECT_STREQ(link, "https://example.invalid/s/abc/a.zip?dl=0");
    EXPECT_EQ(service.api.Requests()[0].body, R"({"path":"/a.zip"})");
    service.api.Route("/2/sharing/create_shared_link_with_settings", 409, R"({"error_summary":"path/not_found/"})");
    EXPECT_EQ(client.GetSharingLink(progress, "b.zip", link), LTaskResult::Failed);
    EXPECT_STREQ(link, "");
}

}  // namespace
