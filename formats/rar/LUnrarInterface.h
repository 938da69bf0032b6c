#pragma once
// The interface of the rar library ("libunrarx64"), loaded at run time: the
// five entry points the rar archive class calls, their structures, flags and
// answer codes. The program's own library (formats/rar/library) implements
// it; any library with the same entry points and structures serves.
//
// Text is wide (wchar_t, 32 bits here). Structures are zero-filled before use.

#include <cstdint>

extern "C" {

// Open modes.
inline constexpr unsigned int RAR_OM_LIST = 0;
inline constexpr unsigned int RAR_OM_EXTRACT = 1;

// RARProcessFileW operations.
inline constexpr int RAR_SKIP = 0;
inline constexpr int RAR_TEST = 1;
inline constexpr int RAR_EXTRACT = 2;

// Answer codes.
inline constexpr int ERAR_SUCCESS = 0;
inline constexpr int ERAR_END_ARCHIVE = 10;
inline constexpr int ERAR_NO_MEMORY = 11;
inline constexpr int ERAR_BAD_DATA = 12;
inline constexpr int ERAR_BAD_ARCHIVE = 13;
// The library cannot read this: encrypted data or encrypted headers that it
// cannot decrypt.
inline constexpr int ERAR_UNKNOWN_FORMAT = 14;
inline constexpr int ERAR_EOPEN = 15;  // a volume could not be opened (missing)
inline constexpr int ERAR_ECREATE = 16;
inline constexpr int ERAR_ECLOSE = 17;
inline constexpr int ERAR_EREAD = 18;
inline constexpr int ERAR_EWRITE = 19;
inline constexpr int ERAR_SMALL_BUF = 20;
inline constexpr int ERAR_UNKNOWN = 21;
inline constexpr int ERAR_MISSING_PASSWORD = 22;
inline constexpr int ERAR_BAD_PASSWORD = 24;

// RAROpenArchiveDataEx::Flags after the open.
inline constexpr unsigned int ROADF_VOLUME = 0x0001;
inline constexpr unsigned int ROADF_COMMENT = 0x0002;
inline constexpr unsigned int ROADF_LOCK = 0x0004;
inline constexpr unsigned int ROADF_SOLID = 0x0008;
inline constexpr unsigned int ROADF_NEWNUMBERING = 0x0010;
inline constexpr unsigned int ROADF_SIGNED = 0x0020;
inline constexpr unsigned int ROADF_RECOVERY = 0x0040;
inline constexpr unsigned int ROADF_ENCHEADERS = 0x0080;
inline constexpr unsigned int ROADF_FIRSTVOLUME = 0x0100;

// RARHeaderDataEx::Flags.
inline constexpr unsigned int RHDF_SPLITBEFORE = 0x01;  // continued from the previous volume
inline constexpr unsigned int RHDF_SPLITAFTER = 0x02;   // continued in the next volume
inline constexpr unsigned int RHDF_ENCRYPTED = 0x04;
inline constexpr unsigned int RHDF_DIRECTORY = 0xE0;  // all three bits set
// RARHeaderDataEx::FileAttr bit of a folder.
inline constexpr unsigned int RAR_ATTRIBUTE_FOLDER = 0x10;

using UNRARCALLBACK = int (*)(unsigned int message, std::intptr_t userData, std::intptr_t p1, std::intptr_t p2);

struct RAROpenArchiveDataEx {
    char* ArcName;
    wchar_t* ArcNameW;
    unsigned int OpenMode;
    unsigned int OpenResult;
    char* CmtBuf;
    unsigned int CmtBufSize;
    unsigned int CmtSize;
    unsigned int CmtState;
    unsigned int Flags;
    UNRARCALLBACK Callback;
    std::intptr_t UserData;
    unsigned int Reserved[28];
};

struct RARHeaderDataEx {
    char ArcName[1024];
    wchar_t ArcNameW[1024];
    char FileName[1024];
    wchar_t FileNameW[1024];
    unsigned int Flags;
    unsigned int PackSize;
    unsigned int PackSizeHigh;
    unsigned int UnpSize;
    unsigned int UnpSizeHigh;
    unsigned int HostOS;
    unsigned int FileCRC;
    unsigned int FileTime;  // MS-DOS date (high 16 bits) and time (low 16 bits), local time
    unsigned int UnpVer;
    unsigned int Method;
    unsigned int FileAttr;
    char* CmtBuf;
    unsigned int CmtBufSize;
    unsigned int CmtSize;
    unsigned int CmtState;
    unsigned int Reserved[1024];
};

using RAROpenArchiveExFunction = void* (*)(RAROpenArchiveDataEx* archiveData);
using RARCloseArchiveFunction = int (*)(void* handle);
using RARReadHeaderExFunction = int (*)(void* handle, RARHeaderDataEx* headerData);
using RARProcessFileWFunction = int (*)(void* handle, int operation, wchar_t* destPath, wchar_t* destName);
using RARSetPasswordFunction = void (*)(void* handle, char* password);

}  // extern "C"
