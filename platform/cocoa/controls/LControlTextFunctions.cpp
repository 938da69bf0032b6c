/*
 * Maps calls that name a control by window and id onto the Qt widgets behind them. Setters and
 * getters look the control up on each call, act when the cast succeeds and otherwise return. The
 * creators build on the window's view widget, set the id and show the control; pull-down lists and
 * combo boxes then get the dark theme by id, so the id must be in place first. The last part
 * paints whole windows: it reads and sets the window's darkTheme flag, does backgrounds and title
 * label, then lets the look run down through the controls.
 */
#include "platform/cocoa/controls/LControlTextFunctions.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPalette>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/LTextHistory.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonBoxes.h"
#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"

namespace {

enum class Clip { Cut, Copy, Paste };

// The text editor a clipboard command goes to: the focused input's line
// editor, else the edit view.
void ClipboardCommand(LWindow* window, std::int32_t id, Clip command) {
    // The cast gives null both when there is no focus editor and when it is not a QLineEdit;
    // either way the edit view is tried next.
    if (auto* line = qobject_cast<QLineEdit*>(LQtWidget(LTextInputGetFocusEditor(window, id)))) {
        if (command == Clip::Cut) line->cut();
        else if (command == Clip::Copy) line->copy();
        else line->paste();
        // Without this return an edit view with the same id would carry out the command as well.
        return;
    }
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) {
        if (command == Clip::Cut) edit->cut();
        else if (command == Clip::Copy) edit->copy();
        else edit->paste();
    }
}

}  // namespace

void LControlCut(LWindow* window, std::int32_t id) { ClipboardCommand(window, id, Clip::Cut); }
void LControlCopy(LWindow* window, std::int32_t id) { ClipboardCommand(window, id, Clip::Copy); }
void LControlPaste(LWindow* window, std::int32_t id) { ClipboardCommand(window, id, Clip::Paste); }

// QLineEdit, QTextEdit and QPlainTextEdit are not derived from one another, so each needs its own
// cast. A null focus fails all three and ends in false, and a read-only editor counts as not
// editing.
bool LIsEditingText() {
    QWidget* focus = LQtWidget(LGetFocusView());
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return !plain->isReadOnly();
    return false;
}

// --- Edit views ------------------------------------------------------------------

void LEditViewSelectAll(LWindow* window, std::int32_t id) {
    LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id);
    if (!edit) return;
    // The test is on lines, not on characters, and it comes before selectAll, so an empty view
    // gets the command instead of a selection call.
    if (edit->getNumberOfLinesBasedOnLineBreaks() == 0) {
        // Nothing to select: the window still hears of the selection.
        window->SendCommand(edit->GetCommandId(&kLSelectionChangeCommandKey));
        return;
    }
    edit->selectAll();
}

void LEditViewSetReadOnly(LWindow* window, std::int32_t id, bool readOnly) {
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) edit->setReadonly(readOnly);
}

// The command is filed with the view under the address of a key. The right-click and pop-up
// commands use different keys, so setting one does not replace the other.
void LEditViewSetRightClickCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LNativeView* view = LWindowGetControlView(window, id)) LViewSetCommandId(view, command, &kLRightClickCommandKey);
}

void LTextInputSetPopUpCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LNativeView* view = LWindowGetControlView(window, id)) LViewSetCommandId(view, command, &kLPopUpCommandKey);
}

// --- Image controls and hyperlinks -------------------------------------------------

LNativeView* LImageControlCreate(LWindow* window, std::int32_t id, int resource, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height) {
    // Without a view widget there is nothing to place the control in, so this comes before any use
    // of the window's fields.
    if (!LWindowViewWidget(window)) return nullptr;
    // Taken off before the division, so the bar height counts in the same unit as y. With y 100, a
    // height of 44 and a scale of 2, the control lands at (100 - 44) / 2 = 28.
    if (window->topLevel) y -= LWindowGetToolbarHeight(window->view);
    const double scale = LWindowBackingScale(window);
    // This is the overload without a resource number, not a recursive call. The casts drop the
    // fraction, so 101 pixels at scale 2 become 50.
    LNativeView* view = LImageControlCreate(window, id, static_cast<std::int32_t>(x / scale),
                                            static_cast<std::int32_t>(y / scale),
                                            static_cast<std::int32_t>(width / scale),
                                            static_cast<std::int32_t>(height / scale));
    auto* image = dynamic_cast<LCocoaImageControlImpl*>(LQtWidget(view));
    // A failed cast or a number below 1 skips the image, but the view made above is still
    // returned.
    if (image && resource >= 1) image->SetImageWithResourceID(resource);
    return view;
}

