// Google Drive sharing: a link anyone can open, sharing a folder with a
// person and withdrawing it, a folder's members, public properties on files
// and folders, and shortcuts (a folder shared with the user is mounted as a
// shortcut in the user's own tree).

#include <cstring>
#include <strings.h>

#include "foundation/files/LPath.h"
#include "foundation/json/LJsonValue.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LGoogleDriveStorage.h"
#include "net/mail/LEmailAddress.h"

namespace {

// The id is encoded here, but rest is appended untouched, so the caller encodes its own parts and
// supplies the leading slash. FilePath("X1", "/permissions") gives /drive/v2/files/X1/permissions,
// and an empty rest addresses the file itself.
std::string FilePath(const char* id, const char* rest) {
    return "/drive/v2/files/" + LGoogleDriveEncoded(id) + rest;
}

// Maps a Drive role name, ignoring case, to one of three levels. The organizer roles count as
// editors. Whatever matches no name here, "owner" and a missing role included, falls through to
// kCloudMemberOwner, so a further role must be added to this function to get another level.
std::int32_t LevelOfRole(const char* role) {
    if (role == nullptr) return kCloudMemberOwner;
    for (const char* editor : {"writer", "organizer", "fileOrganizer"}) {
        if (strcasecmp(role, editor) == 0) return kCloudMemberEditor;
    }
    return strcasecmp(role, "reader") == 0 ? kCloudMemberViewer : kCloudMemberOwner;
}

// The last element of a path without its extension.
std::string NameWithoutExtension(const char* path) {
    LShortString name;
    // A negative result means that no name could be taken from the path; the caller then gets an
    // empty string.
    if (PathGetFileNameNoExt(name, path ? path : "") < 0) return std::string();
    return name.c_str();
}

}  // namespace

// Grants read access to anyone first and reads the link afterwards, so the permission exists by
// the time the caller holds the link. A failure after the first request does not take the
// permission back; only the link is then missing.
LTaskResult LGoogleDriveStorage::GetSharingLink(LWaitable& observer, const char* remotePath, char* urlOut) {
    observer.SetStatusText("Get sharing link of file on Google drive", 0);
    // Cleared before the first step that can fail, so the caller finds an empty string after a
    // failure.
    if (urlOut != nullptr) *urlOut = 0;
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.02);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id, revision;
    LProgressRangeObserver finding(&observer, 0.02, 0.48);
    result = FindFile(finding, remotePath, id, revision);
    // FindFile leaves folders out, so its Failed may only mean that the path names a folder. A
    // cancelled search is a different result and skips this second lookup.
    if (result == LTaskResult::Failed) result = ResolveFolderPath(finding, remotePath, id, false);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver request(&observer, 0.5, 0.5);
    LString body;
    // The type "anyone" names no particular account, so value stays empty; ShareFolder puts an
    // email address there.
    body.Format("{\"%J\":\"%J\",\"%J\":\"%J\",\"%J\":\"%J\"}", "role", "reader", "type", "anyone", "value", "");
    result = LGoogleDriveSend(request, "POST", FilePath(id.c_str(), "/permissions?supportsAllDrives=true").c_str(),
                              body.c_str(), "application/json", nullptr);
    if (result != LTaskResult::Done) return result;
    LString reply;
    // The reply to the permission request is not kept. The link is part of the file's own
    // metadata, hence this second request, on the bare file path.
    result = LGoogleDriveGet(request, FilePath(id.c_str(), "").c_str(), std::string(), &reply);
    if (result != LTaskResult::Done) return result;
    LJsonValue root;
    result = LGoogleDriveParse(observer, reply, root);
    if (result != LTaskResult::Done) return result;
    const char* link = LJsonStringMember(root, "alternateLink");
    if (link == nullptr) return LTaskResult::Failed;
    if (urlOut != nullptr) {
        // The link passes through an LShortString, which bounds the copy: urlOut needs room for
        // the longest text that type can hold plus the closing zero.
        LShortString cut(link);
        std::memcpy(urlOut, cut.c_str(), std::strlen(cut.c_str()) + 1);
    }
    return LTaskResult::Done;
}

