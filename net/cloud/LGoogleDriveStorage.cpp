/*
 * Reaches Google Drive's v2 service by slash-separated paths, although the service itself works
 * with ids. A typical operation first makes sure that a usable access token is stored, then turns
 * paths into ids with ResolveFolderPath and FindFile, and finally sends its request through
 * LGoogleDriveGet or LGoogleDriveSend. The token passes between these steps through the encrypted
 * settings and not through arguments, so the token check has to come before the request. Listings
 * of several pages run through ListAllPages, whose handler fills either the folder table for a
 * path walk or the caller's sorted entry list.
 */
#include "net/cloud/LGoogleDriveStorage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/json/LJsonValue.h"
#include "foundation/memory/LByteBuffer.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "foundation/time/LClock.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpsRequests.h"
#include "net/mail/LMailTokens.h"
#include "net/signin/LGoogleSignIn.h"
#include "net/signin/LSignInRedirect.h"

namespace {

// In milliseconds: 1200000 / 1000 / 60 = 20 minutes, passed along with each request that
// LGoogleDriveSend makes.
constexpr std::int64_t kDriveRequestTimeoutMs = 1200000;
// Shortcuts are asked for beside folders because a shared folder is mounted as one, and
// ResolveFolderPath must be able to walk through it. The parentheses make trashed=false apply to
// both types, since "and" would otherwise bind to the second alone.
constexpr const char* kFolderCondition =
    "(mimeType='application/vnd.google-apps.folder' or mimeType='application/vnd.google-apps.shortcut') and "
    "trashed=false";

// Reads the settings afresh on each call, so a token stored by a refresh a moment ago is the one
// the next request sends.
void ReadAccessToken(LString& token) { SettingsReadEncrypted(kGoogleDriveAuthSection, "AccessToken", nullptr, &token); }

std::int64_t ReadExpiry() {
    char text[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kGoogleDriveAuthSection, "AccessTokenExpires", "0", text);
    std::int64_t value = 0;
    // The value stays 0 when the text is not a number or is too large for 64 bits, and
    // EnsureAccessToken treats anything below 1 as expired.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Tells only that some token is stored, not that it is still fresh; EnsureAccessToken judges that.
bool HasAccessToken() {
    LString token;
    ReadAccessToken(token);
    return !token.IsEmpty();
}

// A title as the paths see it: a '/' inside it would read as a separator.
std::string PathTitle(const char* title) {
    // A folder titled "Q1/Q2" becomes "Q1_Q2". ListQuery and ResolveFolderPath both use this form,
    // so a folder path taken from a listing can be resolved again; changing one without the other
    // would break that.
    std::string text = title ? title : "";
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

// Every page of a files listing with the query and fields: the items of
// each page go to `item`, which may end the listing with its answer.
template <typename ItemHandler>
LTaskResult ListAllPages(LWaitable& observer, const std::string& condition, const char* fields, const char* extra,
                         ItemHandler&& item) {
    // The reply holds only the requested fields, so without nextPageToken among them the listing
    // would end after one page. The condition is encoded here, while fields and extra go in as
    // they are and must be ready for a URL, extra with its leading '&'.
    const std::string base = "q=" + LGoogleDriveEncoded(condition.c_str()) + "&fields=nextPageToken," + fields +
                             (extra ? extra : "");
    std::string pageToken;
    for (int page = 0;; ++page) {
        // Bounds the loop in case the service keeps handing out new tokens. Reaching the limit is
        // a failure, so a cut-off listing is not taken for a complete one.
        if (page >= LGoogleDriveStorage::kMaxListPages) {
            observer.ReportError("The Google Drive listing did not end: it has more pages than can be read.");
            return LTaskResult::Failed;
        }
        std::string query = base;
        if (!pageToken.empty()) query += "&pageToken=" + LGoogleDriveEncoded(pageToken.c_str());
        LString reply;
        LTaskResult result = LGoogleDriveGet(observer, "/drive/v2/files", query, &reply);
        if (result != LTaskResult::Done) return result;
        LJsonValue root;
        result = LGoogleDriveParse(observer, reply, root);
        if (result != LTaskResult::Done) return result;
        const LJsonValue* items = root.FindMember("items");
        if (items == nullptr || items->type != kJsonArray) return LTaskResult::Failed;
        for (std::uint64_t i = 0; i < items->count; ++i) {
            // An answer other than Done ends the listing at once, later pages included, and
            // becomes its result. Whatever the handler stored for earlier items stays stored.
            result = item(items->elements[i]);
            if (result != LTaskResult::Done) return result;
        }
        const char* next = LJsonStringMember(root, "nextPageToken");
        // A missing or empty token marks the last page. A token equal to the one just sent would
        // fetch the same page again, so it ends the listing too.
        if (next == nullptr || *next == 0 || pageToken == next) return LTaskResult::Done;
        pageToken = next;
        // Tested after the last-page check, so a cancel that arrives during the final page does
        // not throw away a complete listing.
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
    }
}

// One row of the flat table that ResolveFolderPath builds. The id is the one children name as
// their parent, which for a shortcut is the target's id; parentId is "root" for items at the top
// level.
struct FolderNode {
    std::string title;
    std::string parentId;
    std::string id;
};

// The next element of a path from the cursor (a leading '/' skipped): up to
// the next '/', at most 259 bytes; the cursor moves past it.
std::string NextElement(const char*& cursor) {
    // On "/Work/Plans" successive calls give "Work", "Plans" and then an empty string, which tells
    // the caller to stop. A trailing slash leads to the same empty string.
    if (*cursor == '/') ++cursor;
    const char* end = std::strchr(cursor, '/');
    if (end == nullptr) end = cursor + std::strlen(cursor);
    // Only the copy is cut at 259 bytes. The cursor still moves to the real end, so the rest of a
    // long name is not read as a further element.
    std::string element(cursor, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - cursor, 259)));
    cursor = end;
    return element;
}

// Folders come before files. Within each group the full paths are compared byte by byte, so "/Z"
// sorts before "/a".
bool EntryBefore(const LCloudEntry& a, const LCloudEntry& b) {
    if (a.isFolder != b.isFolder) return a.isFolder != 0;
    return std::strcmp(a.path.c_str(), b.path.c_str()) < 0;
}

// Inserts after every entry that does not sort after it.
void InsertSorted(LCloudEntry** head, LCloudEntry* entry) {
    // The pointer walks over the links themselves, first the head and then each next field, so
    // inserting at the front needs no special case. *head must be null or a valid list on entry.
    LCloudEntry** at = head;
    while (*at != nullptr && !EntryBefore(*entry, **at)) at = &(*at)->next;
    entry->next = *at;
    *at = entry;
}

std::string PropertyCondition(const char* key, const char* value) {
    // Key and value are quoted for the query language, so an apostrophe in them does not end the
    // string early. The URL encoding comes later, in ListAllPages, over the whole condition.
    return "properties has { key=" + LGoogleDriveQuoted(key) + " and value=" + LGoogleDriveQuoted(value) +
           " and visibility='PUBLIC' }";
}

}  // namespace

