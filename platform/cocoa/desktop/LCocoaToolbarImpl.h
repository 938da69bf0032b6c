#pragma once
// LCocoaToolbarImpl: a tool bar for a framework window, made from a table of
// item records and addressed by command ids like the menus. Each item is a
// button with a small label beneath; drop-down buttons draw their own face
// with an arrow and may be split into a main part and an arrow part, which
// send different commands. A click sends the item's command to the window.
// Platform code only; main thread.

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <cstdint>
#include <memory>
#include <vector>

class LWindow;
struct LWindowLife;

// Kinds of item records.
inline constexpr std::uint8_t kLToolbarFlexibleSpace = 5;
inline constexpr std::uint8_t kLToolbarSeparator = 6;

struct LToolbarItemRecord {
    std::uint8_t kind = 0;
    std::uint32_t command = 0;
    std::int32_t icon = 0;
    std::int32_t reserved = 0;
    const char* title = nullptr;
    const char* tooltip = nullptr;
};

struct LToolbarItemTable {
    const LToolbarItemRecord* const* records = nullptr;
    int count = 0;
};

// The button of a drop-down item. A split button sends its drop-down
// command when the press fell on the arrow part (at or right of the
// separator), its own command otherwise.
class LCocoaDropDownButton : public QAbstractButton {
    Q_OBJECT
public:
    LCocoaDropDownButton(const QRect& rect, bool wholeType, bool dark, QWidget* parent);

    bool IsWholeType() const { return wholeType_; }
    bool SplitArrowClicked() const { return splitArrowClicked_; }
    bool IsPressed() const { return pressed_; }
    std::int32_t DropDownCommand() const { return dropDownCommand_; }
    void SetDropDownCommand(std::int32_t command) { dropDownCommand_ = command; }
    std::int32_t IconID() const { return iconId_; }
    void SetIconID(std::int32_t icon);
    void SetDarkMode(bool dark);
    void UpdateColors();
    // The x of the separator between the main and the arrow part.
    double SeparatorX() const;
    QColor BorderColor() const { return border_; }
    QColor ArrowColor() const { return arrow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool wholeType_;
    bool splitArrowClicked_ = false;
    bool pressed_ = false;
    bool dark_ = false;
    std::int32_t iconId_ = -1;
    std::int32_t dropDownCommand_ = -1;
    QImage normal_, highlighted_, disabled_;
    QColor start_, end_, border_, arrow_, disabledBorder_, disabledArrow_;
};

// A view that fills its background while its button is on.
class LCocoaToolbarCheckItem : public QWidget {
public:
    explicit LCocoaToolbarCheckItem(QWidget* parent) : QWidget(parent) {}
    QColor backgroundColor;
    QAbstractButton* button = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LCocoaToolbarItemImpl : public QWidget {
    Q_OBJECT
public:
    LCocoaToolbarItemImpl(QAbstractButton* button, const QString& identifier, const LToolbarItemRecord* record,
                          LWindow* window, QWidget* parent);

    QAbstractButton* Button() const { return button_; }
    const LToolbarItemRecord* Record() const { return record_; }
    const QString& Identifier() const { return identifier_; }
    QLabel* Label() const { return label_; }
    std::int32_t Command() const { return command_; }
    void SetCommand(std::int32_t command) { command_ = command; }
    std::int32_t IconID() const { return iconId_; }
    void SetIconID(std::int32_t icon);
    // Sets the label and widens the item to it.
    void SetItemString(const char* text);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    // Copies the enabled state to the button.
    void Validate();
    // The width of the button kind: 65 split, 58 whole, 48 plain.
    int ButtonWidth() const;
    QAction* menuForm = nullptr;

private:
    QAbstractButton* button_;
    QString identifier_;
    const LToolbarItemRecord* record_;
    QLabel* label_;
    std::int32_t command_ = -1;
    std::int32_t iconId_ = -1;
    bool enabled_ = true;
};

class LCocoaToolbarImpl : public QObject {
    Q_OBJECT
public:
    LCocoaToolbarImpl(LWindow* window, const char* toolbarId);
    ~LCocoaToolbarImpl() override;

    void SetItems(const LToolbarItemTable* table) { table_ = table; }
    const LToolbarItemTable* Items() const { return table_; }
    void CreateItems();
    // The item of record i; null for a separator or no record.
    LCocoaToolbarItemImpl* CreateItem(int index);
    QString GetItemIdentifier(int index) const;
    void ShowToolbar(bool show);
    bool IsToolbarVisible() const;
    void ResetItems();
    void EnableItem(std::int32_t command, bool enabled);
    bool IsItemEnabled(std::int32_t command) const;
    void ShowItem(std::int32_t command, bool visible);
    bool IsItemVisible(std::int32_t command) const;
    void SetItemLabel(std::int32_t command, const char* label);
    void SetItemIcon(std::int32_t command, std::int32_t icon);
    void SetItemTooltip(std::int32_t command, const char* tooltip);
    void SelectItem(std::int32_t command, bool selected);
    bool IsItemSelected(std::int32_t command) const;
    void SetDropDownCommand(std::int32_t command, std::int32_t dropDownCommand);
    // The item's rectangle in the window's view, at y 0 and as tall as the
    // bar; empty when there is none.
    QRect GetDropDownItemBounds(std::int32_t command) const;
    void DestroyToolbar();
    // The action of every button.
    void HandleItemClick(QAbstractButton* sender);

    QToolBar* Toolbar() const { return toolbar_; }
    LCocoaToolbarItemImpl* FindItem(std::int32_t command) const;

private:
    const LToolbarItemRecord* RecordFor(std::int32_t command) const;
    // The window while it exists: nothing ties the tool bar to the window
    // object, and its bar lives with the window's widgets, which the toolkit
    // deletes after the window object.
    LWindow* KestWindow() const;

    QPointer<QToolBar> toolbar_;
    std::shared_ptr<LWindowLife> windowLife_;
    QString identifier_;
    const LToolbarItemTable* table_ = nullptr;
    struct Created {
        LCocoaToolbarItemImpl* item;
        QAction* action;
    };
    std::vector<Created> items_;
    std::int32_t selected_ = -1;
};

// The window's tool bars bring the buttons of their shown items to the items'
// enabled states (when the window becomes or stops being the active one).
void LToolbarValidateVisibleItems(QWidget* window);
