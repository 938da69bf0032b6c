/*
 * Presents Qt's mime data, from the clipboard or a drag, as a pasteboard of numbered items with
 * typed flavors. Load builds the URL and format lists that the item queries answer from, while
 * flavor data other than file URLs is fetched from the mime data on request. Writing runs the
 * other way: PutItemFlavor collects flavors in items_, Publish merges them into one mime object
 * for the clipboard, and Synchronize loads the result back. Drags are numbered through one shared
 * record, which LQtDragEnded must close after each drag.
 */
#include "platform/cocoa/desktop/LQtPasteboards.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "foundation/codecs/LFileUrl.h"
#include "platform/qt/LQtViews.h"

namespace {

constexpr char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";

std::string Bytes(const QByteArray& data) {
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// A drag is known by the address of its mime data. The ended flag is needed because a later drag
// may get the same address; it starts true, so the first drag gets number 1.
struct DragNumbers {
    const QMimeData* data = nullptr;
    std::uint64_t number = 0;
    bool ended = true;
} theDrags;

}  // namespace

// Keeps the pointer, not a copy, so the mime data must stay alive while flavors are read from it.
// Null leaves an empty pasteboard.
void LQtMimePasteboard::Load(const QMimeData* data) {
    data_ = data;
    urls_.clear();
    formats_.clear();
    if (!data) return;
    if (data->hasFormat(kLFileUrlType)) {
        urls_ = LUriListParse(Bytes(data->data(kLFileUrlType)));
    } else if (data->hasFormat(kGnomeCopiedFiles)) {
        // "copy" or "cut", then the URLs.
        urls_ = LUriListParse(Bytes(data->data(kGnomeCopiedFiles)));
        if (!urls_.empty()) urls_.erase(urls_.begin());
    }
    bool hasUtf8 = false;
    for (const QString& format : data->formats()) {
        formats_.push_back(format.toStdString());
        hasUtf8 = hasUtf8 || LPasteboardTypeConformsTo(formats_.back(), kLUtf8TextType);
    }
    // URLs found only in the file manager's format are offered under the file URL type too.
    // CopyItemFlavorData serves that type from urls_, so it needs no such format in the mime data.
    if (!urls_.empty() && !data->hasFormat(kLFileUrlType)) formats_.insert(formats_.begin(), kLFileUrlType);
    if (!hasUtf8 && data->hasText()) formats_.push_back(kLUtf8TextType);
}

// Each URL is an item: three URLs give 3. Without URLs, all formats together are one item, and no
// formats give 0.
bool LQtMimePasteboard::GetItemCount(std::uint64_t* count) {
    *count = !urls_.empty() ? urls_.size() : formats_.empty() ? 0 : 1;
    return true;
}

bool LQtMimePasteboard::GetItemFlavors(std::uint64_t index, std::vector<std::string>* types) {
    std::uint64_t count = 0;
    GetItemCount(&count);
    if (index < 1 || index > count) return false;
    // Indexes start at 1. The first item carries every format of the mime data; the others have
    // nothing but their URL.
    if (index == 1) {
        *types = formats_;
    } else {
        *types = {kLFileUrlType};
    }
    return true;
}

bool LQtMimePasteboard::CopyItemFlavorData(std::uint64_t index, const std::string& type, std::string* data) {
    std::vector<std::string> types;
    if (!data_ || !GetItemFlavors(index, &types)) return false;
    // Answers the one URL of this item, not the whole list. The range check matters for item 1,
    // which can exist without URLs.
    if (LPasteboardTypeConformsTo(type, kLFileUrlType)) {
        if (index > urls_.size()) return false;
        *data = urls_[index - 1];
        return true;
    }
    if (index != 1) return false;
    const QString format = QString::fromStdString(type);
    if (data_->hasFormat(format)) {
        *data = Bytes(data_->data(format));
        return true;
    }
    if (LPasteboardTypeConformsTo(type, kLUtf8TextType) && data_->hasText()) {
        *data = data_->text().toStdString();
        return true;
    }
    return false;
}

// Read when first asked for (every reader synchronizes first): reading the
// clipboard asks its owner for its formats and loads the picture readers,
// work a start has no use for before its first window is shown.
LQtClipboardPasteboard::LQtClipboardPasteboard(QClipboard* clipboard) : clipboard_(clipboard) {}

void LQtClipboardPasteboard::Synchronize() { Load(clipboard_ ? clipboard_->mimeData() : nullptr); }

bool LQtClipboardPasteboard::Clear() {
    if (!clipboard_) return false;
    // Without this the next PutItemFlavor would publish the old items again.
    items_.clear();
    clipboard_->clear();
    Synchronize();
    return true;
}

bool LQtClipboardPasteboard::PutItemFlavor(std::uint64_t index, const std::string& type, const std::string& data) {
    if (!clipboard_ || index < 1) return false;
    // Gaps are filled with empty items: index 3 on an empty list also makes items 1 and 2, which
    // add nothing in Publish.
    if (items_.size() < index) items_.resize(index);
    auto& flavors = items_[index - 1];
    bool replaced = false;
    for (auto& flavor : flavors) {
        if (flavor.first == type) {
            flavor.second = data;
            replaced = true;
        }
    }
    if (!replaced) flavors.emplace_back(type, data);
    Publish();
    return true;
}

// Rebuilds the whole clipboard content after each added flavor. Mime data has no separate items,
// so URLs are gathered from all of them, while for text and for each other type the first one
// found wins.
void LQtClipboardPasteboard::Publish() {
    auto* mime = new QMimeData;
    std::vector<std::string> urls;
    for (const auto& item : items_) {
        for (const auto& [type, data] : item) {
            if (LPasteboardTypeConformsTo(type, kLFileUrlType)) {
                urls.push_back(data);
            } else if (LPasteboardTypeConformsTo(type, kLClassicTextType)) {
                if (!mime->hasText())
                    mime->setText(QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size())));
            } else if (!mime->hasFormat(QString::fromStdString(type))) {
                mime->setData(QString::fromStdString(type),
                              QByteArray(data.data(), static_cast<qsizetype>(data.size())));
            }
        }
    }
    if (!urls.empty()) {
        mime->setData(kLFileUrlType, QByteArray::fromStdString(LUriListCompose(urls)));
        // Two URLs a and b give three lines: "copy", a, b. Load drops the first line again when it
        // reads this format.
        std::string copied = "copy";
        for (const std::string& url : urls) copied += "\n" + url;
        mime->setData(kGnomeCopiedFiles, QByteArray::fromStdString(copied));
    }
    // The clipboard takes ownership of the new object and drops the one before, so data_ has to be
    // loaded anew at once.
    clipboard_->setMimeData(mime);
    Synchronize();
}

LDragInfo LQtMakeDragInfo(const QDropEvent* event, QWidget* view, LPasteboard* pasteboard) {
    // Calls for the same running drag keep their number; new mime data or an ended drag raises it
    // by one.
    if (theDrags.ended || theDrags.data != event->mimeData()) {
        theDrags.data = event->mimeData();
        ++theDrags.number;
        theDrags.ended = false;
    }
    LDragInfo drag;
    drag.pasteboard = pasteboard;
    drag.drag = theDrags.number;
    drag.view = LNativeViewOf(view);
    drag.x = event->position().x();
    drag.y = event->position().y();
    // Qt gives a source object only for drags begun in this application.
    drag.fromThisApplication = event->source() != nullptr;
    return drag;
}

void LQtDragEnded() { theDrags.ended = true; }