// Folds the parser's outcomes into the two results that callers test: Done, and Failed for
// everything else. The tree in root is meant to be read only after Done.
LTaskResult LGoogleDriveParse(LWaitable& observer, const LString& reply, LJsonValue& root) {
    LJsonCursor cursor;
    return ParseJson(cursor, &observer, &root, reply.c_str()) == LJsonParseResult::Done ? LTaskResult::Done
                                                                                         : LTaskResult::Failed;
}

// Either kind of slash separates. "/Docs/a.txt" gives "/Docs", "/a.txt" gives "/", and "a.txt"
// gives an empty string, which ResolveFolderPath takes as the root just like "/".
std::string LGoogleDriveFolderPart(const char* path) {
    const std::string text = path ? path : "";
    const std::size_t last = text.find_last_of("/\\");
    if (last == std::string::npos) return "";
    if (last == 0) return "/";
    return text.substr(0, last);
}

// The counterpart of LGoogleDriveFolderPart: "/Docs/a.txt" gives "a.txt", a path without a
// separator gives itself, and one that ends in a separator gives an empty name. The limit of 259
// bytes is the same as in NextElement.
std::string LGoogleDriveNamePart(const char* path) {
    const std::string text = path ? path : "";
    const std::size_t last = text.find_last_of("/\\");
    const std::string name = last == std::string::npos ? text : text.substr(last + 1);
    return name.substr(0, 259);
}

