#include "archive/LUnavailableArchive.h"

LUnavailableArchive::LUnavailableArchive(const char* formatName) {
    ready = false;
    errorText.Format("%s archives are not supported yet.", formatName ? formatName : "These");
}

LArchiveResult LUnavailableArchive::ExtractFiles(const char*, const char*, const LStringList*, const LExtractOptions&) {
    return LArchiveResult::Failed;
}
LArchiveResult LUnavailableArchive::ExtractAll(const char*, const char*, const LExtractOptions&) {
    return LArchiveResult::Failed;
}
bool LUnavailableArchive::HasZipCapabilityA() { return false; }
LArchiveResult LUnavailableArchive::ReadContents(const char*, void*) { return LArchiveResult::Failed; }
bool LUnavailableArchive::AddFile(LWaitable*, const char*, const char*, LArchiveItem*, int) { return false; }
bool LUnavailableArchive::AddFileToFolder(const char*, LWaitable*) { return false; }
bool LUnavailableArchive::AddFolderWithZipTool(const char*, LArchiveItem*) { return false; }
bool LUnavailableArchive::HasZipCapabilityB() { return false; }
bool LUnavailableArchive::HasZipCapabilityC() { return false; }
bool LUnavailableArchive::MoveItems(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) { return false; }
bool LUnavailableArchive::RenameItem(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) { return false; }
bool LUnavailableArchive::DeleteItems(LWaitable*, const char*, LArchiveItem*) { return false; }
bool LUnavailableArchive::DeleteFolder(LWaitable*, const char*, LArchiveItem*) { return false; }
int LUnavailableArchive::OpenItem(LArchiveItem*, void*) { return 1; }
bool LUnavailableArchive::CleanUpOpenedItem(const char*) { return false; }
bool LUnavailableArchive::TestPassword(const char*, void*) { return false; }
void LUnavailableArchive::RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) {}
