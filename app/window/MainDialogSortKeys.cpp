// The file list's sort keys: what MainDialog::Compare compares, made once a
// row for a whole sort.
#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

bool MainDialog::MakeSortKey(std::uint64_t row, const char* text, LListViewSortKey& key) {
    // The rows carry their entry's index + 1 in the folder shown.
    const QXFolderInfo* shown = ShownFolder();
    const bool isFolder = shown != nullptr && row > 0 && row <= shown->entries.size() && shown->entries[row - 1].isFolder;
    key.group = isFolder ? 0 : 1;
    return LFileListSortKey(LListViewSorterGetColumn(this), text, key);
}