// Makes a string literal for Drive's search language, with a backslash before each apostrophe and
// backslash: it's becomes 'it\'s'. Null gives ''. The result still needs LGoogleDriveEncoded
// before it goes into a URL.
std::string LGoogleDriveQuoted(const char* text) {
    std::string quoted = "'";
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\\' || *c == '\'') quoted += '\\';
        quoted += *c;
    }
    return quoted + "'";
}

std::string LGoogleDriveEncoded(const char* text) {
    LString encoded;
    // The cast keeps bytes above 127, as in UTF-8 names, from turning negative where char is
    // signed.
    for (const char* c = text ? text : ""; *c; ++c) LUrlEncodeChar(&encoded, static_cast<unsigned char>(*c));
    return std::string(encoded.c_str(), encoded.length);
}

// Builds the JSON for a new file or folder: title "a" under "root" gives
// {"title":"a","parents":[{"id":"root"}]}. The closing brace is added last so that extra can
// follow the parents. It is inserted as it stands and must be complete JSON members without a
// leading comma.
std::string LGoogleDriveFileMetadata(const char* title, const char* parentId, const char* extra) {
    LString json;
    json.Format("{\"%J\":\"%J\",\"%J\":[{\"%J\":\"%J\"}]", "title", title ? title : "", "parents", "id",
                parentId ? parentId : "");
    if (extra != nullptr && *extra) json.AppendFormat(",%s", extra);
    json.Append("}");
    return std::string(json.c_str(), json.length);
}

// Sends whatever token is stored and does not refresh it, so callers run EnsureAccessToken or
// LoadAccessToken beforehand. The query must already be encoded; an empty one is passed as null.
// Without an address for the endpoint the call fails before any request.
LTaskResult LGoogleDriveGet(LWaitable& observer, const char* path, const std::string& query, LString* reply) {
    const std::optional<std::string> url = LEndpointUrl(kEndpointGoogleDrive, path);
    if (!url) return LTaskResult::Failed;
    LString token, headers;
    ReadAccessToken(token);
    headers.Format("Authorization: Bearer %s", token.c_str());
    return HttpsGet(observer, url->c_str(), query.empty() ? nullptr : query.c_str(), headers.c_str(), nullptr, reply,
                    nullptr, false, nullptr);
}

// The writing counterpart of LGoogleDriveGet, with the same reliance on a token stored beforehand.
// Parameters belong in path, since the query argument stays empty. Callers that do not need the
// answer pass a null reply.
LTaskResult LGoogleDriveSend(LWaitable& observer, const char* method, const char* path, const std::string& body,
                             const char* contentType, LString* reply) {
    const std::optional<std::string> url = LEndpointUrl(kEndpointGoogleDrive, path);
    if (!url) return LTaskResult::Failed;
    LString token, headers;
    ReadAccessToken(token);
    headers.Format("Authorization: Bearer %s", token.c_str());
    LByteBuffer bytes;
    bytes.SetLength(body.size());
    // Delete and Move send an empty body; the test keeps memcpy away from a buffer that may then
    // have no storage.
    if (!body.empty()) std::memcpy(bytes.data, body.data(), body.size());
    return HttpsSend(observer, method, url->c_str(), "", headers.c_str(), nullptr, &bytes, reply, contentType,
                     kDriveRequestTimeoutMs);
}

// Leaves a usable token in the settings or reports why not. A fresh token returns at once without
// a request; otherwise the scope chosen by scopeIndex is used for a refresh. Cancelled keeps the
// stored sign-in, while Failed means that it has been removed and the user has to sign in again.
LTaskResult LGoogleDriveStorage::EnsureAccessToken(LWaitable& observer, int scopeIndex) {
    LString token;
    ReadAccessToken(token);
    const std::int64_t expires = ReadExpiry();
    if (expires >= 1 && LMailTokenIsFresh(token.c_str(), expires)) return LTaskResult::Done;
    // Guards the three-element range of scopes. An index outside 0 to 2 skips the refresh and goes
    // straight to removing the sign-in.
    if (scopeIndex >= 0 && scopeIndex < 3) {
        LTaskResult result = RefreshGoogleToken(observer, kGoogleDriveAuthSection, kGoogleDriveScopes[scopeIndex]);
        if (result != LTaskResult::Failed) return result;
        // The refresh reports a cancel as a failure: the stored sign-in stays.
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
    }
    SettingsDeleteKey(kSettingsCurrentUser, kGoogleDriveAuthSection);
    return LTaskResult::Failed;
}

