// The entry points of the rar library. Only these five are exported; every
// other symbol of the library stays inside it.

#include <memory>
#include <new>

#include "formats/rar/LRarWideText.h"
#include "formats/rar/LUnrarInterface.h"
#include "formats/rar/library/LUnrarReader.h"

#define UNRAR_EXPORT extern "C" __attribute__((visibility("default")))

UNRAR_EXPORT void* RAROpenArchiveEx(RAROpenArchiveDataEx* archiveData) {
    if (archiveData == nullptr) return nullptr;
    archiveData->Flags = 0;
    try {
        const std::string path = archiveData->ArcNameW != nullptr
                                     ? LRarWideToUtf8(archiveData->ArcNameW)
                                     : std::string(archiveData->ArcName != nullptr ? archiveData->ArcName : "");
        auto reader = std::make_unique<LUnrarReader>();
        unsigned int flags = 0;
        const int result = reader->Open(path, archiveData->OpenMode, flags);
        archiveData->Flags = flags;
        archiveData->OpenResult = static_cast<unsigned int>(result);
        archiveData->CmtSize = 0;
        archiveData->CmtState = 0;
        return result == ERAR_SUCCESS ? reader.release() : nullptr;
    } catch (const std::bad_alloc&) {
        archiveData->OpenResult = ERAR_NO_MEMORY;
    } catch (...) {
        archiveData->OpenResult = ERAR_UNKNOWN;
    }
    return nullptr;
}

UNRAR_EXPORT int RARCloseArchive(void* handle) {
    if (handle == nullptr) return ERAR_ECLOSE;
    delete static_cast<LUnrarReader*>(handle);
    return ERAR_SUCCESS;
}

UNRAR_EXPORT int RARReadHeaderEx(void* handle, RARHeaderDataEx* headerData) {
    if (handle == nullptr || headerData == nullptr) return ERAR_UNKNOWN;
    try {
        return static_cast<LUnrarReader*>(handle)->ReadHeader(*headerData);
    } catch (const std::bad_alloc&) {
        return ERAR_NO_MEMORY;
    } catch (...) {
        return ERAR_UNKNOWN;
    }
}

UNRAR_EXPORT int RARProcessFileW(void* handle, int operation, wchar_t* destPath, wchar_t* destName) {
    if (handle == nullptr) return ERAR_UNKNOWN;
    try {
        return static_cast<LUnrarReader*>(handle)->Process(operation, LRarWideToUtf8(destPath),
                                                           LRarWideToUtf8(destName));
    } catch (const std::bad_alloc&) {
        return ERAR_NO_MEMORY;
    } catch (...) {
        return ERAR_UNKNOWN;
    }
}

UNRAR_EXPORT void RARSetPassword(void* handle, char* password) {
    if (handle != nullptr) static_cast<LUnrarReader*>(handle)->SetPassword(password);
}
