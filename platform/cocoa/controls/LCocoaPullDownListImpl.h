#pragma once
// LCocoaPullDownListImpl: the framework's drop-down list. Items are addressed
// by an index that counts only real items (not the hidden title row at the
// top, not separators); each carries a 64-bit data value, and the selected
// one shows a check mark. Choosing an item sends the list's selection
// command; opening and closing the menu send the commands under the menu
// keys; losing the focus sends the end-editing command. Platform code only.

#include <QComboBox>
#include <cstdint>
#include <string>

#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/qt/LViewTraits.h"

class LGuiCocoaImage;
class LWindow;

class LCocoaPullDownListImpl : public QComboBox, public LViewTraits {
    Q_OBJECT
public:
    LCocoaPullDownListImpl(const QRect& rect, LWindow* window, QWidget* parent);

    LWindow* KestWindow() const { return window_; }
    void SetID(std::int32_t id) { SetTag(id); }
    std::int32_t SelectionChangeCommand() const { return selectionChangeCommand_; }
    void SetSelectionChangeCommand(std::int32_t id) { selectionChangeCommand_ = id; }

    // Each answers the new item's index, -1 for an empty text.
    int AddItem(const char* text);
    int AddItem(const char* text, std::int64_t data);
    int AddItem(const char* text, const LGuiCocoaImage& image, std::int64_t data);
    int AddItemWithFont(const char* text, const char* fontName);
    int InsertItem(const char* text, int index);
    void AddItemSeparator();
    void InsertItemSeparatorAtIndex(int index);
    void ClearSeparators();
    void DeleteItemAtIndex(int index);
    void DeleteAllItems();

    int FindItem(const char* text) const;
    int FindItemWithData(std::int64_t data) const;
    void SetItemData(std::int64_t data, int index);
    std::int64_t GetItemDataAtIndex(int index) const;
    // The key that chooses the item: a framework key code.
    void SetItemKey(std::uint64_t keyCode, int index);
    // The key text and modifier mask an item was given ("" and 0 when none).
    std::string ItemKeyEquivalent(int index) const;
    std::uint64_t ItemKeyModifierMask(int index) const;
    std::string GetItemTitleAtIndex(int index) const;
    // The selected title cut with "..." to the list's width less 30 points.
    std::string GetTruncatedItemTitle() const;
    void UpdateTitle();
    const QString& Title() const { return title_; }
    void SelectAtIndex(int index);
    void SelectWithTitle(const char* text);
    int GetSelectedItem() const;
    std::string GetSelectedItemTitle() const;
    int GetItemCount() const;
    void EnableItemAtIndex(int index, bool enable);
    void EnableAllItems(bool enable);
    bool IsItemAtIndexEnabled(int index) const;
    // Whether the item shows the check mark: the selected item does.
    bool IsItemChecked(int index) const;
    // Rows of the menu, the title row and separators included.
    int MenuItemCount() const { return count(); }
    bool IsMenuOpen() const { return menuOpen_; }

    std::string GetLWindowText() const override { return GetSelectedItemTitle(); }
    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); }
    void EnableDarkThemeForView(bool on) override;
    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int RowOfIndex(int index) const;
    int TagOfRow(int row) const;
    bool IsSeparatorRow(int row) const;
    void SetRowTag(int row, int tag);
    void SelectRow(int row);
    // Puts the check mark on the row and takes it off every other.
    void MarkRow(int row);
    void HandleSelection();

    LWindow* window_;
    std::int32_t selectionChangeCommand_ = -1;
    QString title_;
    bool menuOpen_ = false;
    int menuOpenSelection_ = -1;
    LDarkListPainter darkPainter_;
};
