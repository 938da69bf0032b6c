#pragma once
// The pasteboards of the desktop: the data of a drag (QMimeData) and the
// system clipboard (QClipboard). Platform code only.
//
// Items: a URI list ("text/uri-list", else the file managers'
// "x-special/gnome-copied-files") gives one item per URL, offering that URL
// under the file-URL type; the first item also offers every other format of
// the data, and UTF-8 text when the data holds text under another name. Data
// without URLs is one item.

#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/framework/LDragDrop.h"
#include "ui/framework/LPasteboard.h"

class QClipboard;
class QDropEvent;
class QMimeData;
class QWidget;

// The data of a drag or of the clipboard, read only.
class LQtMimePasteboard : public LPasteboard {
public:
    explicit LQtMimePasteboard(const QMimeData* data = nullptr) { Load(data); }

    bool GetItemCount(std::uint64_t* count) override;
    bool GetItemFlavors(std::uint64_t index, std::vector<std::string>* types) override;
    bool CopyItemFlavorData(std::uint64_t index, const std::string& type, std::string* data) override;

protected:
    // Reads the data anew (null: no data).
    void Load(const QMimeData* data);

private:
    const QMimeData* data_ = nullptr;
    std::vector<std::string> urls_;
    std::vector<std::string> formats_;  // of the first item
};

// The system clipboard. Puts are gathered per item and offered to other
// programs at once: files as one URI list and as "x-special/gnome-copied-
// files", text as UTF-8 plain text.
class LQtClipboardPasteboard final : public LQtMimePasteboard {
public:
    explicit LQtClipboardPasteboard(QClipboard* clipboard);

    void Synchronize() override;
    bool Clear() override;
    bool PutItemFlavor(std::uint64_t index, const std::string& type, const std::string& data) override;

private:
    void Publish();

    QPointer<QClipboard> clipboard_;
    std::vector<std::vector<std::pair<std::string, std::string>>> items_;  // what this program put
};

// The drag of a drag event for the view that receives it. Every event of one
// drag gets the same drag number; after LQtDragEnded the next drag gets a new
// one.
LDragInfo LQtMakeDragInfo(const QDropEvent* event, QWidget* view, LPasteboard* pasteboard);
void LQtDragEnded();
