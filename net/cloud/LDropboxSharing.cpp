// The sharing operations of the Dropbox client: a public link, the folders
// shared with the user, sharing and unsharing a folder, mounting a shared
// folder and listing a folder's members.

#include <cstring>

#include "foundation/files/LPath.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LDropboxStorage.h"

namespace {

// "viewer" and "viewer_no_comment" are viewers, "editor" an editor, anything
// else the owner.
std::int32_t MemberLevel(const LJsonValue& element) {
    // The level sits in a tagged object, so {"access_type":{".tag":"viewer_no_comment"}} is read
    // in two steps and gives kCloudMemberViewer, 2.
    const LJsonValue* access = element.FindMember("access_type");
    const char* tag = access ? LJsonStringMember(*access, ".tag") : nullptr;
    if (tag == nullptr) return kCloudMemberOwner;
    if (std::strcmp(tag, "viewer") == 0 || std::strcmp(tag, "viewer_no_comment") == 0) return kCloudMemberViewer;
    if (std::strcmp(tag, "editor") == 0) return kCloudMemberEditor;
    return kCloudMemberOwner;
}

// The last element of the path without its extension.
std::string FolderTitle(const char* path) {
    LShortString name;
    PathGetFileNameNoExt(name, path);
    return name.c_str();
}

}  // namespace

// Asks Dropbox to create a link and copies "url" out of the reply. urlOut is emptied before the
// request, so a path that writes no link leaves an empty string; with a null urlOut the link is
// still requested.
LTaskResult LDropboxStorage::GetSharingLink(LWaitable& observer, const char* remotePath, char* urlOut) {
    if (urlOut != nullptr) *urlOut = 0;
    LShortString path;
    NormalizePath(remotePath, path);
    observer.SetIndeterminate();
    LString reply;
    LTaskResult result = ApiRequest(observer, "/2/sharing/create_shared_link_with_settings",
                                    "{\"path\":" + LJsonQuote(path.c_str()) + "}", &reply);
    if (result == LTaskResult::Done) {
        LJsonValue root;
        result = ParseReply(observer, reply, root);
        const char* url = result == LTaskResult::Done ? LJsonStringMember(root, "url") : nullptr;
        if (url != nullptr && urlOut != nullptr) {
            // urlOut comes without a size, so the address goes through an LShortString first; the
            // + 1 copies the terminating zero too.
            LShortString cut(url);
            std::memcpy(urlOut, cut.c_str(), std::strlen(cut.c_str()) + 1);
        }
    }
    observer.SetDeterminate();
    return result;
}

// Collects the pages in a private list and hands it over only when the whole listing was read; on
// a failure or a cancel that list is freed and the caller's stays empty. The list argument must
// not be null, as success writes through it.
LTaskResult LDropboxStorage::ListSharedFolders(LWaitable& observer, LCloudEntry** list) {
    LCloudEntry::FreeList(list);
    observer.SetIndeterminate();
    LCloudEntry* collected = nullptr;
    // Points at the link to fill next: first collected itself, then the next field of the newest
    // node, so appending keeps the service's order without walking the list.
    LCloudEntry** tail = &collected;
    LString reply;
    LTaskResult result = ApiRequest(observer, "/2/sharing/list_folders", "{\"limit\":100}", &reply);
    for (int page = 1; result == LTaskResult::Done; ++page) {
        LJsonValue root;
        result = ParseReply(observer, reply, root);
        if (result != LTaskResult::Done) break;
        if (const LJsonValue* entries = root.FindMember("entries")) {
            for (std::uint64_t i = 0; i < entries->count && result == LTaskResult::Done; ++i) {
                if (observer.IsSignalled()) {
                    result = LTaskResult::Cancelled;
                    break;
                }
                const LJsonValue& element = entries->elements[i];
                const LJsonValue* access = element.FindMember("access_type");
                const char* tag = access ? LJsonStringMember(*access, ".tag") : nullptr;
                const char* lower = LJsonStringMember(element, "path_lower");
                const char* name = LJsonStringMember(element, "name");
                const char* id = LJsonStringMember(element, "shared_folder_id");
                // Kept are folders with editor access, a name and an id whose path_lower is
                // missing or empty; one with path_lower "/plans" is already in the user's tree and
                // is skipped. Hence the new entry has an empty path, and MountSharedFolder works
                // from its id.
                if (tag == nullptr || std::strcmp(tag, "editor") != 0 || (lower != nullptr && *lower) ||
                    name == nullptr || *name == 0 || id == nullptr || *id == 0) {
                    continue;
                }
                *tail = new LCloudEntry(name, "", true, 0, id);
                tail = &(*tail)->next;
            }
        }
        // The break on a cancel leaves only the inner loop; this check carries it out before
        // another page is requested.
        if (result != LTaskResult::Done) break;
        const char* cursor = LJsonStringMember(root, "cursor");
        if (cursor == nullptr || *cursor == 0) break;
        // Bounds the loop should the service keep sending cursors. With a limit of 3, a cursor on
        // page 3 fails the whole listing, while a third page without one ends it as Done.
        if (page >= maxListPages) {
            observer.ReportError("The Dropbox listing did not end: it has more pages than can be read.");
            result = LTaskResult::Failed;
            break;
        }
        result = ApiRequest(observer, "/2/sharing/list_folders/continue", "{\"cursor\":" + LJsonQuote(cursor) + "}",
                            &reply);
    }
    observer.SetDeterminate();
    if (result != LTaskResult::Done) {
        LCloudEntry::FreeList(&collected);
        return result;
    }
    *list = collected;
    return LTaskResult::Done;
}

