#pragma once
// LCocoaComboBoxImpl: the framework's editable combo box, and its manager,
// which keeps the entries (unique texts, each with a 64-bit data value, and
// separator entries) and fills the box's list from them. Platform code only.
//
// Two ways of counting entries: a position counts every entry of the list,
// separators included; an item index counts only entries that are not
// separators. Adding, inserting, finding by text and the list's own rows use
// positions; deleting, selecting, reading the selection and the data use
// item indexes.
//
// Commands: the dropdown command when the list opens, the selection command
// when an entry is chosen, the focus, end-editing and text-changed commands
// of the window's keys. A typed text joins the list when editing ends.

#include <QComboBox>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/qt/LViewTraits.h"
#include "graphics/qt/LDisplayText.h"

class LCocoaComboBoxImpl;
class LWindow;
struct LWindowLife;

// The separator entry: 30 hyphens.
inline constexpr const char* kLComboBoxSeparator = "------------------------------";

struct LCocoaComboBoxItemModel {
    std::string text;
    std::uint64_t data = 0;
    // Extended entries only.
    LGuiCocoaImage image;
    LGuiCocoaImage imageSelected;
};

class LCocoaComboBoxManager : public QObject {
    Q_OBJECT
public:
    explicit LCocoaComboBoxManager(LCocoaComboBoxImpl* box);

    // Positions; an existing text answers its position.
    int AddItem(const char* text);
    int AddItem(const char* text, std::uint64_t data);
    // Images are positions in the image list; an image on a box that is not
    // extended answers -1.
    int AddItem(const char* text, std::uint64_t data, int image, int selectedImage);
    int InsertItem(const char* text, int position);
    int InsertItem(const char* text, int position, std::uint64_t data, int image, int selectedImage);
    void ReloadAndSelectItem(int position);
    void AddSeparator();
    // Item indexes.
    void DeleteItemAtIndex(int index);
    void DeleteAllItems();
    void SelectItemWithText(const char* text);
    void SelectItemAtIndex(int index);
    int GetSelectedItem() const;
    void GetCurrentText(char* buffer) const;
    void SetCurrentText(const char* text);
    // By item index when skipSeparators is set, else by position.
    void GetItemText(char* buffer, int index, bool skipSeparators) const;
    void SetItemData(std::uint64_t data, int index);
    std::uint64_t GetItemDataAtIndex(int index) const;
    int GetItemWithText(const char* text) const;
    int GetItemCount() const { return static_cast<int>(items_.size() - separators_); }
    // All entries, separators included, and the text of a position ("" when
    // out of range).
    int NumberOfItems() const { return static_cast<int>(items_.size()); }
    std::string ObjectValueForItemAtIndex(int position) const;
    // The entry at a position (null when out of range).
    const LCocoaComboBoxItemModel* ItemAt(int position) const;

    bool IsPopupMenuOpen() const { return popupOpen_; }
    std::int32_t DropdownCommand() const { return dropdownCommand_; }
    void SetDropdownCommand(std::int32_t id) { dropdownCommand_ = id; }
    std::int32_t SelectionChangeCommand() const { return selectionChangeCommand_; }
    void SetSelectionChangeCommand(std::int32_t id) { selectionChangeCommand_ = id; }
    void SetImageList(const std::vector<LGuiCocoaImage>* images) { images_ = images; }
    void SetImageForItem(int position, int image, int selectedImage);
    // The box's window while it exists.
    LWindow* KestWindow() const;

    // The box's events.
    void WillPopUp();
    void WillDismiss();
    void SelectionDidChange();
    void DidFailToValidate(const QString& error);
    void HandleEndEditing();
    // The list chose the row (a position).
    void ListChoseRow(int position);

    // Position of an item index, item index of a position (-1 when none).
    int PositionOfIndex(int index) const;
    int IndexOfPosition(int position) const;

private:
    bool IsSeparator(std::size_t position) const { return items_[position].text == kLComboBoxSeparator; }
    int Append(LCocoaComboBoxItemModel item);
    void Reload();
    LGuiCocoaImage ImageAt(int position) const;

    LCocoaComboBoxImpl* box_;
    std::vector<LCocoaComboBoxItemModel> items_;
    const std::vector<LGuiCocoaImage>* images_ = nullptr;
    std::size_t separators_ = 0;
    bool popupOpen_ = false;
    std::int32_t dropdownCommand_ = -1;
    std::int32_t selectionChangeCommand_ = 0;
};

class LCocoaComboBoxImpl : public QComboBox, public LViewTraits {
    Q_OBJECT
public:
    LCocoaComboBoxImpl(const QRect& rect, LWindow* window, QWidget* parent);

    // The window while it exists: the box can outlive the window object and
    // still be typed in.
    LWindow* KestWindow() const;
    void SetID(std::int32_t id) { SetTag(id); }
    // Digits only: a rejected keystroke shows "You can only type a number
    // here." at the box.
    void SetIsNumeric(bool numeric);
    bool IsNumeric() const { return numeric_; }
    void PasteTextOverSelection(const char* text);
    // Selects the characters first..last (inclusive).
    void SelectTextFromIndex(int first, int last);
    LCocoaComboBoxManager* Manager() const { return manager_; }
    void SetManager(LCocoaComboBoxManager* manager);
    bool IsExtended() const { return extended_; }
    void SetIsExtended(bool extended) { extended_ = extended; }
    void SetPrompt(const char* utf8);
    QString Prompt() const { return prompt_; }
    // The list's selected row (a position), -1 when none.
    int IndexOfSelectedItem() const { return currentIndex(); }
    void SelectRow(int position);
    QString StringValue() const { return currentText(); }
    void SetStringValue(const QString& text);
    // Refills the list from the manager.
    void ReloadData();

    std::string GetLWindowText() const override { return currentText().toStdString(); }
    void SetLWindowText(const char* text) override { SetStringValue(LDisplayText(text)); }
    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); }
    void EnableDarkThemeForView(bool on) override;
    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;

    void showPopup() override;
    void hidePopup() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void TextDidChange();
    void TextDidEndEditing();

    std::shared_ptr<LWindowLife> windowLife_;
    QPointer<LCocoaComboBoxManager> manager_;
    QString prompt_;
    bool numeric_ = false;
    bool extended_ = false;
    bool reloading_ = false;
    LDarkListPainter darkPainter_;
};
