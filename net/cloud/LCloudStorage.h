#pragma once
// LCloudStorage: the one interface through which the program talks to a
// cloud-storage service. A provider client is made for one piece of work on
// the main thread, used through these operations and destroyed. Every
// operation is synchronous, reports to the request observer it is given
// (status lines, progress, errors) and polls it for a cancel.
//
// Results: LTaskResult::Done, Cancelled (the observer reported a cancel) or
// Failed (which also means "not supported": the base answers Failed for every
// operation a provider does not override, without touching the network).
//
// Listings fill singly linked lists whose head the caller passes (empty) and
// whose nodes the caller frees afterwards, whatever the result.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

enum class LCloudProvider : std::uint32_t { Dropbox = 1, GoogleDrive = 3 };

// Access a provider asks for: only what the program itself creates, read-only,
// or everything.
enum class LCloudAccess : std::uint32_t { AppItems = 0, ReadOnly = 1, Full = 2 };

// Why a silent access check failed.
enum class LCloudAccessReason : std::uint32_t {
    None = 0,
    Refused = 1,     // the service refused the request for another cause
    NeedsSignIn = 2  // the user must sign in (again): run Authorize
};

// One remote item of a listing.
struct LCloudEntry {
    LCloudEntry* next = nullptr;
    LShortString name;
    LShortString path;  // the full remote path (empty for a shared folder not yet in the user's tree)
    std::int32_t isFolder = 0;
    std::uint64_t size = 0;  // 0 for folders
    LShortString id;         // provider-specific
    std::uint32_t serial = 0;  // distinct for every entry made in the process

    LCloudEntry(const char* name, const char* path, bool isFolder, std::uint64_t size, const char* id);
    // Frees every node from the head; the head becomes null.
    static void FreeList(LCloudEntry** head);
};

// Access levels of a shared folder's member.
inline constexpr std::int32_t kCloudMemberOwner = 0;
inline constexpr std::int32_t kCloudMemberEditor = 1;
inline constexpr std::int32_t kCloudMemberViewer = 2;

struct LCloudMember {
    LCloudMember* next = nullptr;
    LShortString email;
    std::int32_t accessLevel = kCloudMemberOwner;

    static void FreeList(LCloudMember** head);
    // Inserts the member after every member whose level is lower or equal, so
    // the list reads owners, editors, viewers and, within a level, in the
    // order of insertion.
    static void InsertByLevel(LCloudMember** head, LCloudMember* member);
};

class LCloudStorage {
public:
    explicit LCloudStorage(LCloudProvider provider) : provider_(provider) {}
    virtual ~LCloudStorage() = default;
    LCloudStorage(const LCloudStorage&) = delete;
    LCloudStorage& operator=(const LCloudStorage&) = delete;

    // Checks without a window whether what is stored still gives access.
    // *reason is set to None first; NeedsSignIn asks the caller to Authorize.
    virtual LTaskResult VerifyAccess(LWaitable& observer, LCloudAccessReason* reason, LCloudAccess access) = 0;
    // The interactive sign-in; Cancelled when the user closed it.
    virtual LTaskResult Authorize(LWaitable& observer, LCloudAccess access) = 0;
    // Forgets the stored authorisation.
    virtual void SignOut() = 0;
    // Sends the local file to the remote path. linkOut (260 bytes, may be
    // null) is written only by a provider that learns the file's web link;
    // revision (may be null) updates exactly that revision.
    virtual LTaskResult Upload(LWaitable& observer, const char* remotePath, const char* localPath, char* linkOut,
                               bool overwrite, const char* revision) = 0;
    virtual LTaskResult Download(LWaitable& observer, const char* remotePath, const char* localPath,
                                 const void* reserved, const char* revision) = 0;
    virtual LTaskResult Delete(LWaitable& observer, const char* remotePath) = 0;
    // Done when the item exists and is not deleted.
    virtual LTaskResult FileExists(LWaitable& observer, const char* remotePath) = 0;
    virtual LTaskResult FolderExists(LWaitable& observer, const char* remotePath);
    // Clears urlOut (260 bytes), then writes a link anyone can open.
    virtual LTaskResult GetSharingLink(LWaitable& observer, const char* remotePath, char* urlOut);
    virtual LTaskResult Reserved() { return LTaskResult::Done; }
    virtual LTaskResult ListFolder(LWaitable& observer, const char* folderPath, LCloudEntry** list) = 0;
    virtual LTaskResult ListFolderByProperty(LWaitable& observer, const char* folderPath, LCloudEntry** list,
                                             const char* key, const char* value);
    virtual LTaskResult ListSharedFolders(LWaitable& observer, LCloudEntry** list);
    virtual LTaskResult ListSharedFoldersByProperty(LWaitable& observer, LCloudEntry** list, const char* key,
                                                    const char* value);
    virtual LTaskResult Copy(LWaitable& observer, const char* fromPath, const char* toPath);
    virtual LTaskResult Move(LWaitable& observer, const char* fromPath, const char* toPath);
    virtual LTaskResult MoveFolder(LWaitable& observer, const char* fromPath, const char* toPath);
    virtual LTaskResult CreateFolder(LWaitable& observer, const char* folderPath);
    virtual LTaskResult ShareFolder(LWaitable& observer, const char* folderPath, const char* email,
                                    const char* message, bool viewOnly);
    virtual LTaskResult UnshareFolder(LWaitable& observer, const char* folderPath, const char* email);
    virtual LTaskResult MountSharedFolder(LWaitable& observer, const LCloudEntry& entry, const char* targetPath);
    virtual LTaskResult ListFolderMembers(LWaitable& observer, const char* folderPath, LCloudMember** list);
    virtual LTaskResult AddEntryProperty(LWaitable& observer, const LCloudEntry& entry, const char* key,
                                         const char* value);
    virtual LTaskResult AddFileProperty(LWaitable& observer, const char* filePath, const char* key,
                                        const char* value);
    virtual LTaskResult AddFolderProperty(LWaitable& observer, const char* folderPath, const char* key,
                                          const char* value);
    virtual LTaskResult CreateEntryShortcut(LWaitable& observer, const LCloudEntry& target,
                                            const char* destinationFolder);
    virtual LTaskResult CreateFileShortcut(LWaitable& observer, const char* targetPath,
                                           const char* destinationFolder);
    virtual LTaskResult CreateFolderShortcut(LWaitable& observer, const char* targetPath,
                                             const char* destinationFolder);

    LCloudProvider Provider() const { return provider_; }
    // What went wrong in the last failed or cancelled operation that knew
    // more than its result (the service's own summary, an abandoned upload).
    const char* ErrorText() const { return errorText_.c_str(); }

protected:
    LString errorText_;

private:
    LCloudProvider provider_;
};
