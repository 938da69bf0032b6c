#pragma once
// The rar library ("libunrarx64"), loaded at run time, and a handle of one
// open archive.
//
// LoadUnrarLibrary finds the library through the component registry, opens
// it (foundation/system/LOnDemandLibrary.h; never closed again) and fills the
// process-wide table of its five entry points, all or none; every load
// overwrites the table.

#include <ctime>
#include <string>

#include "formats/rar/LUnrarInterface.h"

class LArchiveBase;
class LWaitable;

struct LUnrarFunctions {
    RAROpenArchiveExFunction openArchive = nullptr;
    RARCloseArchiveFunction closeArchive = nullptr;
    RARReadHeaderExFunction readHeader = nullptr;
    RARProcessFileWFunction processFile = nullptr;
    RARSetPasswordFunction setPassword = nullptr;
};

// The table the last load filled.
const LUnrarFunctions& LUnrarTable();

// Loads the library. False when it is not installed (the archive's error
// text then says so), cannot be opened, or lacks an entry point ("Unable to
// load function from unrar library"). handle receives the library's handle
// (null on failure).
bool LoadUnrarLibrary(LArchiveBase& archive, void*& handle);

// The time of an MS-DOS date and time (local time); 0 when they are no time.
std::time_t DosDateTimeToTime(unsigned int date, unsigned int time);
// The same for RARHeaderDataEx::FileTime (date in the high 16 bits).
inline std::time_t RarFileTime(unsigned int fileTime) { return DosDateTimeToTime(fileTime >> 16, fileTime & 0xFFFF); }

// One open archive; closed with the object.
class LRarHandle {
public:
    LRarHandle() = default;
    ~LRarHandle() { Close(); }
    LRarHandle(const LRarHandle&) = delete;
    LRarHandle& operator=(const LRarHandle&) = delete;

    // Opens the archive (UTF-8 path) in RAR_OM_LIST or RAR_OM_EXTRACT mode;
    // false when the library gives no handle. Flags() holds the archive's
    // ROADF_* flags after a successful open.
    bool Open(const char* path, unsigned int mode);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    unsigned int Flags() const { return flags_; }

    void SetPassword(const char* password);
    // Reads the next header into header (zero-filled first): a library code.
    int ReadHeader(RARHeaderDataEx& header);
    // Processes the entry read last; destination: UTF-8 folder or "".
    int Process(int operation, const std::string& destination = std::string());

private:
    void* handle_ = nullptr;
    unsigned int flags_ = 0;
};

// The entry's name as UTF-8 (whole, not cut).
std::string RarEntryName(const RARHeaderDataEx& header);
// The 64-bit unpacked and packed sizes.
unsigned long long RarUnpackedSize(const RARHeaderDataEx& header);
unsigned long long RarPackedSize(const RARHeaderDataEx& header);
// True when the header marks a folder (the three bits of 0xE0 all set).
bool RarIsDirectory(const RARHeaderDataEx& header);
