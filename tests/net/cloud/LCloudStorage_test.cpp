/*
 * Checks the parts of the cloud storage layer that need no network: the defaults a provider
 * inherits, the entry and member lists, and Dropbox path clean-up. A bare provider, whose
 * overrides answer Done, is driven through the optional operations, so a Failed answer can come
 * only from the base class. The list tests build nodes by hand and walk their next pointers.
 * Whoever holds the list head must release it with FreeList.
 */
#include <gtest/gtest.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "net/cloud/LCloudStorage.h"
#include "net/cloud/LDropboxStorage.h"
#include "tests/support/ResultPrinting.h"

namespace {

// A provider with only the operations every provider must have.
class MinimalProvider final : public LCloudStorage {
public:
    MinimalProvider() : LCloudStorage(LCloudProvider::GoogleDrive) {}
    LTaskResult VerifyAccess(LWaitable&, LCloudAccessReason*, LCloudAccess) override { return LTaskResult::Done; }
    LTaskResult Authorize(LWaitable&, LCloudAccess) override { return LTaskResult::Done; }
    void SignOut() override {}
    LTaskResult Upload(LWaitable&, const char*, const char*, char*, bool, const char*) override {
        return LTaskResult::Done;
    }
    LTaskResult Download(LWaitable&, const char*, const char*, const void*, const char*) override {
        return LTaskResult::Done;
    }
    LTaskResult Delete(LWaitable&, const char*) override { return LTaskResult::Done; }
    LTaskResult FileExists(LWaitable&, const char*) override { return LTaskResult::Done; }
    LTaskResult ListFolder(LWaitable&, const char*, LCloudEntry**) override { return LTaskResult::Done; }
};

TEST(CloudStorage, OperationsAProviderLacksAnswerFailedWithoutWork) {
    MinimalProvider provider;
    LHeadlessProgress progress;
    LCloudEntry* entries = nullptr;
    LCloudMember* members = nullptr;
    LCloudEntry entry("n", "/n", false, 1, "id");
    // The buffer starts with text so the empty string afterwards proves that a link request clears
    // it even when it fails.
    char link[kLShortStringSize] = "old link";
    EXPECT_EQ(provider.GetSharingLink(progress, "/a", link), LTaskResult::Failed);
    EXPECT_STREQ(link, "");
    // The calls run here, in the order written, while the array is built; the loop below only
    // compares their answers.
    const LTaskResult answers[] = {
        provider.FolderExists(progress, "/a"),
        provider.ListFolderByProperty(progress, "/a", &entries, "k", "v"),
        provider.ListSharedFolders(progress, &entries),
        provider.ListSharedFoldersByProperty(progress, &entries, "k", "v"),
        provider.Copy(progress, "/a", "/b"),
        provider.Move(progress, "/a", "/b"),
        provider.MoveFolder(progress, "/a", "/b"),
        provider.CreateFolder(progress, "/a"),
        provider.ShareFolder(progress, "/a", "x@example.com", "hi", true),
        provider.UnshareFolder(progress, "/a", "x@example.com"),
        provider.MountSharedFolder(progress, entry, "/b"),
        provider.ListFolderMembers(progress, "/a", &members),
        provider.AddEntryProperty(progress, entry, "k", "v"),
        provider.AddFileProperty(progress, "/a", "k", "v"),
        provider.AddFolderProperty(progress, "/a", "k", "v"),
        provider.CreateEntryShortcut(progress, entry, "/b"),
        provider.CreateFileShortcut(progress, "/a", "/b"),
        provider.CreateFolderShortcut(progress, "/a", "/b"),
    };
    for (LTaskResult answer : answers) EXPECT_EQ(answer, LTaskResult::Failed);
    // The list pointers went in as null and must come back untouched, so a caller has nothing to
    // free after a Failed answer.
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(members, nullptr);
    // Reserved is the exception among the defaults: it answers Done, both here and for Dropbox.
    EXPECT_EQ(provider.Reserved(), LTaskResult::Done);
    EXPECT_TRUE(progress.StatusHistory(0).empty());
    EXPECT_EQ(provider.Provider(), LCloudProvider::GoogleDrive);
    EXPECT_EQ(LDropboxStorage().Provider(), LCloudProvider::Dropbox);
    EXPECT_EQ(LDropboxStorage().Reserved(), LTaskResult::Done);
}

TEST(CloudStorage, EntriesTakeConsecutiveSerials) {
    LCloudEntry first("a", "/a", false, 3, "");
    LCloudEntry second("b", "/b", true, 0, "id-b");
    // Only the difference is checked, because entries built earlier in the same process also move
    // the counter.
    EXPECT_EQ(second.serial, first.serial + 1);
    EXPECT_EQ(second.isFolder, 1);
    EXPECT_STREQ(second.id.c_str(), "id-b");
    EXPECT_EQ(second.next, nullptr);
}

TEST(CloudStorage, MembersAreOrderedByLevelThenArrival) {
    LCloudMember* list = nullptr;
    // Traced: a starts the list, b (owner) goes in front, c (editor) lands between them, and d
    // (viewer) goes behind a, which has the same level but came first. That gives "bcad".
    const std::pair<const char*, std::int32_t> arrivals[] = {
        {"a", kCloudMemberViewer}, {"b", kCloudMemberOwner}, {"c", kCloudMemberEditor}, {"d", kCloudMemberViewer}};
    for (const auto& [email, level] : arrivals) {
        auto* member = new LCloudMember;
        member->email.Set(email);
        member->accessLevel = level;
        // The address of the head is passed because a new member may become the first one, as b
        // does here.
        LCloudMember::InsertByLevel(&list, member);
    }
    std::string order;
    for (LCloudMember* m = list; m; m = m->next) order += m->email.c_str();
    EXPECT_EQ(order, "bcad");
    LCloudMember::FreeList(&list);
    EXPECT_EQ(list, nullptr);
}

TEST(CloudStorage, DropboxPathsAreNormalised) {
    // The root becomes an empty string, while any other path gains a leading slash if it lacks
    // one.
    const std::pair<const char*, const char*> cases[] = {{"/", ""}, {"", ""}, {"a/b", "/a/b"}, {"/a/b", "/a/b"}};
    for (const auto& [path, expected] : cases) {
        LShortString out;
        LDropboxStorage::NormalizePath(path, out);
        EXPECT_STREQ(out.c_str(), expected) << path;
    }
}

}  // namespace