// EnsureAccessToken plus a reading of the token. The second test is needed because Done speaks for
// the sign-in, while the read itself may still come back empty.
LTaskResult LGoogleDriveStorage::LoadAccessToken(LWaitable& observer, LString& token) {
    LProgressRangeObserver part(&observer, 0.0, 0.5);
    LTaskResult result = EnsureAccessToken(part, 0);
    if (result != LTaskResult::Done) return result;
    ReadAccessToken(token);
    if (token.IsEmpty()) return LTaskResult::Failed;
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

// Tests one kind of access by really refreshing the token for its scope, whatever the stored
// expiry says. The reason becomes NeedsSignIn only on a true failure; a cancel is told apart
// through the observer, because the refresh reports both as Failed. Unlike EnsureAccessToken, it
// does not remove the stored sign-in itself.
LTaskResult LGoogleDriveStorage::VerifyAccess(LWaitable& observer, LCloudAccessReason* reason, LCloudAccess access) {
    if (reason != nullptr) *reason = LCloudAccessReason::None;
    const auto index = static_cast<std::uint32_t>(access);
    LTaskResult result = LTaskResult::Failed;
    // The conversion to unsigned turns a negative access value into a large one, so this single
    // comparison covers both ends of the range.
    if (index < 3) result = RefreshGoogleToken(observer, kGoogleDriveAuthSection, kGoogleDriveScopes[index]);
    if (result == LTaskResult::Failed && observer.IsSignalled()) return LTaskResult::Cancelled;
    if (result == LTaskResult::Failed && reason != nullptr) *reason = LCloudAccessReason::NeedsSignIn;
    return result;
}

// Tries the silent way first and opens the sign-in window only if that fails. Done and Cancelled
// return directly, so a user who cancels is not then shown a window.
LTaskResult LGoogleDriveStorage::Authorize(LWaitable& observer, LCloudAccess access) {
    LCloudAccessReason reason = LCloudAccessReason::None;
    LTaskResult result = VerifyAccess(observer, &reason, access);
    if (result != LTaskResult::Failed) return result;
    const auto index = static_cast<std::uint32_t>(access);
    // No scope exists for such a value, so there is nothing to ask the user for and the failure
    // stands.
    if (index >= 3) return result;
    return LGoogleSignIn(nullptr, "Google Drive Authorization", kGoogleDriveAuthSection, kGoogleDriveScopes[index],
                         LGetSignInWindowRunner());
}

void LGoogleDriveStorage::SignOut() { SettingsDeleteKey(kSettingsCurrentUser, kGoogleDriveAuthSection); }

// Turns a folder path into an id by loading the folders and shortcuts into a flat table and
// walking the path in memory, which saves a lookup request for each element. With create set,
// missing elements are made on the way. The id is empty unless the walk completes.
LTaskResult LGoogleDriveStorage::ResolveFolderPath(LWaitable& observer, const char* folderPath, LShortString& id,
                                                   bool create) {
    id.Set("");
    // Checks only that a token is stored, without refreshing it; methods such as Copy and Move
    // have run EnsureAccessToken by then.
    if (!HasAccessToken()) return LTaskResult::Failed;
    const char* path = folderPath ? folderPath : "";
    // The root needs no listing: the service accepts "root" as an alias for its id.
    if (*path == 0 || std::strcmp(path, "/") == 0) {
        id.Set("root");
        return LTaskResult::Done;
    }
    std::vector<FolderNode> nodes;
    LProgressRangeObserver listing(&observer, 0.0, 0.8);
    LTaskResult result = ListAllPages(
        listing, kFolderCondition, "items(id,title,parents,mimeType,shortcutDetails)", nullptr,
        [&](const LJsonValue& item) {
            FolderNode node;
            const char* type = LJsonStringMember(item, "mimeType");
            const char* itemId = LJsonStringMember(item, "id");
            // Files inside a mounted folder name the target as their parent, not the shortcut, so
            // the row must carry the target's id for the walk to go on below it. A shortcut
            // without a target ends the whole lookup as Failed.
            if (type != nullptr && std::strcmp(type, kGoogleShortcutType) == 0) {
                const LJsonValue* details = item.FindMember("shortcutDetails");
                const char* target = details ? LJsonStringMember(*details, "targetId") : nullptr;
                if (target == nullptr || *target == 0) return LTaskResult::Failed;
                node.id = target;
            } else {
                node.id = itemId ? itemId : "";
            }
            node.title = PathTitle(LJsonStringMember(item, "title"));
            // The walk starts at the alias "root", but the service gives the real id of the root
            // folder, so a parent flagged isRoot is stored under the alias. An item without
            // parents, as shared ones can be, also counts as top level.
            node.parentId = "root";
            const LJsonValue* parents = item.FindMember("parents");
            if (parents != nullptr && parents->type == kJsonArray && parents->count > 0) {
                const LJsonValue& first = parents->elements[0];
                const LJsonValue* isRoot = first.FindMember("isRoot");
                const bool root = isRoot != nullptr && isRoot->type == kJsonBoolean && isRoot->value.b;
                const char* parentId = LJsonStringMember(first, "id");
                if (!root) node.parentId = parentId ? parentId : "";
            }
            nodes.push_back(std::move(node));
            return LTaskResult::Done;
        });
    if (result != LTaskResult::Done) return result;
    observer.SetIndeterminate();
    std::string current = "root";
    const char* cursor = path;
    for (std::string element = NextElement(cursor); !element.empty(); element = NextElement(cursor)) {
        // For "/Work/Plans" this looks for "Work" under "root", then for "Plans" under the id just
        // found. The match is case-sensitive, and of several folders with the same title and
        // parent the first one listed wins.
        auto found = std::find_if(nodes.begin(), nodes.end(), [&](const FolderNode& node) {
            return node.parentId == current && node.title == element;
        });
        if (found != nodes.end()) {
            current = found->id;
            continue;
        }
        if (!create) return LTaskResult::Failed;
        LString reply;
        // The new folder hangs under the last one reached, and its id becomes the parent for the
        // next element. Nothing in the table lies below a folder just made, so the remaining
        // elements are created in turn.
        LTaskResult made = LGoogleDriveSend(
            observer, "POST", "/drive/v2/files?supportsAllDrives=true",
            LGoogleDriveFileMetadata(element.c_str(), current.c_str(), "\"mimeType\":\"application/vnd.google-apps.folder\""),
            "application/json", &reply);
        if (made != LTaskResult::Done) return made;
        LJsonValue root;
        made = LGoogleDriveParse(observer, reply, root);
        if (made != LTaskResult::Done) return made;
        const char* newId = LJsonStringMember(root, "id");
        current = newId ? newId : "";
    }
    observer.SetDeterminate();
    observer.SetProgress(1.0);
    id.Set(current.c_str());
    return LTaskResult::Done;
}

// Resolves the folder part, then asks the service for the title inside that folder. No match gives
// Failed, the same result as a failed request, so callers cannot tell the two apart. Both outputs
// are empty until a file is found.
LTaskResult LGoogleDriveStorage::FindFile(LWaitable& observer, const char* remotePath, LShortString& id,
                                          LShortString& headRevision) {
    id.Set("");
    headRevision.Set("");
    if (!HasAccessToken()) return LTaskResult::Failed;
    LShortString folderId;
    const std::string folder = LGoogleDriveFolderPart(remotePath);
    LProgressRangeObserver resolving(&observer, 0.0, 0.45);
    LTaskResult result = ResolveFolderPath(resolving, folder.c_str(), folderId, false);
    if (result != LTaskResult::Done) return result;
    const std::string name = LGoogleDriveNamePart(remotePath);
    // For a.txt in folder F1 the condition begins 'F1' in parents and title='a.txt'. Only real
    // folders are excluded, so a shortcut is found here under its own id, even one that points to
    // a folder.
    const std::string condition = LGoogleDriveQuoted(folderId.c_str()) + " in parents and title=" +
                                  LGoogleDriveQuoted(name.c_str()) +
                                  " and mimeType!='application/vnd.google-apps.folder' and trashed=false";
    LProgressRangeObserver lookup(&observer, 0.45, 0.45);
    LString reply;
    result = LGoogleDriveGet(lookup, "/drive/v2/files",
                             "q=" + LGoogleDriveEncoded(condition.c_str()) + "&fields=items(id,headRevisionId)", &reply);
    if (result != LTaskResult::Done) return result;
    LJsonValue root;
    result = LGoogleDriveParse(observer, reply, root);
    if (result != LTaskResult::Done) return result;
    const LJsonValue* items = root.FindMember("items");
    // Drive allows several files with one title in a folder; the first item of the reply is taken.
    if (items == nullptr || items->type != kJsonArray || items->count == 0) return LTaskResult::Failed;
    const char* fileId = LJsonStringMember(items->elements[0], "id");
    if (fileId == nullptr || *fileId == 0) return LTaskResult::Failed;
    id.Set(fileId);
    const char* revision = LJsonStringMember(items->elements[0], "headRevisionId");
    headRevision.Set(revision ? revision : "");
    return LTaskResult::Done;
}

// Finds the file's id and head revision, then fetches its content straight into localPath. The
// last two parameters are unnamed because they are not used here.
LTaskResult LGoogleDriveStorage::Download(LWaitable& observer, const char* remotePath, const char* localPath,
                                          const void*, const char*) {
    observer.SetStatusText("Downloading file from Google Drive", 0);
    observer.SetStatusText("Downloading File...", 1);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.02);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    if (!HasAccessToken()) return LTaskResult::Failed;
    LShortString id, revision;
    LProgressRangeObserver finding(&observer, 0.02, 0.13);
    result = FindFile(finding, remotePath, id, revision);
    if (result != LTaskResult::Done) return result;
    const std::optional<std::string> url =
        LEndpointUrl(kEndpointGoogleDrive, ("/drive/v2/files/" + LGoogleDriveEncoded(id.c_str())).c_str());
    if (!url) return LTaskResult::Failed;
    // With alt=media the service answers with the file's content in place of its JSON metadata.
    const std::string query =
        "revisionID=" + LGoogleDriveEncoded(revision.c_str()) + "&alt=media&supportsAllDrives=true";
    LString token, headers;
    ReadAccessToken(token);
    headers.Format("Authorization: Bearer %s", token.c_str());
    LProgressRangeObserver fetching(&observer, 0.15, 0.85);
    return HttpsGet(fetching, url->c_str(), query.c_str(), headers.c_str(), localPath, nullptr, nullptr, true,
                    nullptr);
}

