#pragma once
// Rar archives (RAR4 and RAR5, volume sets in both naming styles), read
// through the rar library ("libunrarx64", loaded at run time). The class lists
// the entries, extracts all or some of them, extracts one to open it, tests a
// password, collects the names of a set's volumes and builds the properties
// text of an entry or folder. It never changes an archive: every editing
// operation refuses (the read-only base), and no password can be added or
// removed.
//
// The program's own rar library reads no encrypted rar: encrypted entries are
// listed (and marked), but testing or extracting them fails with a message
// saying so, and an archive whose names are encrypted is not opened.

#include <string>

#include "archive/LReadOnlyArchive.h"

class LWaitable;

class LRarArchive : public LReadOnlyArchive {
public:
    // Loads the library: ready is false (and errorText says why) without it.
    LRarArchive();
    ~LRarArchive() override = default;

    // Extracts the named entries (full names; a folder brings what it holds)
    // or every entry in the "Extracting" task: 1 done, 2 failed, 3 cancelled.
    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options) override;
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                              const LExtractOptions& options) override;
    // Asks about a set opened at a later volume and for the password of
    // encrypted names, then lists in the "Reading Contents ..." task: 1 done
    // (a set with missing volumes lists partly, with errorText saying so),
    // 2 failed, 3 cancelled (also when the user chose to load the whole set:
    // pendingPath then names its first volume).
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;

    // Extracts the item into the working folder and opens it: 0 opened,
    // 1 extracted but not opened, -1 cancelled, -2 failed.
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char*) override { return true; }
    // CheckPassword inside a "Testing password..." task over the owner (a
    // cancel answers false).
    bool TestPassword(const char* password, void* owner) override;
    // True when the password opens the archive's first encrypted entry (or
    // its encrypted names were opened already). An archive without encrypted
    // entries takes any password.
    bool CheckPassword(const char* password) override;
    bool CheckStoredPassword() override;
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    void SetHasPassword(bool value) override { hasPassword = value; }
    // The volumes of the set from the opened one on (old style: name.r00 ...
    // then the opened file).
    void CollectVolumeNames() override;
    bool GetExtension(LShortString& dest) override;
    bool GetPathExtension(const char* path, LShortString& dest) override;
    bool GetPathTitle(const char* path, LShortString& dest) override;
    const char* GetClassName() override { return "LRarArchive"; }

    // The password CheckPassword runs with; a cancel seen through progress
    // answers false.
    bool RunPasswordCheck(LWaitable& progress, const char* password);

    void* libraryHandle = nullptr;  // dlopen's handle (never closed)
    bool headerPassword = false;    // the names were encrypted and a password opened them
    bool newNumbering = false;      // volumes named name.partN.rar
    LShortString partText;          // ".part2" of set.part2.rar; "" when the name has none
    // The base's owns-cache-copy flag holds whether the library loaded.

private:
    // True when a password read the first header of the header-encrypted archive.
    bool HeaderPasswordWorks(const char* password);
    LArchiveResult RunExtraction(const char* archivePath, const char* destinationFolder,
                                 const std::vector<std::string>* names, const LExtractOptions& options);

    bool checkingHeaderPassword_ = false;  // CheckPassword tries the names' password
    LShortString readingPath_;             // the archive ReadContents reads
};