// Adds one user permission to an existing folder. The address is checked before the token and the
// folder lookup, so a malformed one costs no request. ResolveFolderPath replaces a folder shortcut
// by its target, so the permission lands on the target folder and not on the shortcut.
LTaskResult LGoogleDriveStorage::ShareFolder(LWaitable& observer, const char* folderPath, const char* email,
                                             const char* message, bool viewOnly) {
    if (!IsValidEmailAddress(email)) return LTaskResult::Failed;
    LString heading;
    heading.Format("Sharing folder \"%s\" to \"%s\"", NameWithoutExtension(folderPath).c_str(), email);
    observer.SetStatusText(heading.c_str(), 0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.25);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id;
    LProgressRangeObserver resolving(&observer, 0.25, 0.5);
    result = ResolveFolderPath(resolving, folderPath, id, false);
    if (result != LTaskResult::Done) return result;
    LString body;
    body.Format("{\"%J\":\"%J\",\"%J\":\"%J\",\"%J\":\"%J\"}", "role", viewOnly ? "reader" : "writer", "type", "user",
                "value", email);
    // The message travels in the notification mail, so the two parameters go together. A null or
    // empty message sends neither and leaves notification to the service's default. The text must
    // be encoded, because a raw '&' in it would start a new parameter.
    const std::string query =
        message != nullptr && *message
            ? "/permissions?emailMessage=" + LGoogleDriveEncoded(message) +
                  "&sendNotificationEmail=true&supportsAllDrives=true"
            : std::string("/permissions?supportsAllDrives=true");
    LProgressRangeObserver request(&observer, 0.5, 1.0);
    return LGoogleDriveSend(request, "POST", FilePath(id.c_str(), query.c_str()).c_str(), body.c_str(),
                            "application/json", nullptr);
}

// Asks the service which permission id belongs to an address. UnshareFolder needs it because a
// permission is deleted by its id, not by email. The output is emptied up front and filled only
// when the result is Done.
LTaskResult LGoogleDriveStorage::GetPermissionId(LWaitable& observer, const char* email, LShortString& id) {
    id.Set("");
    if (!IsValidEmailAddress(email)) return LTaskResult::Failed;
    LString token;
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.33);
    // Serves as a check that a usable token is stored. The text itself is not used here, since
    // LGoogleDriveGet reads the stored token again.
    LTaskResult result = LoadAccessToken(tokenPart, token);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver request(&observer, 0.33, 0.33);
    LString reply;
    result = LGoogleDriveGet(request, ("/drive/v2/permissionIds/" + LGoogleDriveEncoded(email)).c_str(),
                             std::string(), &reply);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver parsing(&observer, 0.66, 0.34);
    LJsonValue root;
    result = LGoogleDriveParse(parsing, reply, root);
    if (result != LTaskResult::Done) return result;
    const char* permission = LJsonStringMember(root, "id");
    // With an empty id the delete path would stop at "/permissions/" and name no permission, so an
    // empty one counts as a failure.
    if (permission == nullptr || *permission == 0) return LTaskResult::Failed;
    id.Set(permission);
    return LTaskResult::Done;
}

// Withdraws one person's access in three steps: folder path to id, address to permission id, then
// a DELETE on the pair. Folder F1 and permission P9 give
// /drive/v2/files/F1/permissions/P9?supportsAllDrives=true. If either lookup fails, nothing is
// deleted.
LTaskResult LGoogleDriveStorage::UnshareFolder(LWaitable& observer, const char* folderPath, const char* email) {
    if (!IsValidEmailAddress(email)) return LTaskResult::Failed;
    LString heading;
    heading.Format("Unsharing folder %s from %s", NameWithoutExtension(folderPath).c_str(), email);
    observer.SetStatusText(heading.c_str(), 0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.25);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString folderId, permissionId;
    LProgressRangeObserver resolving(&observer, 0.25, 0.5);
    result = ResolveFolderPath(resolving, folderPath, folderId, false);
    if (result != LTaskResult::Done) return result;
    result = GetPermissionId(observer, email, permissionId);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver request(&observer, 0.75, 0.25);
    const std::string path = FilePath(folderId.c_str(), "/permissions/") + LGoogleDriveEncoded(permissionId.c_str()) +
                             "?supportsAllDrives=true";
    return LGoogleDriveSend(request, "DELETE", path.c_str(), "", "application/x-www-form-urlencoded", nullptr);
}

