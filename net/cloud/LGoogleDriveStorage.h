#pragma once
// LGoogleDriveStorage: the Google Drive provider of LCloudStorage (Drive API
// version 2 over HTTPS with a bearer token). Tokens, path resolution, the
// file operations and the listings are in LGoogleDriveStorage.cpp, the
// multipart upload in LGoogleDriveUpload.cpp, sharing, properties and
// shortcuts in LGoogleDriveSharing.cpp.
//
// The client keeps nothing of its own: the tokens live in the settings
// section "GoogleDriveAuthCache" ("AccessToken" and "RefreshToken"
// enciphered, "AccessTokenExpires" in seconds since 1970), written by the
// sign-in and the token refresh. Remote paths name folders by their titles
// from the root ("a/b/c.zip"); "" and "/" are the root.

#include <cstdint>
#include <string>

#include "foundation/json/LJsonValue.h"
#include "net/cloud/LCloudStorage.h"

inline constexpr const char* kGoogleDriveAuthSection = "GoogleDriveAuthCache";
// The permissions the access levels ask for: the files the program itself
// creates, everything read-only, everything.
inline constexpr const char* kGoogleDriveScopes[] = {
    "https://www.googleapis.com/auth/drive.file",
    "https://www.googleapis.com/auth/drive.readonly",
    "https://www.googleapis.com/auth/drive",
};
inline constexpr const char* kGoogleFolderType = "application/vnd.google-apps.folder";
inline constexpr const char* kGoogleShortcutType = "application/vnd.google-apps.shortcut";
// The multipart boundary of uploads.
inline constexpr const char* kGoogleDriveBoundary = "OrvelGoogleDriveBoundaryABCDEF123456";

class LGoogleDriveStorage : public LCloudStorage {
public:
    LGoogleDriveStorage() : LCloudStorage(LCloudProvider::GoogleDrive) {}

    LTaskResult VerifyAccess(LWaitable& observer, LCloudAccessReason* reason, LCloudAccess access) override;
    LTaskResult Authorize(LWaitable& observer, LCloudAccess access) override;
    void SignOut() override;
    // Sends the file as one multipart request; with overwrite an existing file
    // of the name in the folder gets the bytes as a new revision. linkOut
    // (260 bytes, may be null) receives the file's web link.
    LTaskResult Upload(LWaitable& observer, const char* remotePath, const char* localPath, char* linkOut,
                       bool overwrite, const char* revision) override;
    LTaskResult Download(LWaitable& observer, const char* remotePath, const char* localPath, const void* reserved,
                         const char* revision) override;
    // Moves the file or folder to the trash.
    LTaskResult Delete(LWaitable& observer, const char* remotePath) override;
    LTaskResult FileExists(LWaitable& observer, const char* remotePath) override;
    LTaskResult FolderExists(LWaitable& observer, const char* remotePath) override;
    // The listings keep what the list holds and insert each entry in order:
    // folders first, then by path.
    LTaskResult ListFolder(LWaitable& observer, const char* folderPath, LCloudEntry** list) override;
    LTaskResult ListFolderByProperty(LWaitable& observer, const char* folderPath, LCloudEntry** list,
                                     const char* key, const char* value) override;
    LTaskResult ListSharedFolders(LWaitable& observer, LCloudEntry** list) override;
    LTaskResult ListSharedFoldersByProperty(LWaitable& observer, LCloudEntry** list, const char* key,
                                            const char* value) override;
    LTaskResult Copy(LWaitable& observer, const char* fromPath, const char* toPath) override;
    // The file goes into the destination's folder and keeps its title.
    LTaskResult Move(LWaitable& observer, const char* fromPath, const char* toPath) override;
    // Creates every missing folder of the path.
    LTaskResult CreateFolder(LWaitable& observer, const char* folderPath) override;