// Moves a file or folder to Drive's trash and does not erase it. The path is tried as a file
// first; since FindFile also matches shortcuts, deleting a mounted shared folder trashes the
// shortcut and leaves the target alone.
LTaskResult LGoogleDriveStorage::Delete(LWaitable& observer, const char* remotePath) {
    observer.SetStatusText("Moving Google Drive file to trash", 0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.02);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    if (!HasAccessToken()) return LTaskResult::Failed;
    LShortString id, revision;
    LProgressRangeObserver finding(&observer, 0.02, 0.48);
    result = FindFile(finding, remotePath, id, revision);
    // The path may name a folder, which FindFile never returns. For "/" this step yields "root",
    // the case caught below.
    if (result == LTaskResult::Failed) result = ResolveFolderPath(finding, remotePath, id, false);
    if (result != LTaskResult::Done) return result;
    // The root itself is never thrown away.
    if (std::strcmp(id.c_str(), "root") == 0) return LTaskResult::Failed;
    LProgressRangeObserver trashing(&observer, 0.5, 0.5);
    return LGoogleDriveSend(trashing, "POST", ("/drive/v2/files/" + LGoogleDriveEncoded(id.c_str()) + "/trash").c_str(),
                            "", "application/x-www-form-urlencoded", nullptr);
}