LTaskResult LDropboxStorage::ListSharedFoldersByProperty(LWaitable& observer, LCloudEntry** list, const char*,
                                                         const char*) {
    return ListSharedFolders(observer, list);
}

// Reads the shared id from the folder's metadata. The id is emptied first and stays empty on
// failure, which ShareFolder uses to tell that a folder has yet to be shared.
LTaskResult LDropboxStorage::GetSharedFolderId(LWaitable& observer, const char* path, LShortString& id) {
    id.Set("");
    LString reply;
    LTaskResult result = MetadataRequest(observer, path, &reply);
    if (result != LTaskResult::Done) return result;
    LJsonValue root;
    result = ParseReply(observer, reply, root);
    if (result != LTaskResult::Done) return result;
    // A reply can parse well and still describe an error, so a non-empty error_summary counts as a
    // failure. A folder without sharing_info also ends as Failed.
    const char* summary = LJsonStringMember(root, "error_summary");
    const LJsonValue* sharing = root.FindMember("sharing_info");
    const char* folderId = sharing ? LJsonStringMember(*sharing, "shared_folder_id") : nullptr;
    if ((summary != nullptr && *summary) || folderId == nullptr) return LTaskResult::Failed;
    id.Set(folderId);
    return LTaskResult::Done;
}

// Works in two stages: find or create the shared folder's id, then add the email as a member. A
// folder already shared skips the creation, so a call with another email adds that person to the
// same shared folder.
LTaskResult LDropboxStorage::ShareFolder(LWaitable& observer, const char* folderPath, const char* email,
                                         const char* message, bool viewOnly) {
    LProgressRangeObserver lookup(&observer, 0.0, 0.1);
    LShortString id;
    LTaskResult result = GetSharedFolderId(lookup, folderPath, id);
    // Only a cancel stops here. Failed is the ordinary answer for a folder not shared yet, so the
    // empty id below decides instead of the result.
    if (result == LTaskResult::Cancelled) return result;
    if (id.IsEmpty()) {
        LShortString path;
        NormalizePath(folderPath, path);
        LString heading;
        heading.Format("Sharing folder \"%s\" to \"%s\"", FolderTitle(path.c_str()).c_str(), email ? email : "");
        lookup.SetStatusText(heading.c_str(), 0);
        LString reply;
        result = ApiRequest(lookup, "/2/sharing/share_folder", "{\"path\":" + LJsonQuote(path.c_str()) + "}", &reply);
        if (result != LTaskResult::Done) return result;
        LJsonValue root;
        result = ParseReply(observer, reply, root);
        if (result != LTaskResult::Done) return result;
        const char* summary = LJsonStringMember(root, "error_summary");
        const char* newId = LJsonStringMember(root, "shared_folder_id");
        // A reply without an id is an asynchronous share job, which is not
        // followed: the share counts as failed.
        if ((summary != nullptr && *summary) || newId == nullptr || *newId == 0) return LTaskResult::Failed;
        id.Set(newId);
    }
    LProgressRangeObserver add(&observer, 0.6, 0.4);
    const std::string body = "{\"shared_folder_id\":" + LJsonQuote(id.c_str()) +
                             ",\"custom_message\":" + LJsonQuote(message) +
                             ",\"members\":[{\"member\":{\".tag\":\"email\",\"email\":" + LJsonQuote(email) +
                             "},\"access_level\":" + (viewOnly ? "\"viewer\"" : "\"editor\"") + "}]}";
    return ApiRequestChecked(add, "/2/sharing/add_folder_member", body, nullptr);
}

