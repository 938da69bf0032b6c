/*
 * Keeps one current cursor for the program and shows it through Qt's override stack. The setters
 * go through SetCursor, which clears the hidden state, records the cursor and shows it; hiding
 * puts a blank cursor up without touching the record, so showing again brings the last one back.
 * Numbered image cursors are built on first use and then taken from a map.
 */
#include "platform/cocoa/controls/LCursors.h"

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <string>

#include "foundation/text/LString.h"
#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCursorState.h"

namespace {

// The program keeps at most one entry on Qt's override stack: the cursor it
// set, or the blank cursor while it has hidden the cursor.
bool theHidden = false;
// True while our entry is on the stack. Pushes and pops must stay paired, or the restore would
// take off an entry that is not ours.
bool theOverride = false;

// The cursor the program set last; made on first use, once the application
// exists.
QCursor& Current() {
    // Allocated and not freed, so no cursor is destroyed during static teardown, after the
    // application object may be gone.
    static auto* cursor = new QCursor(Qt::ArrowCursor);
    return *cursor;
}

std::map<int, QCursor>& ImageCursors() {
    static auto* cursors = new std::map<int, QCursor>;
    return *cursors;
}

// The arrow is shown by having no override at all. Other cursors replace our entry if there is one
// and push it if not, so the stack does not grow.
void Show(const QCursor& cursor) {
    if (cursor.shape() == Qt::ArrowCursor) {
        if (theOverride) QApplication::restoreOverrideCursor();
        theOverride = false;
    } else if (theOverride) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        theOverride = true;
    }
}

void SetCursor(const QCursor& cursor) {
    theHidden = false;
    Current() = cursor;
    Show(cursor);
}

}  // namespace

QCursor LCurrentProgramCursor() { return Current(); }

void LCursorSetArrow() { SetCursor(QCursor(Qt::ArrowCursor)); }

void LCursorSetHiddenByProgram(bool hidden) {
    // A repeated call changes nothing, so hide and show calls are not counted.
    if (hidden == theHidden) return;
    theHidden = hidden;
    Show(hidden ? QCursor(Qt::BlankCursor) : Current());
}

bool LCursorIsHiddenByProgram() { return theHidden; }

void LSetIBeamCursor() { SetCursor(QCursor(Qt::IBeamCursor)); }

void LSetPointingHandCursor() { SetCursor(QCursor(Qt::PointingHandCursor)); }

void LSetResizeCursor(LResizeCursor cursor) {
    switch (cursor) {
        case LResizeCursor::kLeft:
        case LResizeCursor::kRight:
        case LResizeCursor::kLeftRight: SetCursor(QCursor(Qt::SizeHorCursor)); break;
        case LResizeCursor::kUp:
        case LResizeCursor::kDown:
        case LResizeCursor::kUpDown: SetCursor(QCursor(Qt::SizeVerCursor)); break;
    }
}

void LSetImageCursor(int number, int hotX, int hotY) {
    auto& cursors = ImageCursors();
    // A cached cursor keeps the hot spot of its first call; hotX and hotY are then ignored.
    if (auto it = cursors.find(number); it != cursors.end()) {
        SetCursor(it->second);
        return;
    }
    LGuiCocoaImage image;
    if (!image.LoadResource(std::to_string(number).c_str()) || LImageAllRepresentations(*image.image).empty()) {
        LCursorSetArrow();
        return;
    }
    int width = 0, height = 0;
    image.GetSize(&width, &height);
    if (hotX < 0 || hotY < 0) {
        bool fromFile = false;
        LShortString folder;
        if (LGetImageResourcesFolder(folder)) {
            std::string path = std::string(folder.c_str()) + "/cur/" + std::to_string(number) + ".cur";
            fromFile = LReadCursorHotSpot(path.c_str(), &hotX, &hotY);
        }
        if (!fromFile) {
            // A width of 32 gives 15; a width of 1 would give -1 and is raised to 0.
            hotX = std::max(width / 2 - 1, 0);
            hotY = std::max(height / 2 - 1, 0);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(LImageAllRepresentations(*image.image).front());
    // A 64-pixel picture for an image 32 wide gets a ratio of 2, so it shows at 32.
    pixmap.setDevicePixelRatio(width > 0 ? double(pixmap.width()) / width : 1.0);
    QCursor cursor(pixmap, hotX, hotY);
    cursors.emplace(number, cursor);
    SetCursor(cursor);
}

void LSetCursorImage350() { LSetImageCursor(350, -1, -1); }