// Done means that the file was found. Failed covers both an absent file and a request that went
// wrong, so it is no proof of absence.
LTaskResult LGoogleDriveStorage::FileExists(LWaitable& observer, const char* remotePath) {
    observer.SetStatusText("Looking for file on Google Drive", 0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.02);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id, revision;
    LProgressRangeObserver finding(&observer, 0.02, 0.98);
    return FindFile(finding, remotePath, id, revision);
}

// Loads the whole folder table through ResolveFolderPath, so its cost grows with the folders in
// the drive and not with the length of the path.
LTaskResult LGoogleDriveStorage::FolderExists(LWaitable& observer, const char* remotePath) {
    observer.SetStatusText("Looking for folder in Google Drive", 0);
    LString token;
    LTaskResult result = LoadAccessToken(observer, token);
    if (result != LTaskResult::Done) return result;
    LShortString id;
    LProgressRangeObserver resolving(&observer, 0.2, 0.8);
    return ResolveFolderPath(resolving, remotePath, id, false);
}

// The copy is made by the service, without moving the content through this machine. The source is
// looked up before the destination is resolved with create set, so a missing source leaves no new
// folders behind.
LTaskResult LGoogleDriveStorage::Copy(LWaitable& observer, const char* fromPath, const char* toPath) {
    observer.SetStatusText("Copying file", 0);
    observer.SetProgress(0.0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.25);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id, revision, folderId;
    LProgressRangeObserver finding(&observer, 0.25, 0.5);
    result = FindFile(finding, fromPath, id, revision);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver resolving(&observer, 0.5, 0.75);
    result = ResolveFolderPath(resolving, LGoogleDriveFolderPart(toPath).c_str(), folderId, true);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver copying(&observer, 0.75, 1.0);
    return LGoogleDriveSend(
        copying, "POST", ("/drive/v2/files/" + LGoogleDriveEncoded(id.c_str()) + "/copy?supportsAllDrives=true").c_str(),
        LGoogleDriveFileMetadata(LGoogleDriveNamePart(toPath).c_str(), folderId.c_str()), "application/json", nullptr);
}