// Removes this one member and sends nothing about the others. Unlike in ShareFolder, a failed
// lookup ends the call, since the removal request needs the id.
LTaskResult LDropboxStorage::UnshareFolder(LWaitable& observer, const char* folderPath, const char* email) {
    LShortString path;
    NormalizePath(folderPath, path);
    LString heading;
    heading.Format("Unsharing folder %s from %s", FolderTitle(path.c_str()).c_str(), email ? email : "");
    observer.SetStatusText(heading.c_str(), 0);
    LShortString id;
    LTaskResult result = GetSharedFolderId(observer, folderPath, id);
    if (result != LTaskResult::Done) return result;
    const std::string body = "{\"shared_folder_id\":" + LJsonQuote(id.c_str()) +
                             ",\"member\":{\".tag\":\"email\",\"email\":" + LJsonQuote(email) +
                             "},\"leave_a_copy\":false}";
    return ApiRequestChecked(observer, "/2/sharing/remove_folder_member", body, nullptr);
}

// Mounts the folder by its id, then moves it to targetPath; the move is tried only after the mount
// succeeded.
LTaskResult LDropboxStorage::MountSharedFolder(LWaitable& observer, const LCloudEntry& entry, const char* targetPath) {
    LProgressRangeObserver mount(&observer, 0.0, 0.5);
    mount.SetStatusText("Mounting folder", 0);
    LTaskResult result = ApiRequestChecked(
        mount, "/2/sharing/mount_folder", "{\"shared_folder_id\":" + LJsonQuote(entry.id.c_str()) + "}", nullptr);
    if (result != LTaskResult::Done) return result;
    // The move starts from the root of the user's tree, where the folder is expected under its own
    // name: "Plans" is moved from "/Plans".
    std::string mounted = std::string("/") + entry.name.c_str();
    return MoveFolder(observer, mounted.c_str(), targetPath);
}

// Members go straight into the caller's list, so its head must be valid on entry, and those read
// before a later page fails stay in it for the caller to free.
LTaskResult LDropboxStorage::ListFolderMembers(LWaitable& observer, const char* folderPath, LCloudMember** list) {
    LShortString id;
    LTaskResult result = GetSharedFolderId(observer, folderPath, id);
    if (result != LTaskResult::Done) return result;
    observer.SetIndeterminate();
    // Serves both arrays, which differ in the name of the nested person object; a missing array
    // adds nothing.
    auto addMembers = [&](const LJsonValue& root, const char* arrayName, const char* personName) {
        const LJsonValue* array = root.FindMember(arrayName);
        if (array == nullptr) return;
        for (std::uint64_t i = 0; i < array->count; ++i) {
            const LJsonValue& element = array->elements[i];
            const LJsonValue* person = element.FindMember(personName);
            const char* email = person ? LJsonStringMember(*person, "email") : nullptr;
            if (email == nullptr || *email == 0) continue;
            auto* member = new LCloudMember;
            member->email.Set(email);
            member->accessLevel = MemberLevel(element);
            // Keeps the order by level across arrays and pages: editor a, owner b, then viewer c
            // gives b, a, c.
            LCloudMember::InsertByLevel(list, member);
        }
    };
    LString reply;
    result = ApiRequest(observer, "/2/sharing/list_folder_members",
                        "{\"shared_folder_id\":" + LJsonQuote(id.c_str()) + ",\"limit\":1000}", &reply);
    for (int page = 1; result == LTaskResult::Done; ++page) {
        LJsonValue root;
        result = ParseReply(observer, reply, root);
        if (result != LTaskResult::Done) break;
        addMembers(root, "users", "user");
        addMembers(root, "invitees", "invitee");
        const char* cursor = LJsonStringMember(root, "cursor");
        if (cursor == nullptr || *cursor == 0) break;
        if (page >= maxListPages) {
            observer.ReportError("The Dropbox listing did not end: it has more pages than can be read.");
            result = LTaskResult::Failed;
            break;
        }
        result = ApiRequest(observer, "/2/sharing/list_folder_members/continue",
                            "{\"cursor\":" + LJsonQuote(cursor) + "}", &reply);
    }
    observer.SetDeterminate();
    return result;
}