// Allocates one LCloudMember for each permission in the reply and hands it to the caller's list.
// The list is not reset here, so the caller must pass an initialised one, and it is left untouched
// when a step before the loop fails.
LTaskResult LGoogleDriveStorage::ListFolderMembers(LWaitable& observer, const char* folderPath, LCloudMember** list) {
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.25);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id;
    LProgressRangeObserver resolving(&observer, 0.25, 0.25);
    result = ResolveFolderPath(resolving, folderPath, id, false);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver request(&observer, 0.5, 0.25);
    LString reply;
    result = LGoogleDriveGet(request, FilePath(id.c_str(), "/permissions").c_str(), "supportsAllDrives=true", &reply);
    if (result != LTaskResult::Done) return result;
    LJsonValue root;
    result = LGoogleDriveParse(observer, reply, root);
    if (result != LTaskResult::Done) return result;
    const LJsonValue* items = root.FindMember("items");
    if (items == nullptr || items->type != kJsonArray) return LTaskResult::Failed;
    for (std::uint64_t i = 0; i < items->count; ++i) {
        const LJsonValue& item = items->elements[i];
        auto* member = new LCloudMember;
        member->accessLevel = LevelOfRole(LJsonStringMember(item, "role"));
        // Not every permission belongs to an address, a link open to anyone being one example;
        // such a member is listed with an empty email.
        const char* address = LJsonStringMember(item, "emailAddress");
        member->email.Set(address ? address : "");
        LCloudMember::InsertByLevel(list, member);
    }
    return LTaskResult::Done;
}

// The other property methods end here. Visibility PUBLIC has to match the condition that
// ListFolderByProperty and ListSharedFoldersByProperty search with, or they would not find the
// property. A null key or value is sent as an empty string.
LTaskResult LGoogleDriveStorage::AddPropertyById(LWaitable& observer, const char* id, const char* key,
                                                 const char* value) {
    observer.SetStatusText("Adding property...", 0);
    LString token;
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.2);
    LTaskResult result = LoadAccessToken(tokenPart, token);
    if (result != LTaskResult::Done) return result;
    LString body;
    body.Format("{\"%J\":\"%J\",\"%J\":\"%J\",\"%J\":\"%J\"}", "key", key ? key : "", "value", value ? value : "",
                "visibility", "PUBLIC");
    return LGoogleDriveSend(observer, "POST", FilePath(id, "/properties").c_str(), body.c_str(), "application/json",
                            nullptr);
}

// A listed entry already carries its id, so the path lookup that the file and folder variants need
// falls away.
LTaskResult LGoogleDriveStorage::AddEntryProperty(LWaitable& observer, const LCloudEntry& entry, const char* key,
                                                  const char* value) {
    return AddPropertyById(observer, entry.id.c_str(), key, value);
}

// Looks the path up with FindFile, which leaves folders out, so a folder's path fails here and
// belongs to AddFolderProperty.
LTaskResult LGoogleDriveStorage::AddFileProperty(LWaitable& observer, const char* filePath, const char* key,
                                                 const char* value) {
    LShortString id, revision;
    LProgressRangeObserver finding(&observer, 0.0, 0.2);
    LTaskResult result = FindFile(finding, filePath, id, revision);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver adding(&observer, 0.2, 0.8);
    return AddPropertyById(adding, id.c_str(), key, value);
}

// An empty path or "/" puts the property on the root under its alias "root". With create false, a
// missing folder is a failure and is not made on the way.
LTaskResult LGoogleDriveStorage::AddFolderProperty(LWaitable& observer, const char* folderPath, const char* key,
                                                   const char* value) {
    LShortString id;
    LProgressRangeObserver resolving(&observer, 0.0, 0.2);
    LTaskResult result = ResolveFolderPath(resolving, folderPath, id, false);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver adding(&observer, 0.2, 0.8);
    return AddPropertyById(adding, id.c_str(), key, value);
}