// A move is a change of parents in one request, and the file keeps its id. The source file and its
// old folder are resolved before the destination, so a wrong fromPath creates no folders.
LTaskResult LGoogleDriveStorage::Move(LWaitable& observer, const char* fromPath, const char* toPath) {
    observer.SetStatusText("Moving file", 0);
    observer.SetProgress(0.0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.2);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id, revision, oldParent, newParent;
    LProgressRangeObserver finding(&observer, 0.2, 0.2);
    result = FindFile(finding, fromPath, id, revision);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver source(&observer, 0.4, 0.2);
    result = ResolveFolderPath(source, LGoogleDriveFolderPart(fromPath).c_str(), oldParent, false);
    if (result != LTaskResult::Done) return result;
    LProgressRangeObserver destination(&observer, 0.6, 0.2);
    result = ResolveFolderPath(destination, LGoogleDriveFolderPart(toPath).c_str(), newParent, true);
    if (result != LTaskResult::Done) return result;
    // Both changes go in the URL, so the body stays empty. Leaving out removeParents would ask
    // only for an added parent and not for the old one to be dropped.
    const std::string path = "/drive/v2/files/" + LGoogleDriveEncoded(id.c_str()) +
                             "?addParents=" + LGoogleDriveEncoded(newParent.c_str()) +
                             "&removeParents=" + LGoogleDriveEncoded(oldParent.c_str()) + "&supportsAllDrives=true";
    LProgressRangeObserver moving(&observer, 0.8, 0.2);
    return LGoogleDriveSend(moving, "PUT", path.c_str(), "", "application/json", nullptr);
}

// Creates the missing folders along the path as well as the last one. An existing folder is simply
// resolved, so a repeated call gives Done without making a second folder of that name.
LTaskResult LGoogleDriveStorage::CreateFolder(LWaitable& observer, const char* folderPath) {
    observer.SetStatusText("Creating folder", 0);
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.5);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    LShortString id;
    LProgressRangeObserver resolving(&observer, 0.5, 1.0);
    return ResolveFolderPath(resolving, folderPath, id, true);
}

