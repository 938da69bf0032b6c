#pragma once
// LDropboxStorage: the Dropbox provider of LCloudStorage (API version 2 over
// HTTPS with a bearer token). The file operations, the upload sessions of
// files above 150 MiB and the error mapping are in LDropboxStorage.cpp, the
// sharing operations in LDropboxSharing.cpp, the sign-in in
// LDropboxSignIn.cpp.
//
// The token lives in the settings section "DropboxV2", enciphered ("__Token";
// a refresh token, when the service gave one, as "__RefreshToken").

#include <cstdint>
#include <string>

#include "foundation/json/LJsonValue.h"
#include "net/cloud/LCloudStorage.h"

inline constexpr const char* kDropboxSettingsSection = "DropboxV2";
inline constexpr const char* kDropboxTokenName = "Token";
inline constexpr const char* kDropboxRefreshTokenName = "RefreshToken";

// Files larger than this go up in an upload session, in chunks of this size.
inline constexpr std::uint64_t kDropboxChunkSize = 157286400;

class LDropboxStorage : public LCloudStorage {
public:
    // Loads the stored token.
    LDropboxStorage();

    LTaskResult VerifyAccess(LWaitable& observer, LCloudAccessReason* reason, LCloudAccess access) override;
    LTaskResult Authorize(LWaitable& observer, LCloudAccess access) override;
    void SignOut() override;
    LTaskResult Upload(LWaitable& observer, const char* remotePath, const char* localPath, char* linkOut,
                       bool overwrite, const char* revision) override;
    LTaskResult Download(LWaitable& observer, const char* remotePath, const char* localPath, const void* reserved,
                         const char* revision) override;
    LTaskResult Delete(LWaitable& observer, const char* remotePath) override;
    LTaskResult FileExists(LWaitable& observer, const char* remotePath) override;
    LTaskResult FolderExists(LWaitable& observer, const char* remotePath) override;
    LTaskResult ListFolder(LWaitable& observer, const char* folderPath, LCloudEntry** list) override;
    LTaskResult Copy(LWaitable& observer, const char* fromPath, const char* toPath) override;
    LTaskResult Move(LWaitable& observer, const char* fromPath, const char* toPath) override;
    LTaskResult MoveFolder(LWaitable& observer, const char* fromPath, const char* toPath) override;
    LTaskResult CreateFolder(LWaitable& observer, const char* folderPath) override;

    // Sharing (LDropboxSharing.cpp).
    LTaskResult GetSharingLink(LWaitable& observer, const char* remotePath, char* urlOut) override;
    LTaskResult ListSharedFolders(LWaitable& observer, LCloudEntry** list) override;
    LTaskResult ListSharedFoldersByProperty(LWaitable& observer, LCloudEntry** list, const char* key,
                                            const char* value) override;
    LTaskResult ShareFolder(LWaitable& observer, const char* folderPath, const char* email, const char* message,
                            bool viewOnly) override;
    LTaskResult UnshareFolder(LWaitable& observer, const char* folderPath, const char* email) override;
    LTaskResult MountSharedFolder(LWaitable& observer, const LCloudEntry& entry, const char* targetPath) override;
    LTaskResult ListFolderMembers(LWaitable& observer, const char* folderPath, LCloudMember** list) override;

    // Reads the stored token into the client.
    void LoadToken();
    // The account check; the reply body goes to reply (may be null).
    LTaskResult GetCurrentAccount(LWaitable& observer, LString* reply, LCloudAccessReason* reason);
    // The shared-folder id of a path (empty unless Done).
    LTaskResult GetSharedFolderId(LWaitable& observer, const char* path, LShortString& id);
    // Signs in through the code the user copies from the service's page.
    LTaskResult AuthorizeWithCode(LWaitable& observer);

    // While set, SignOut leaves the stored token alone.
    bool keepToken = false;
    // A listing that needs more pages than this fails with a message (a
    // service that never ends its listing).
    int maxListPages = 10000;
    const char* Token() const { return token_.c_str(); }

    // "/" becomes "" (the root), "" stays, a path without a leading "/" gets one.
    static void NormalizePath(const char* path, LShortString& out);

protected:
    // POST of a JSON body to the API host; the reply body to reply.
    LTaskResult ApiRequest(LWaitable& observer, const char* path, const std::string& body, LString* reply);
    // The metadata request of a path (deleted items included).
    LTaskResult MetadataRequest(LWaitable& observer, const char* remotePath, LString* reply);
    // Parses a reply, reporting a malformed one through the observer.
    static LTaskResult ParseReply(LWaitable& observer, const LString& reply, LJsonValue& root);
    // Copy, move, folder creation and the sharing calls: a 2xx reply that
    // carries an "error_summary" counts as failed (reported through the
    // observer).
    LTaskResult ApiRequestChecked(LWaitable& observer, const char* path, const std::string& body, LString* reply);
    // Stores the service's summary of a failed upload request as the error text.
    void ParseDropboxError(LWaitable& observer, const LString& reply);

private:
    LTaskResult UploadSession(LWaitable& observer, const std::string& path, const char* localPath,
                              const std::string& mode, std::uint64_t size);
    LTaskResult RefreshToken(LWaitable& observer);

    LString token_;  // kept whole, whatever its length
};

// Stores tokens from a token-endpoint reply (access token, and refresh token
// when given) for Dropbox; Failed when the reply carries no access token.
LTaskResult LDropboxStoreTokenReply(LWaitable& observer, const LString& reply);

// The one-line JSON text of an argument, safe as an HTTP header value: every
// byte above 0x7F is written as a \u escape of its character.
std::string LDropboxHeaderArg(const std::string& json);
// A JSON string literal of the text (quotes included, escaped).
std::string LJsonQuote(const char* text);