    // Sharing, properties and shortcuts (LGoogleDriveSharing.cpp).
    LTaskResult GetSharingLink(LWaitable& observer, const char* remotePath, char* urlOut) override;
    LTaskResult ShareFolder(LWaitable& observer, const char* folderPath, const char* email, const char* message,
                            bool viewOnly) override;
    LTaskResult UnshareFolder(LWaitable& observer, const char* folderPath, const char* email) override;
    LTaskResult MountSharedFolder(LWaitable& observer, const LCloudEntry& entry, const char* targetPath) override;
    LTaskResult ListFolderMembers(LWaitable& observer, const char* folderPath, LCloudMember** list) override;
    LTaskResult AddEntryProperty(LWaitable& observer, const LCloudEntry& entry, const char* key,
                                 const char* value) override;
    LTaskResult AddFileProperty(LWaitable& observer, const char* filePath, const char* key,
                                const char* value) override;
    LTaskResult AddFolderProperty(LWaitable& observer, const char* folderPath, const char* key,
                                  const char* value) override;
    LTaskResult CreateEntryShortcut(LWaitable& observer, const LCloudEntry& target,
                                    const char* destinationFolder) override;
    LTaskResult CreateFileShortcut(LWaitable& observer, const char* targetPath,
                                   const char* destinationFolder) override;
    LTaskResult CreateFolderShortcut(LWaitable& observer, const char* targetPath,
                                     const char* destinationFolder) override;

    // Done without a request while the stored access token has more than
    // 1,199 seconds left; otherwise refreshes it for the scope index (0-2).
    // A token that cannot be refreshed forgets the whole cache (Failed), so
    // that the next Authorize asks the user.
    static LTaskResult EnsureAccessToken(LWaitable& observer, int scopeIndex);
    // EnsureAccessToken for the per-file scope, then the stored token.
    static LTaskResult LoadAccessToken(LWaitable& observer, LString& token);
    // The id of the folder at the path ("root" for "" and "/"); with create,
    // missing folders are made. Failed when a folder is missing and create is
    // not set.
    static LTaskResult ResolveFolderPath(LWaitable& observer, const char* folderPath, LShortString& id, bool create);
    // The id and head revision of the file (not a folder) at the path; Failed
    // when there is none.
    static LTaskResult FindFile(LWaitable& observer, const char* remotePath, LShortString& id,
                                LShortString& headRevision);
    // Lists the folder (or, with shared, what was shared with the user) with
    // an extra query condition (may be null) into the list.
    static LTaskResult ListQuery(LWaitable& observer, const char* folderPath, LCloudEntry** list,
                                 const char* extraCondition, bool shared);

    // A listing or folder resolution that needs more result pages than this
    // fails (a service that never ends its listing).
    static constexpr int kMaxListPages = 10000;

    // Sharing helpers (LGoogleDriveSharing.cpp).
    static LTaskResult GetPermissionId(LWaitable& observer, const char* email, LShortString& id);
    static LTaskResult AddPropertyById(LWaitable& observer, const char* id, const char* key, const char* value);
    static LTaskResult CreateShortcutTo(LWaitable& observer, const char* title, const char* targetId,
                                        const char* destinationFolder);
};

// The folder part of a remote path: everything before its last '/' or '\\';
// "/" when that separator is the first byte; "" without one.
std::string LGoogleDriveFolderPart(const char* path);
// The name part: what follows the last '/' or '\\' (at most 259 bytes).
std::string LGoogleDriveNamePart(const char* path);
// The text as a quoted value of a Drive query: "'" + text + "'", with every
// "\\" and "'" inside escaped by a backslash, so a name cannot end the value.
std::string LGoogleDriveQuoted(const char* text);
// Each byte of the text percent-encoded (letters, digits and "-._~!" stay).
std::string LGoogleDriveEncoded(const char* text);
// The JSON object {"title": title, "parents": [{"id": parentId}]}, with the
// members of extra (already formatted, e.g. "\"mimeType\":\"...\"") after them.
std::string LGoogleDriveFileMetadata(const char* title, const char* parentId, const char* extra = nullptr);
// Parses a reply, reporting a malformed one through the observer.
LTaskResult LGoogleDriveParse(LWaitable& observer, const LString& reply, LJsonValue& root);
// An authenticated request to the API host (the "Authorization: Bearer"
// header with the stored token); body may be empty.
LTaskResult LGoogleDriveGet(LWaitable& observer, const char* path, const std::string& query, LString* reply);
LTaskResult LGoogleDriveSend(LWaitable& observer, const char* method, const char* path, const std::string& body,
                             const char* contentType, LString* reply);