// The common body of the listing methods. Entries are allocated here and linked into the caller's
// list, which must be null or valid on entry. If a later page fails, the entries inserted so far
// remain in the list for the caller to release.
LTaskResult LGoogleDriveStorage::ListQuery(LWaitable& observer, const char* folderPath, LCloudEntry** list,
                                           const char* extraCondition, bool shared) {
    LString token;
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.2);
    LTaskResult result = LoadAccessToken(tokenPart, token);
    if (result != LTaskResult::Done) return result;
    const char* path = folderPath ? folderPath : "";
    LShortString folderId("root");
    if (std::strcmp(path, "/") != 0) {
        LProgressRangeObserver resolving(&observer, 0.2, 0.1);
        result = ResolveFolderPath(resolving, path, folderId, false);
        if (result != LTaskResult::Done) return result;
    }
    // A shared listing ignores the folder, because such items need not lie in the user's own tree.
    // An extra condition is joined with "and", so one that contains "or" would need its own
    // parentheses.
    std::string condition = shared ? std::string("sharedWithMe and trashed=false")
                                   : LGoogleDriveQuoted(folderId.c_str()) + " in parents and trashed=false";
    if (extraCondition != nullptr && *extraCondition) condition += std::string(" and ") + extraCondition;
    const bool atRoot = std::strcmp(path, "/") == 0;
    LProgressRangeObserver listing(&observer, 0.3, 0.5);
    result = ListAllPages(
        listing, condition, "items(id,mimeType,title,fileSize,shortcutDetails)", "&supportsAllDrives=true",
        [&](const LJsonValue& item) {
            const char* type = LJsonStringMember(item, "mimeType");
            bool folder = type != nullptr && std::strcmp(type, kGoogleFolderType) == 0;
            // A shortcut has its own type, so the type of its target decides whether the entry
            // shows as a folder. Without that type the whole listing fails.
            if (type != nullptr && std::strcmp(type, kGoogleShortcutType) == 0) {
                const LJsonValue* details = item.FindMember("shortcutDetails");
                const char* target = details ? LJsonStringMember(*details, "targetMimeType") : nullptr;
                if (target == nullptr || *target == 0) return LTaskResult::Failed;
                folder = std::strcmp(target, kGoogleFolderType) == 0;
            }
            const std::string name = PathTitle(LJsonStringMember(item, "title"));
            // The root is kept apart to avoid a doubled slash: "/" gives "/a.txt", while "/Docs"
            // gives "/Docs/a.txt".
            const std::string entryPath = atRoot ? "/" + name : std::string(path) + "/" + name;
            // Drive writes sizes as decimal text.
            std::uint64_t size = 0;
            // The size stays 0 when the field is absent, as it is for folders, or when its text
            // does not start with a number.
            if (const LJsonValue* sizeNode = item.FindMember("fileSize")) {
                if (sizeNode->type == kJsonString) {
                    std::from_chars(sizeNode->string.c_str(), sizeNode->string.c_str() + sizeNode->string.length, size);
                } else if (sizeNode->type == kJsonNumber && sizeNode->numberKind == kJsonInteger &&
                           sizeNode->value.i > 0) {
                    size = static_cast<std::uint64_t>(sizeNode->value.i);
                }
            }
            const char* id = LJsonStringMember(item, "id");
            InsertSorted(list, new LCloudEntry(name.c_str(), entryPath.c_str(), folder, size, id));
            return LTaskResult::Done;
        });
    if (result != LTaskResult::Done) return result;
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

LTaskResult LGoogleDriveStorage::ListFolder(LWaitable& observer, const char* folderPath, LCloudEntry** list) {
    return ListQuery(observer, folderPath, list, nullptr, false);
}

// Finds the direct children that carry the PUBLIC property written by AddPropertyById. The service
// does the filtering, so entries that do not match are never sent.
LTaskResult LGoogleDriveStorage::ListFolderByProperty(LWaitable& observer, const char* folderPath, LCloudEntry** list,
                                                      const char* key, const char* value) {
    return ListQuery(observer, folderPath, list, PropertyCondition(key, value).c_str(), false);
}

// The path "/" makes the entries appear as top-level ones, such as "/Plans". The condition tests
// only sharing and trash, so shared files come back along with folders.
LTaskResult LGoogleDriveStorage::ListSharedFolders(LWaitable& observer, LCloudEntry** list) {
    return ListQuery(observer, "/", list, nullptr, true);
}

// Combines the sharedWithMe condition with the property test, so an entry has to meet both; the
// paths start at "/" as in ListSharedFolders.
LTaskResult LGoogleDriveStorage::ListSharedFoldersByProperty(LWaitable& observer, LCloudEntry** list,
                                                             const char* key, const char* value) {
    return ListQuery(observer, "/", list, PropertyCondition(key, value).c_str(), true);
}
