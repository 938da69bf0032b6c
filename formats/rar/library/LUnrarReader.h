#pragma once
// One open rar archive of the rar library: what a handle of its interface
// (LUnrarInterface.h) stands for.
//
// Entries and their data are read with libarchive (RAR4 and RAR5, stored and
// compressed). A multi-volume set is read from the opened volume through
// every following volume that exists, all handed to libarchive together.
// What libarchive does not tell (the archive's flags, an entry's packed size,
// CRC, method, host system, encryption and its continuation into a missing
// volume) comes from walking the volumes' block headers (LRarHeaderScan).
//
// Nothing encrypted is ever handed out: libarchive cannot decrypt rar, so an
// encrypted entry answers ERAR_UNKNOWN_FORMAT when it is tested or
// extracted, and an archive whose headers are encrypted answers it at the
// first header.
//
// Extraction writes below the destination folder only, through the
// program's entry-path check (LNormalizeEntryName, LExtractDestination,
// LExtractedFile): a stored name that climbs out or a link on the way is
// refused, and a file appears under its name only once it is complete.
// Stored symbolic links become links (never followed afterwards), hard links
// second names of entries extracted before.

#include <archive.h>
#include <locale.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/rar/LRarHeaderScan.h"
#include "formats/rar/LUnrarInterface.h"

class LExtractDestination;

class LUnrarReader {
public:
    LUnrarReader();
    ~LUnrarReader();
    LUnrarReader(const LUnrarReader&) = delete;
    LUnrarReader& operator=(const LUnrarReader&) = delete;

    // Opens the archive (a UTF-8 path) in list or extract mode. Answers
    // ERAR_SUCCESS with the archive's ROADF_* flags, or the open error.
    int Open(const std::string& path, unsigned int mode, unsigned int& flags);
    // The next entry's header (ERAR_END_ARCHIVE after the last one;
    // ERAR_EOPEN when the set ends in a volume that is missing).
    int ReadHeader(RARHeaderDataEx& header);
    // Skips, tests or extracts the entry whose header was read last. In list
    // mode every operation only moves on. destinationFolder: UTF-8, "" for
    // the current folder; destinationName: the full path of the file to write
    // instead of the folder and the stored name (may be "").
    int Process(int operation, const std::string& destinationFolder, const std::string& destinationName);
    // Kept for the interface; nothing here can decrypt.
    void SetPassword(const char* password);

    // The volumes read, first to last (for tests).
    const std::vector<std::string>& Volumes() const { return volumes_; }

private:
    // One entry as the block headers describe it, its parts joined.
    struct ScannedEntry {
        LRarFileHeader header;
        bool continues = false;  // its last part found continues in a volume that is missing
    };

    void CollectVolumes(const std::string& path, const LRarVolumeScan& first);
    void AddScannedEntries(const LRarVolumeScan& scan, bool firstVolume);
    void FillHeader(RARHeaderDataEx& header);
    int Test();
    int Extract(const std::string& destinationFolder, const std::string& destinationName);
    int WriteFile(LExtractDestination& destination, const char* relative);
    // The code of a failed data read: a missing volume or bad data.
    int DataError() const;

    struct archive* archive_ = nullptr;
    struct archive_entry* entry_ = nullptr;  // the entry read last (libarchive owns it)
    locale_t utf8Locale_ = static_cast<locale_t>(0);
    unsigned int mode_ = RAR_OM_LIST;
    bool headersEncrypted_ = false;
    bool setIncomplete_ = false;  // the set goes on in a volume that is missing
    int finalCode_ = 0;           // once the headers ended: the answer to every later read
    std::string path_;
    std::vector<std::string> volumes_;
    bool scanBroken_ = false;  // a volume's headers could not all be walked: later ones are not used
    std::vector<ScannedEntry> scanned_;
    std::size_t nextScanned_ = 0;
    bool scanUsable_ = true;  // the scanned entries still match libarchive's

    // The entry read last.
    bool haveEntry_ = false;
    bool entryProcessed_ = false;
    std::string entryName_;
    unsigned int entryFlags_ = 0;

    std::unique_ptr<LExtractDestination> destination_;
    std::string destinationPath_;
};
