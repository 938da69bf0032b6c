/*
 * Holds the list handling the provider clients share and the fallback answers for operations a
 * provider may leave out. Entries and members are heap nodes chained through their next pointers;
 * whoever holds the head passes it to the matching FreeList, which deletes the nodes. The one
 * piece of shared state is the process-wide serial counter.
 */
#include "net/cloud/LCloudStorage.h"

#include <atomic>

namespace {

// Atomic, so entries made on several threads at once still draw different numbers; the first entry
// gets 1, the next 2.
std::atomic<std::uint32_t> gNextSerial {1};

}  // namespace

LCloudEntry::LCloudEntry(const char* name, const char* path, bool isFolder, std::uint64_t size, const char* id)
    : name(name ? name : ""),
      path(path ? path : ""),
      isFolder(isFolder ? 1 : 0),
      size(size),
      id(id ? id : ""),
      serial(gNextSerial.fetch_add(1)) {}

void LCloudEntry::FreeList(LCloudEntry** head) {
    if (head == nullptr) return;
    while (*head != nullptr) {
        // The successor is read before the delete, because the node's memory is gone afterwards.
        LCloudEntry* next = (*head)->next;
        delete *head;
        *head = next;
    }
}

void LCloudMember::FreeList(LCloudMember** head) {
    if (head == nullptr) return;
    while (*head != nullptr) {
        LCloudMember* next = (*head)->next;
        delete *head;
        *head = next;
    }
}

// Walks the links rather than the nodes, so inserting at the head needs no special case. With
// levels 0, 1, 2 in the list, a new 1 stops at the 2 and lands after the existing 1.
void LCloudMember::InsertByLevel(LCloudMember** head, LCloudMember* member) {
    LCloudMember** at = head;
    while (*at != nullptr && (*at)->accessLevel <= member->accessLevel) at = &(*at)->next;
    member->next = *at;
    *at = member;
}

LTaskResult LCloudStorage::FolderExists(LWaitable&, const char*) { return LTaskResult::Failed; }

// The buffer is emptied even though the call fails, so a caller that reads it gets an empty
// string.
LTaskResult LCloudStorage::GetSharingLink(LWaitable&, const char*, char* urlOut) {
    if (urlOut != nullptr) *urlOut = 0;
    return LTaskResult::Failed;
}

// The list fallbacks leave the head untouched, so a list passed in empty stays empty and can still
// go to FreeList.
LTaskResult LCloudStorage::ListFolderByProperty(LWaitable&, const char*, LCloudEntry**, const char*, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::ListSharedFolders(LWaitable&, LCloudEntry**) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::ListSharedFoldersByProperty(LWaitable&, LCloudEntry**, const char*, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::Copy(LWaitable&, const char*, const char*) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::Move(LWaitable&, const char*, const char*) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::MoveFolder(LWaitable&, const char*, const char*) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::CreateFolder(LWaitable&, const char*) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::ShareFolder(LWaitable&, const char*, const char*, const char*, bool) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::UnshareFolder(LWaitable&, const char*, const char*) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::MountSharedFolder(LWaitable&, const LCloudEntry&, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::ListFolderMembers(LWaitable&, const char*, LCloudMember**) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::AddEntryProperty(LWaitable&, const LCloudEntry&, const char*, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::AddFileProperty(LWaitable&, const char*, const char*, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::AddFolderProperty(LWaitable&, const char*, const char*, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::CreateEntryShortcut(LWaitable&, const LCloudEntry&, const char*) {
    return LTaskResult::Failed;
}
LTaskResult LCloudStorage::CreateFileShortcut(LWaitable&, const char*, const char*) { return LTaskResult::Failed; }
LTaskResult LCloudStorage::CreateFolderShortcut(LWaitable&, const char*, const char*) { return LTaskResult::Failed; }
