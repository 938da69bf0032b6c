#pragma once
// The rules of the main window that need no window: which file-list columns
// an archive type shows, the order of the list's rows, the name checks of a
// rename in the folder tree, the empty-archive check at closing, the texts of
// a file-list row and the figures of the status line.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LListViewHandlers.h"

class LArchiveItem;

// The file list's columns, in creation order.
enum LFileListColumn : int {
    kColumnName = 0,
    kColumnCompressed = 1,
    kColumnOriginalSize = 2,
    kColumnPercent = 3,
    kColumnPath = 4,
    kColumnDate = 5,
    kColumnType = 6,
    kColumnSubFolderCount = 7,
    kColumnSubFileCount = 8,
    kFileListColumnCount = 9,
};

// The display order of the columns (indexes of the creation order).
inline constexpr std::int32_t kFileListColumnOrder[kFileListColumnCount] = {3, 4, 7, 8, 0, 6, 5, 2, 1};

// Which of the size columns (1 compressed, 2 original size, 3 %) an archive at
// the path hides: the formats that do not know packed sizes, or any sizes.
struct LHiddenSizeColumns {
    bool compressed = false;
    bool originalSize = false;
    bool percent = false;
    bool operator==(const LHiddenSizeColumns&) const = default;
};
LHiddenSizeColumns LFileListHiddenColumns(const char* path);

// Removes every character that is not an ASCII digit, in place.
void KeepDigits(char* text);

// The order of two file-list rows by their cell texts in the sort column, the
// folder-first rule left to the caller: column 0 by the locale without regard
// to case; columns 1-3 shorter text first, then by number; other columns by
// natural order. Descending negates; -1, 0 or 1.
int LCompareFileListTexts(int column, bool ascending, const char* a, const char* b);
// The key that orders a row as LCompareFileListTexts does (ascending) for
// the columns it compares by locale or number; false for the others.
bool LFileListSortKey(int column, const char* text, LListViewSortKey& key);

// A folder name of the folder tree: not empty and without \ / : * ? < > |.
bool LIsValidFolderName(const char* name);

// The file name a rename of the tree's root (the archive itself) gives: false
// for a name of exactly ".zip"; a name whose extension is none of the
// editable archive types gets ".zip" appended.
bool LArchiveRootRenameName(const char* typed, LShortString& fileName);

// The current archive file is the empty zip the program writes for a new
// archive (24 bytes, extension ".zip"): closing offers to delete it.
bool LIsEmptyNewZipArchive(const char* path);

// The status line's figures of an archive: size value and unit, ratio text.
struct LStatusFigures {
    double sizeValue = 0;
    LShortString unit;
    LShortString ratio;
};
LStatusFigures LComputeStatusFigures(std::uint64_t archiveSize, std::uint64_t totalSize, const char* path);

// "%s KB" of bytes / 1024 with thousands separators.
void LFormatKilobytes(std::uint64_t bytes, LShortString& text);
// The date cell: empty for a time the formatter cannot show.
void LFormatFileListDate(std::int64_t time, LShortString& text);