namespace {

// Both hyperlink creators end here with a rectangle already in points; they differ in how they
// work it out. Answers null when the window has no view widget.
LCocoaHyperLinkImpl* MakeHyperLink(LWindow* window, std::int32_t id, const char* text, const char* url,
                                   const QRect& rect) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    auto* link = LCocoaHyperLinkImpl::HyperLinkWithString(text, rect, window, view);
    link->SetTag(id);
    link->SetURL(url);
    // Qt keeps a child hidden when it is added to a parent that is already on screen, until it is
    // shown explicitly.
    link->show();
    return link;
}

}  // namespace

LNativeView* LHyperLinkCreate(LWindow* window, std::int32_t id, const char* text, const char* url, std::int32_t x,
                              std::int32_t y, std::int32_t width, std::int32_t height) {
    const double scale = LWindowBackingScale(window);
    // The casts cut towards zero instead of aligning to pixels: at scale 2 an x of 31 becomes 15.
    // The aligned variant below goes through LBackingAlignedRect instead.
    const QRect rect(static_cast<int>(x / scale), static_cast<int>(y / scale), static_cast<int>(width / scale),
                     static_cast<int>(height / scale));
    return LNativeViewOf(MakeHyperLink(window, id, text, url, rect));
}

LNativeView* LHyperLinkCreateAligned(LWindow* window, std::int32_t id, const char* text, const char* url,
                                     int alignment, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height) {
    LCocoaHyperLinkImpl* link = MakeHyperLink(window, id, text, url, LBackingAlignedRect(x, y, width, height));
    if (!link) return nullptr;
    // A negative answer for an alignment the lookup does not know is raised to 0, which is left.
    link->SetTextAlignment(std::max(0, LTextAlignmentOfFormat(alignment)));
    return LNativeViewOf(link);
}

void LHyperLinkSetURL(LWindow* window, std::int32_t id, const char* url) {
    if (auto* link = LFindControl<LCocoaHyperLinkImpl>(window, id)) link->SetURL(url);
}

void LHyperLinkSetColor(LWindow* window, std::int32_t id, const LRGBColor& color) {
    if (auto* link = LFindControl<LCocoaHyperLinkImpl>(window, id)) {
        // The shift keeps the high byte of a 16-bit component, as QColor takes 0 to 255: 65535
        // becomes 255 and 32768 becomes 128.
        link->SetColor(QColor(color.red >> 8, color.green >> 8, color.blue >> 8));
    }
}

// --- Pull-down lists -----------------------------------------------------------------

namespace {

// Shared by both creators, which differ in the rectangle they pass. The id serves twice, as the
// control's id and as the command sent when the selection changes.
LCocoaPullDownListImpl* MakePullDown(LWindow* window, std::int32_t id, const QRect& rect) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    auto* list = new LCocoaPullDownListImpl(rect, window, view);
    list->SetID(id);
    list->SetSelectionChangeCommand(id);
    list->show();
    // Takes the window and id rather than the pointer, so it has to come after SetID.
    if (LWindowWantsDarkControls(window)) LPullDownListEnableDarkTheme(window, id);
    return list;
}

}  // namespace

LNativeView* LPullDownListCreateForLayout(LWindow* window, std::int32_t id) {
    return LNativeViewOf(MakePullDown(window, id, kLControlLayoutRect));
}

LNativeView* LPullDownListCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height) {
    // The light bezel needs 3 points more than the dark drawing.
    const double extra = LWindowWantsDarkControls(window) ? 0 : 3;
    // A height of 22 is passed on as 25 in a light window and stays 22 in a dark one, before the
    // rectangle is aligned.
    return LNativeViewOf(MakePullDown(window, id, LBackingAlignedRect(x, y, width, height + extra)));
}

int LPullDownListAddItem(LWindow* window, std::int32_t id, const char* text) {
    auto* list = LFindControl<LCocoaPullDownListImpl>(window, id);
    return list ? list->AddItem(text) : -1;
}

