/*
 * Turns a drag's pasteboard items into local paths and its pointer position into window pixels.
 * LDropGatherFiles keeps item order and follows promised files, while LDropCollectFiles reads file
 * URLs only and sorts them. LDropFileEnumerator walks a gathered list through a fixed buffer.
 */
#include "ui/framework/LDragDrop.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <strings.h>

#include "foundation/codecs/LFileUrl.h"
#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LDragViews.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LPasteboard.h"
#include "ui/framework/LPromisedFiles.h"
#include "ui/framework/LWindow.h"

namespace {

// The local path of the item's file URL; false without one that fits.
bool ItemPath(LPasteboard* pasteboard, std::uint64_t index, std::string* path) {
    std::string url;
    // The strict comparison leaves room for the closing zero byte in buffers of kLShortStringSize.
    return LClipboard::CopyItemFlavorData(pasteboard, index, kLFileUrlType, &url, false) && LFileUrlToPath(url, path) &&
           path->size() < kLShortStringSize;
}

}  // namespace

void LDragDropHandler::Attach(LDragDropHandler* handler, LWindow* window) {
    if (window) LViewSetDragDropHandler(window->view, handler);
}

void LDragDropHandler::Detach(LDragDropHandler*, LWindow* window) {
    if (window) LViewSetDragDropHandler(window->view, nullptr);
}

void LDragGetWindowPoint(const LDragInfo& drag, std::int32_t* x, std::int32_t* y) {
    *x = *y = 0;
    double px = drag.x, py = drag.y;
    if (!LViewMapPointToWindow(drag.view, &px, &py)) return;
    // At scale 2 a point at 10.3 becomes 20.6 + 0.5 = 21.1, so pixel 21.
    const double scale = std::max(1.0, LViewGetBackingScale(drag.view));
    *x = static_cast<std::int32_t>(px * scale + 0.5);
    *y = static_cast<std::int32_t>(py * scale + 0.5);
}

LTaskResult LDropGatherFiles(const LDragInfo& drag, LStringList* paths) {
    paths->Clear();
    std::uint64_t count = 0;
    if (!drag.pasteboard || !drag.pasteboard->GetItemCount(&count)) return LTaskResult::Done;
    for (std::uint64_t index = 1; index <= count; ++index) {
        // Tested before the item's own file URL, so a promise wins. One at item 3 hands over the
        // whole drag, although items 1 and 2 have already added paths.
        if (LClipboard::CopyItemFlavorData(drag.pasteboard, index, kLPromisedFileUrlType, nullptr, true)) {
            const LTaskResult result = LDropReceivePromisedFiles(drag, paths);
            // Callers that go on after another answer find an empty list, not part of one.
            if (result != LTaskResult::Done) paths->Clear();
            return result;
        }
        std::string path;
        // An item without a usable path is skipped and the later items are still read.
        if (ItemPath(drag.pasteboard, index, &path)) paths->Add(path.c_str());
    }
    return LTaskResult::Done;
}

void LDropCollectFiles(const LDragInfo& drag, LStringList* paths) {
    paths->Clear();
    std::uint64_t count = 0;
    if (!drag.pasteboard || !drag.pasteboard->GetItemCount(&count)) return;
    for (std::uint64_t index = 1; index <= count; ++index) {
        std::string path;
        if (ItemPath(drag.pasteboard, index, &path)) paths->Add(path.c_str());
    }
    LDropSortFiles(paths);
}

void LDropSortFiles(LStringList* paths) {
    if (paths->count == 0) return;
    std::stable_sort(paths->items, paths->items + paths->count,
                     [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
}

LDropFileEnumerator::LDropFileEnumerator(const LDragInfo& drag) {
    // The answer is not kept: if the files are not there yet, Count() is 0 and Current() is an
    // empty string.
    LDropGatherFiles(drag, &paths_);
    if (paths_.count > 0) Utf8SafeCopy(current_, paths_[0], sizeof current_);
}

void LDropFileEnumerator::Next() {
    // The index may pass the end while Current() keeps the last path, so loops must test Index()
    // against Count().
    ++index_;
    if (index_ < paths_.count) Utf8SafeCopy(current_, paths_[index_], sizeof current_);
}
