/*
 * Binds the unrar library at run time and wraps its C calls for the rest of the rar code.
 * LoadUnrarLibrary fills one process-wide function table, and LRarHandle calls through that table,
 * so a load has to succeed before an archive can be opened. On an open handle ReadHeader and
 * Process alternate: one fetches an entry's header, the other moves the library past that entry.
 * Paths go in as wide text converted from UTF-8, and names come back the other way.
 */
#include "formats/rar/LRarLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/rar/LRarWideText.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LFolders.h"
#include "foundation/system/LOnDemandLibrary.h"
#include "foundation/time/LDateTime.h"

namespace {

LUnrarFunctions& Table() {
    // Created on first use; its pointers stay null until a load, which is why LRarHandle::Open
    // tests openArchive.
    static LUnrarFunctions table;
    return table;
}

}  // namespace

const LUnrarFunctions& LUnrarTable() { return Table(); }

bool LoadUnrarLibrary(LArchiveBase& archive, void*& handle) {
    handle = nullptr;
    LShortString path;
    // LEnsureComponent is tried only when the registry has no path yet; its message becomes the
    // archive's error text.
    if (!LGetComponentPath("libunrarx64.dylib", path)) {
        LString message;
        if (!LEnsureComponent("libunrarx64", path, nullptr, &message)) {
            archive.errorText.Set(message.c_str());
            return false;
        }
    }
    if (!LFileExists(path.c_str())) return false;
    LUnrarFunctions& table = Table();
    const LOnDemandLoad load = LLoadOnDemandFunctions(
        path.c_str(), RTLD_LAZY | RTLD_LOCAL,
        {LOnDemandEntry("RAROpenArchiveEx", table.openArchive), LOnDemandEntry("RARCloseArchive", table.closeArchive),
         LOnDemandEntry("RARReadHeaderEx", table.readHeader), LOnDemandEntry("RARProcessFileW", table.processFile),
         LOnDemandEntry("RARSetPassword", table.setPassword)},
        &handle);
    if (load == LOnDemandLoad::NotOpened) {
        archive.errorText = "Unable to load the unrar library";
        return false;
    }
    if (load == LOnDemandLoad::FunctionMissing) {
        archive.errorText = "Unable to load function from unrar library";
        return false;
    }
    return true;
}

std::time_t DosDateTimeToTime(unsigned int date, unsigned int time) {
    LDateTime value;
    // Undoes the MS-DOS packing: date 0x586F gives 44 + 1980 = 2024, month 3, day 15. Seconds are
    // stored halved, hence the doubling.
    const std::time_t result =
        value.Set(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15), static_cast<int>(date & 31),
                  static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2));
    return result == -1 ? 0 : value.value;
}

bool LRarHandle::Open(const char* path, unsigned int mode) {
    // An archive already open is released first, so after a failed open the object is closed, not
    // still on the old archive.
    Close();
    const LUnrarFunctions& table = LUnrarTable();
    if (table.openArchive == nullptr || path == nullptr) return false;
    // UTF-8 needs at least one byte for each character, so the byte count plus a terminator is
    // always room enough.
    const std::size_t capacity = std::strlen(path) + 1;
    std::vector<wchar_t> name(capacity);
    if (!LRarUtf8ToWide(name.data(), path, capacity)) return false;
    RAROpenArchiveDataEx data;
    std::memset(&data, 0, sizeof data);
    data.ArcNameW = name.data();
    data.OpenMode = mode;
    handle_ = table.openArchive(&data);
    flags_ = handle_ != nullptr ? data.Flags : 0;
    return handle_ != nullptr;
}

void LRarHandle::Close() {
    if (handle_ != nullptr) LUnrarTable().closeArchive(handle_);
    handle_ = nullptr;
    flags_ = 0;
}

void LRarHandle::SetPassword(const char* password) {
    // A password set before Open is dropped, so it has to be given again after each Open.
    if (handle_ == nullptr) return;
    std::string copy = password != nullptr ? password : "";
    LUnrarTable().setPassword(handle_, copy.data());
}

int LRarHandle::ReadHeader(RARHeaderDataEx& header) {
    std::memset(&header, 0, sizeof header);
    if (handle_ == nullptr) return ERAR_UNKNOWN;
    return LUnrarTable().readHeader(handle_, &header);
}

int LRarHandle::Process(int operation, const std::string& destination) {
    if (handle_ == nullptr) return ERAR_UNKNOWN;
    if (destination.empty()) return LUnrarTable().processFile(handle_, operation, nullptr, nullptr);
    std::vector<wchar_t> folder(destination.size() + 1);
    // A folder that cannot be converted counts as one that cannot be created, so RarExtractEntries
    // reports a write failure.
    if (!LRarUtf8ToWide(folder.data(), destination, folder.size())) return ERAR_ECREATE;
    return LUnrarTable().processFile(handle_, operation, folder.data(), nullptr);
}

std::string RarEntryName(const RARHeaderDataEx& header) {
    // FileNameW is terminated within its 1024 characters by the library.
    wchar_t name[sizeof header.FileNameW / sizeof header.FileNameW[0] + 1];
    std::memcpy(name, header.FileNameW, sizeof header.FileNameW);
    // The copy is one element longer than the field, so it is terminated even when the field is
    // full.
    name[sizeof header.FileNameW / sizeof header.FileNameW[0]] = 0;
    return LRarWideToUtf8(name);
}

unsigned long long RarUnpackedSize(const RARHeaderDataEx& header) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<unsigned long long>(header.UnpSizeHigh) << 32) | header.UnpSize;
}

unsigned long long RarPackedSize(const RARHeaderDataEx& header) {
    return (static_cast<unsigned long long>(header.PackSizeHigh) << 32) | header.PackSize;
}

bool RarIsDirectory(const RARHeaderDataEx& header) { return (header.Flags & RHDF_DIRECTORY) == RHDF_DIRECTORY; }