// Creates a Drive file whose type marks it as a shortcut to targetId. The destination folder must
// already exist. The target is not looked up here, so a wrong targetId can show only in the
// service's answer.
LTaskResult LGoogleDriveStorage::CreateShortcutTo(LWaitable& observer, const char* title, const char* targetId,
                                                  const char* destinationFolder) {
    LString heading;
    heading.Format("Creating shortcut to %s...", title ? title : "");
    observer.SetStatusText(heading.c_str(), 0);
    LString token;
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.2);
    LTaskResult result = LoadAccessToken(tokenPart, token);
    if (result != LTaskResult::Done) return result;
    LShortString folderId;
    LProgressRangeObserver resolving(&observer, 0.2, 0.2);
    result = ResolveFolderPath(resolving, destinationFolder, folderId, false);
    if (result != LTaskResult::Done) return result;
    // The service takes the shortcut's target as an object (it answers with
    // the same shape in its listings).
    LString body;
    body.Format("{\"%J\":\"%J\",\"%J\":\"%J\",\"%J\":{\"%J\":\"%J\"},\"%J\":[{\"%J\":\"%J\"}]}", "title",
                title ? title : "", "mimeType", kGoogleShortcutType, "shortcutDetails", "targetId",
                targetId ? targetId : "", "parents", "id", folderId.c_str());
    LProgressRangeObserver request(&observer, 0.4, 0.3);
    LString reply;
    result = LGoogleDriveSend(request, "POST", "/drive/v2/files", body.c_str(), "application/json", &reply);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver parsing(&observer, 0.7, 0.3);
    LJsonValue root;
    result = LGoogleDriveParse(parsing, reply, root);
    if (result != LTaskResult::Done) return result;
    // A parsed reply alone is not enough: without an id in it there is no sign that a file was
    // made, so the result is Failed.
    const char* id = LJsonStringMember(root, "id");
    return id != nullptr && *id ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult LGoogleDriveStorage::CreateEntryShortcut(LWaitable& observer, const LCloudEntry& target,
                                                     const char* destinationFolder) {
    return CreateShortcutTo(observer, target.name.c_str(), target.id.c_str(), destinationFolder);
}

// The shortcut's title comes from the target path without the extension: "/Docs/Plan.pdf" gives a
// shortcut titled "Plan".
LTaskResult LGoogleDriveStorage::CreateFileShortcut(LWaitable& observer, const char* targetPath,
                                                    const char* destinationFolder) {
    LShortString id, revision;
    LProgressRangeObserver finding(&observer, 0.0, 0.2);
    LTaskResult result = FindFile(finding, targetPath, id, revision);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver creating(&observer, 0.2, 0.8);
    return CreateShortcutTo(creating, NameWithoutExtension(targetPath).c_str(), id.c_str(), destinationFolder);
}

// If the target path itself leads through a shortcut, the resolved id is that of the real folder,
// so the new shortcut points there and not at another shortcut.
LTaskResult LGoogleDriveStorage::CreateFolderShortcut(LWaitable& observer, const char* targetPath,
                                                      const char* destinationFolder) {
    LShortString id;
    LProgressRangeObserver resolving(&observer, 0.0, 0.2);
    LTaskResult result = ResolveFolderPath(resolving, targetPath, id, false);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver creating(&observer, 0.2, 0.8);
    return CreateShortcutTo(creating, NameWithoutExtension(targetPath).c_str(), id.c_str(), destinationFolder);
}

// Only the folder part of targetPath is used, while the title comes from the entry's name. For
// "/Work/Plans" the shortcut is made in "/Work", which must exist.
LTaskResult LGoogleDriveStorage::MountSharedFolder(LWaitable& observer, const LCloudEntry& entry,
                                                   const char* targetPath) {
    return CreateEntryShortcut(observer, entry, LGoogleDriveFolderPart(targetPath).c_str());
}