void LPullDownListSelectByTitle(LWindow* window, std::int32_t id, const char* text) {
    if (auto* list = LFindControl<LCocoaPullDownListImpl>(window, id)) list->SelectWithTitle(text);
}

void LPullDownListSelect(LWindow* window, std::int32_t id, int index) {
    auto* list = LFindControl<LCocoaPullDownListImpl>(window, id);
    // An empty list is left alone, as there is no item to select. The index is handed on as given.
    if (list && list->GetItemCount() > 0) list->SelectAtIndex(index);
}

int LPullDownListGetSelection(LWindow* window, std::int32_t id) {
    auto* list = LFindControl<LCocoaPullDownListImpl>(window, id);
    return list ? list->GetSelectedItem() : -1;
}

// --- Combo boxes -----------------------------------------------------------------------

namespace {

// Folds two cases into one null: no combo box with the id, and a box without a manager. Callers
// below therefore need a single check before they touch entries or text.
LCocoaComboBoxManager* ComboManager(LWindow* window, std::int32_t id) {
    auto* box = LFindControl<LCocoaComboBoxImpl>(window, id);
    return box ? box->Manager() : nullptr;
}

}  // namespace

LNativeView* LComboBoxCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    // The caller gives no height, so it follows the look: 21 points in a dark window, 24 in a
    // light one.
    const double height = LWindowWantsDarkControls(window) ? 21 : 24;
    auto* box = new LCocoaComboBoxImpl(LBackingAlignedRect(x, y, width, height), window, view);
    box->SetID(id);
    box->show();
    // Put in place before the dark theme is applied, so that step finds the box with both its id
    // and its manager.
    box->SetManager(new LCocoaComboBoxManager(box));
    if (LWindowWantsDarkControls(window)) LComboBoxEnableDarkTheme(window, id);
    return LNativeViewOf(box);
}

int LComboBoxFindItem(LWindow* window, std::int32_t id, const char* text) {
    LCocoaComboBoxManager* manager = ComboManager(window, id);
    if (!manager || !text) return -1;
    for (int index = 0; index < manager->GetItemCount(); ++index) {
        // Cleared on every pass, so an entry that writes nothing compares as empty and not as the
        // entry before it.
        char item[kLShortStringSize] = {};
        manager->GetItemText(item, index, true);
        // The comparison minds case, and among duplicates the lowest index wins.
        if (std::strcmp(item, text) == 0) return index;
    }
    return -1;
}

void LComboBoxDeleteAllItems(LWindow* window, std::int32_t id) {
    if (LCocoaComboBoxManager* manager = ComboManager(window, id)) manager->DeleteAllItems();
}

namespace {

// Selects the first entry with the text and shows it in the box, as choosing
// it from the list would; nothing when there is none.
void SelectEntry(LCocoaComboBoxManager* manager, const char* text) {
    // Checked before anything changes, so a null text or one that is not in the list leaves both
    // the selection and the shown text as they were.
    if (!text || manager->GetItemWithText(text) < 0) return;
    manager->SelectItemWithText(text);
    manager->SetCurrentText(text);
}

}  // namespace

void LComboBoxSelectText(LWindow* window, std::int32_t id, const char* text) {
    if (LCocoaComboBoxManager* manager = ComboManager(window, id)) SelectEntry(manager, text);
}

void LComboBoxLoadHistory(LWindow* window, std::int32_t id, const char* section) {
    LCocoaComboBoxManager* manager = ComboManager(window, id);
    // Tested before the list is cleared: a null section leaves the present entries in the box.
    if (!manager || !section) return;
    // Loading replaces the entries; without this a second load would add them all again.
    manager->DeleteAllItems();
    std::vector<std::string> entries;
    std::string current;
    LTextHistoryLoad(section, &entries, &current);
    for (const std::string& entry : entries) manager->AddItem(entry.c_str());
    // The saved text is shown when it is also one of the entries just added. Otherwise SelectEntry
    // does nothing and the box keeps its text.
    SelectEntry(manager, current.c_str());
}

void LComboBoxSaveHistory(LWindow* window, std::int32_t id, const char* section) {
    LCocoaComboBoxManager* manager = ComboManager(window, id);
    if (!manager || !section) return;
    char text[kLShortStringSize] = {};
    // The buffer starts zeroed, so a box that writes no text hands on an empty string.
    manager->GetCurrentText(text);
    // Just the current text is passed, not the box's entries, so keeping the stored list in order
    // is up to LTextHistorySave.
    LTextHistorySave(section, text);
}

// --- Dark windows ------------------------------------------------------------------------

void LWindowEnableDarkTheme(LWindow* window) {
    if (!window || !window->view) return;
    // A window that is already dark is not done again, unless forceDark asks for it.
    if (window->darkTheme && !window->forceDark) return;
    // Set before the theme is tested, so a window that asks while the theme is light keeps its
    // wish, and LWindowFollowDarkTheme can honour it later.
    window->darkTheme = true;
    if (!IsDarkTheme()) return;
    QWidget* view = LQtWidget(window->view);
    LNativeWindowWidget* top = LNativeWindowWidget::Of(view);
    if (window->topLevel && top) {
        top->SetDarkBackground(true);
    } else if (LWindow* topWindow = LWindowGetTopLevel(window); topWindow && topWindow != window &&
                                                                 !topWindow->darkTheme) {
        // A window embedded in a top-level window that is not dark stays light as well. The flag
        // set above is taken back, and nothing has been painted yet.
        window->darkTheme = false;
        return;
    }
    if (auto* content = dynamic_cast<LCocoaWindowContentView*>(view)) content->SetHasDarkBackground(true);
    if (window->topLevel && top) {
        // The bit is added to the present mask, so the window keeps its other style bits.
        top->SetStyleMask(top->StyleMask() | kLWindowTexturedBackground);
        if (top->StyleMask() & kLWindowTitled) {
            // Deleting first keeps it to one label when a forced window passes through here again.
            LWindowDeleteTitleBarLabel(window);
            LWindowCreateTitleBarLabel(window);
        }
    }
    // Comes last, once the backgrounds are set, because the controls take their look from them.
    LViewEnableDarkThemeRecursive(window->view, true);
}

namespace {

// The background of a window's content view and, for a top-level window, of
// the window, in the look.
void ApplyWindowBackground(LWindow* window, bool dark) {
    QWidget* view = LQtWidget(window->view);
    auto* content = dynamic_cast<LCocoaWindowContentView*>(view);
    // A view of another class is left untouched, including the native window and the title label.
    if (!content) return;
    content->SetHasDarkBackground(dark);
    if (window->topLevel) {
        if (LNativeWindowWidget* top = LNativeWindowWidget::Of(view)) {
            top->SetDarkBackground(dark);
        }
        // The label goes in both directions and comes back just for a dark, titled window. Turning
        // light therefore leaves none, and turning dark twice leaves one.
        LWindowDeleteTitleBarLabel(window);
        LNativeWindowWidget* top = LNativeWindowWidget::Of(view);
        if (dark && top && (top->StyleMask() & kLWindowTitled)) LWindowCreateTitleBarLabel(window);
    } else if (auto* scroll = LCustomCocoaScrollView::EnclosingOf(content)) {
        // An embedded window may be the document of a scroll view, whose scrollers and background
        // have to change with it.
        scroll->EnableDarkTheme(dark);
    }
    content->update();
}

}  // namespace

void LWindowFollowDarkTheme(LWindow* window, const std::vector<LWindow*>& embedded) {
    if (!window || !window->view || !window->topLevel) return;
    const bool dark = window->UsesDarkTheme();
    ApplyWindowBackground(window, dark);
    // An embedded window turns dark when the top-level window is dark and its own flag is set.
    // Under a light top-level window it is painted light, with its flag unchanged.
    for (LWindow* inner : embedded)
        if (inner && inner->view) ApplyWindowBackground(inner, dark && inner->darkTheme);
    // Controls take their look from the backgrounds above.
    LViewEnableDarkThemeRecursive(window->view, dark);
    // OnDarkThemeChanged runs the window's own code, which may end the window. The reference is
    // taken beforehand, and life->window is tested before the window or its embedded windows are
    // used again.
    LWindowLifeRef life = window->Life();
    window->OnDarkThemeChanged();
    for (LWindow* inner : embedded)
        if (life->window && inner) inner->OnDarkThemeChanged();
    // The view is tested as well, since a handler may have taken it away while the window lives
    // on.
    if (life->window && window->view) LQtWidget(window->view)->window()->update();
}
