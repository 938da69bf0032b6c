/*
 * Builds a tool bar from a table of item records and then finds, changes and fires its items by
 * command id. SetItems has to supply the table before CreateItems, which empties the bar and makes
 * its widgets anew; the setters work on that list, so before it exists they change no item. The
 * table and its records are held by pointer and must outlive their use here. A click ends in
 * HandleItemClick, which picks the command from the button's state and sends it to the window. The
 * window is held through its life token and looked up again for each use, since it may go first.
 */
#include "platform/cocoa/desktop/LCocoaToolbarImpl.h"

#include <QAction>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The split and whole sets have no kind in common. The check set cuts across them: kind 17 is a
// split button in a check holder, 18 a whole one, while 10 and 14 are plain buttons in a check
// holder.
bool IsSplitKind(std::uint8_t kind) { return kind == 3 || kind == 8 || kind == 11 || kind == 17; }
bool IsWholeKind(std::uint8_t kind) { return kind == 9 || kind == 16 || kind == 18; }
bool IsCheckItemKind(std::uint8_t kind) { return kind == 10 || kind == 14 || kind == 17 || kind == 18; }

constexpr int kButtonHeight = 42;
constexpr int kLabelHeight = 14;

// Gives a null image when the icon can't be loaded; Tinted passes that through and painting it
// draws nothing.
QImage IconImage(std::int32_t icon) {
    LGuiIcon loaded;
    if (!loaded.LoadNumber(icon) || !loaded.image.image) return QImage();
    return LImageBestRepresentation(*loaded.image.image, 32);
}

// The image with its 32 x 32 area covered by the colour, source-atop.
QImage Tinted(const QImage& image, const QColor& colour) {
    if (image.isNull()) return image;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // Source-atop keeps the alpha of what is already there, so the colour lands on the icon's own
    // pixels and its transparent surroundings stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(0, 0, 32, 32), colour);
    return copy;
}

// Dark needs both the theme and the view's own trait. A missing window, view or trait record
// counts as light.
bool WindowIsDark(LWindow* window) {
    if (!window || !window->view) return false;
    const LViewTraits* traits = LViewTraits::Of(LQtWidget(window->view));
    return IsDarkTheme() && traits && traits->IsDarkThemeEnabled();
}

}  // namespace

// --- LCocoaDropDownButton -------------------------------------------------

LCocoaDropDownButton::LCocoaDropDownButton(const QRect& rect, bool wholeType, bool dark, QWidget* parent)
    : QAbstractButton(parent), wholeType_(wholeType), dark_(dark) {
    setGeometry(rect);
    setMouseTracking(true);
    UpdateColors();
}

void LCocoaDropDownButton::SetDarkMode(bool dark) {
    dark_ = dark;
    UpdateColors();
}

// Must run after each change of dark_, as the paint code reads just the stored colours. In the
// dark set both gradient ends are equal, so a pressed face is flat there.
void LCocoaDropDownButton::UpdateColors() {
    auto white = [](double level, double alpha = 1.0) { return QColor::fromRgbF(level, level, level, alpha); };
    if (dark_) {
        start_ = end_ = white(0.450980);
        border_ = white(0.501961);
        arrow_ = white(0.882353);
    } else {
        start_ = white(0.627451);
        end_ = white(0.823529);
        border_ = white(0.509804);
        arrow_ = white(0.098039);
    }
    // The disabled colours are copies at 55% alpha, so they have to be derived after the branch
    // above has chosen the base ones.
    disabledBorder_ = border_;
    disabledBorder_.setAlphaF(0.55f);
    disabledArrow_ = arrow_;
    disabledArrow_.setAlphaF(0.55f);
    update();
}

// Prepares all three versions at once so that paintEvent merely picks one. The tinted two are made
// from normal_, which has to be loaded first.
void LCocoaDropDownButton::SetIconID(std::int32_t icon) {
    iconId_ = icon;
    normal_ = IconImage(icon);
    highlighted_ = Tinted(normal_, QColor::fromRgbF(0, 0, 0, 0.3));
    disabled_ = Tinted(normal_, QColor::fromRgbF(0.862745, 0.862745, 0.862745, 0.55));
    update();
}

// For a split button 65 wide this is floor(16 / 2) + 36 = 44, so a press at x 44 or beyond is on
// the arrow. paintEvent draws the line at x0 + 36 by the same sum; the two must change together.
double LCocoaDropDownButton::SeparatorX() const { return std::floor((width() - 49) / 2.0) + 36; }

void LCocoaDropDownButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, start_);
    gradient.setColorAt(1, end_);
    const bool enabled = isEnabled();
    QImage image = enabled ? normal_ : disabled_;
    double imageX = 0, arrowX = 0, arrowY = 0;
    if (wholeType_) {
        // At a width of 58, x0 is 4: the pressed face spans x 4 to 54, the icon starts at 7 and
        // the arrow at 42. The face is drawn during a press only, before the icon so that it lies
        // beneath it.
        const double x0 = (w - 50) / 2;
        if (enabled && pressed_) {
            const QRectF face(x0, 0, 50, height() - 3);
            painter.fillRect(face, gradient);
            painter.setPen(QPen(border_, 1));
            painter.drawRect(face);
            image = highlighted_;
        }
        imageX = std::floor(3 + x0);
        arrowX = imageX + 35;
        arrowY = 11;
        painter.drawImage(QRectF(imageX, 3, 32, 32), image);
    } else {
        // At a width of 65, x0 is 8: the icon covers 8 to 40, the separator is at 44 and the arrow
        // runs from 48 to 56.
        const double x0 = std::floor((w - 49) / 2);
        // A press on the arrow part draws a face around the arrow and leaves the icon as it is,
        // without the separator line. A press on the main part darkens the icon instead and keeps
        // the line.
        if (enabled && pressed_ && splitArrowClicked_) {
            const QRectF face(x0 + 38, 4, 12, 30);
            painter.fillRect(face, gradient);
            painter.setPen(QPen(border_, 1));
            painter.drawRect(face);
        } else {
            if (enabled && pressed_) image = highlighted_;
            painter.setPen(QPen(enabled ? border_ : disabledBorder_, 1));
            painter.drawLine(QPointF(x0 + 36, 4), QPointF(x0 + 36, 33));
        }
        painter.drawImage(QRectF(x0, 3, 32, 32), image);
        arrowX = x0 + 40;
        arrowY = 27;
    }
    QPainterPath triangle;
    triangle.moveTo(arrowX, arrowY);
    triangle.lineTo(arrowX + 8, arrowY);
    triangle.lineTo(arrowX + 4, arrowY + 4);
    triangle.closeSubpath();
    painter.fillPath(triangle, enabled ? arrow_ : disabledArrow_);
}

// The part that was hit is settled here and kept after the release, because HandleItemClick reads
// it while clicked() is being delivered. The base class handler isn't called, so pressed_ is this
// class's own record of the press.
void LCocoaDropDownButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    splitArrowClicked_ = !wholeType_ && event->position().x() >= SeparatorX();
    update();
}

// Dragging out of the button lifts it and dragging back presses it again. splitArrowClicked_ is
// left alone: the part where the press began decides, even if the pointer crosses the separator.
void LCocoaDropDownButton::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    pressed_ = rect().contains(event->position().toPoint());
    update();
}

void LCocoaDropDownButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool inside = rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    // A release outside cancels the click. The signal comes last because its handler may lead to
    // the window closing, so no member is touched after it.
    if (inside) emit clicked();
}

// The button is a child of this widget, so Qt paints it over the fill.
void LCocoaToolbarCheckItem::paintEvent(QPaintEvent*) {
    if (!button || !button->isChecked()) return;
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor);
}

// --- LCocoaToolbarItemImpl ------------------------------------------------

LCocoaToolbarItemImpl::LCocoaToolbarItemImpl(QAbstractButton* button, const QString& identifier,
                                             const LToolbarItemRecord* record, LWindow* window, QWidget* parent)
    : QWidget(parent), button_(button), identifier_(identifier), record_(record) {
    // The button's parent is the item itself, except for check kinds, where a background widget of
    // the button's size goes between the two.
    QWidget* holder = this;
    if (record && IsCheckItemKind(record->kind)) {
        auto* check = new LCocoaToolbarCheckItem(this);
        check->button = button;
        check->backgroundColor = WindowIsDark(window) ? QColor::fromRgbF(0.490196, 0.490196, 0.490196)
                                                      : palette().color(QPalette::Highlight);
        holder = check;
    }
    // The button arrives without a parent; from here on Qt deletes it together with its holder.
    button->setParent(holder);
    const int buttonWidth = ButtonWidth();
    button->setGeometry(0, 0, buttonWidth, kButtonHeight);
    if (holder != this) holder->setGeometry(0, 0, buttonWidth, kButtonHeight);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(LSystemQFont(11.0f, false, false));
    if (WindowIsDark(window)) {
        QPalette colours = label_->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        label_->setPalette(colours);
    }
    // The item is 42 + 14 = 56 high, the label taking the lowest 14. The width is provisional:
    // SetItemString sets it again once there is text.
    setFixedSize(buttonWidth, kButtonHeight + kLabelHeight);
    label_->setGeometry(0, kButtonHeight, buttonWidth, kLabelHeight);
}

// An item without a record counts as plain. The constructor sizes the button by this, whatever
// rectangle the button was made with.
int LCocoaToolbarItemImpl::ButtonWidth() const {
    if (!record_) return 48;
    if (IsSplitKind(record_->kind)) return 65;
    if (IsWholeKind(record_->kind)) return 58;
    return 48;
}

// An id of 0 keeps the present icon. A drop-down button paints its own icon and so gets the id,
// while a plain button gets a finished QIcon.
void LCocoaToolbarItemImpl::SetIconID(std::int32_t icon) {
    if (icon == 0) return;
    iconId_ = icon;
    if (auto* dropDown = qobject_cast<LCocoaDropDownButton*>(button_)) {
        dropDown->SetIconID(icon);
        return;
    }
    const QImage image = IconImage(icon);
    button_->setIcon(QIcon(QPixmap::fromImage(image)));
    button_->setIconSize(QSize(32, 32));
}

void LCocoaToolbarItemImpl::SetItemString(const char* text) {
    label_->setText(LDisplayText(text));
    // The text gets 8 extra units but the item is not made narrower than its button: on a plain
    // button, text 70 wide gives 78, and text 20 wide gives 48 rather than 28.
    const int width = std::max(label_->fontMetrics().horizontalAdvance(label_->text()) + 8, ButtonWidth());
    setFixedSize(width, kButtonHeight + kLabelHeight);
    label_->setGeometry(0, kButtonHeight, width, kLabelHeight);
    // The button stays centred over its label.
    QWidget* holder = button_->parentWidget();
    holder->move((width - ButtonWidth()) / 2, 0);
}

// enabled_ holds the wanted state, which IsItemEnabled reports; Validate can bring the button back
// to it later. The item widget itself isn't disabled, just its button.
void LCocoaToolbarItemImpl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    button_->setEnabled(enabled);
    update();
}

void LCocoaToolbarItemImpl::Validate() {
    button_->setEnabled(enabled_);
    if (parentWidget()) parentWidget()->update();
}

// --- LCocoaToolbarImpl ----------------------------------------------------

LCocoaToolbarImpl::LCocoaToolbarImpl(LWindow* window, const char* toolbarId)
    : windowLife_(LLifeOfWindow(window)), identifier_(QString::fromUtf8(toolbarId ? toolbarId : "")) {
    // Made without a parent; CreateItems puts it into the window, whose widgets may then delete
    // it. toolbar_ is a QPointer and turns null in that case, hence the checks for it in the other
    // methods.
    toolbar_ = new QToolBar(identifier_);
    toolbar_->setObjectName(identifier_);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

LCocoaToolbarImpl::~LCocoaToolbarImpl() { DestroyToolbar(); }

LWindow* LCocoaToolbarImpl::KestWindow() const { return LWindowOfLife(windowLife_); }

// A bar named "main" with title "Open" and command 12 gives "main_Open_12". The arg calls apply to
// the literal before the +, so a percent sign in the bar's name isn't taken for a place marker. An
// index out of range or an empty slot gives a null string.
QString LCocoaToolbarImpl::GetItemIdentifier(int index) const {
    if (!table_ || index < 0 || index >= table_->count || !table_->records[index]) return QString();
    const LToolbarItemRecord& record = *table_->records[index];
    if (record.kind == kLToolbarFlexibleSpace) return QStringLiteral("NSToolbarFlexibleSpaceItem");
    if (record.kind == kLToolbarSeparator) return QStringLiteral("NSToolbarSeparatorItem");
    return identifier_ + QStringLiteral("_%1_%2").arg(QString::fromUtf8(record.title ? record.title : ""))
                             .arg(record.command);
}

// The item comes back without a parent; CreateItems hands it to the bar with addWidget.
LCocoaToolbarItemImpl* LCocoaToolbarImpl::CreateItem(int index) {
    if (!table_ || index < 0 || index >= table_->count || !table_->records[index]) return nullptr;
    const LToolbarItemRecord* record = table_->records[index];
    if (record->kind == kLToolbarSeparator || record->kind == kLToolbarFlexibleSpace) return nullptr;
    QAbstractButton* button = nullptr;
    if (IsSplitKind(record->kind) || IsWholeKind(record->kind)) {
        const int width = IsSplitKind(record->kind) ? 65 : 58;
        button = new LCocoaDropDownButton(QRect(0, 0, width, kButtonHeight), IsWholeKind(record->kind),
                                          WindowIsDark(KestWindow()), nullptr);
    } else {
        auto* plain = new QToolButton;
        plain->setAutoRaise(true);
        plain->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button = plain;
    }
    auto* item = new LCocoaToolbarItemImpl(button, GetItemIdentifier(index), record, KestWindow(), nullptr);
    item->SetIconID(record->icon);
    item->SetItemString(record->title);
    item->setToolTip(LDisplayText(record->tooltip));
    // The command is stored twice: on the item for FindItem, and as a property on the button
    // because HandleItemClick receives just the button. RecordFor compares with the same signed
    // cast, so large ids still match.
    item->SetCommand(static_cast<std::int32_t>(record->command));
    button->setProperty("command", static_cast<int>(record->command));
    // With this as the context object, the connection ends when the tool bar object is destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, button] { HandleItemClick(button); });
    // The action is a child of the item and goes with it. It passes the same button to
    // HandleItemClick, so a disabled button blocks the action's command too.
    item->menuForm = new QAction(LDisplayText(record->title), item);
    item->menuForm->setData(static_cast<int>(record->command));
    connect(item->menuForm, &QAction::triggered, this, [this, button] { HandleItemClick(button); });
    return item;
}

void LCocoaToolbarImpl::CreateItems() {
    LWindow* window = KestWindow();
    if (!table_ || !toolbar_ || !LWindowIsAlive(window)) return;
    QWidget* view = LQtWidget(window->view);
    // The bar becomes a direct child of the top-level window, where LToolbarValidateVisibleItems
    // looks for it. Qt does nothing when the parent is unchanged, so a rebuild leaves a shown bar
    // shown.
    toolbar_->setParent(view->window());
    // Without this a second call would add every item again beside the old ones. It also drops the
    // selection, which callers have to set anew.
    ResetItems();
    for (int index = 0; index < table_->count; ++index) {
        const LToolbarItemRecord* record = table_->records[index];
        if (!record) continue;
        if (record->kind == kLToolbarSeparator) {
            toolbar_->addSeparator();
            continue;
        }
        if (record->kind == kLToolbarFlexibleSpace) {
            // An expanding blank widget takes up the spare width and pushes what follows to the
            // far end. It isn't entered in items_, so no command reaches it.
            auto* spacer = new QWidget;
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            toolbar_->addWidget(spacer);
            continue;
        }
        LCocoaToolbarItemImpl* item = CreateItem(index);
        if (!item) continue;
        items_.push_back({item, toolbar_->addWidget(item)});
    }
    // The bar is placed by hand across the top of the window. Its height comes from sizeHint, so
    // this has to follow the adding of the items.
    toolbar_->setGeometry(0, 0, view->window()->width(), toolbar_->sizeHint().height());
    // A hidden bar stays hidden here until ShowToolbar is called.
    if (IsToolbarVisible()) {
        toolbar_->hide();
        toolbar_->show();
    }
}

void LCocoaToolbarImpl::ShowToolbar(bool show) {
    if (!toolbar_) return;
    toolbar_->setVisible(show);
    // The bar shares its parent with other widgets of the window, which could otherwise lie over
    // it.
    if (show) toolbar_->raise();
}

// isHidden tells whether the bar itself was switched off; isVisible would also be false while the
// window isn't on screen.
bool LCocoaToolbarImpl::IsToolbarVisible() const { return toolbar_ && !toolbar_->isHidden(); }

// items_ holds bare pointers to widgets and actions of the bar, so the list has to be emptied
// along with it.
void LCocoaToolbarImpl::ResetItems() {
    if (toolbar_) toolbar_->clear();
    items_.clear();
    selected_ = -1;
}

// If two items share a command the first one wins, whereas ShowItem changes every match.
LCocoaToolbarItemImpl* LCocoaToolbarImpl::FindItem(std::int32_t command) const {
    for (const Created& created : items_) {
        if (created.item->Command() == command) return created.item;
    }
    return nullptr;
}

const LToolbarItemRecord* LCocoaToolbarImpl::RecordFor(std::int32_t command) const {
    for (int index = 0; table_ && index < table_->count; ++index) {
        const LToolbarItemRecord* record = table_->records[index];
        if (record && static_cast<std::int32_t>(record->command) == command) return record;
    }
    return nullptr;
}

void LCocoaToolbarImpl::EnableItem(std::int32_t command, bool enabled) {
    if (LCocoaToolbarItemImpl* item = FindItem(command)) {
        item->SetEnabled(enabled);
        item->Validate();
    }
}

bool LCocoaToolbarImpl::IsItemEnabled(std::int32_t command) const {
    LCocoaToolbarItemImpl* item = FindItem(command);
    return item && item->IsEnabled();
}

// Qt shows or hides a widget in a tool bar through its action, which is why each entry keeps the
// action beside the item.
void LCocoaToolbarImpl::ShowItem(std::int32_t command, bool visible) {
    for (const Created& created : items_) {
        if (created.item->Command() == command) created.action->setVisible(visible);
    }
}

bool LCocoaToolbarImpl::IsItemVisible(std::int32_t command) const {
    for (const Created& created : items_) {
        if (created.item->Command() == command) return created.action->isVisible();
    }
    return false;
}

// The command has to be in the current table as well as among the made items. After SetItems with
// another table, an old item whose command is missing there keeps its label until CreateItems
// runs.
void LCocoaToolbarImpl::SetItemLabel(std::int32_t command, const char* label) {
    if (!RecordFor(command)) return;
    if (LCocoaToolbarItemImpl* item = FindItem(command)) item->SetItemString(label);
}

void LCocoaToolbarImpl::SetItemIcon(std::int32_t command, std::int32_t icon) {
    if (!RecordFor(command)) return;
    if (LCocoaToolbarItemImpl* item = FindItem(command)) item->SetIconID(icon);
}

void LCocoaToolbarImpl::SetItemTooltip(std::int32_t command, const char* tooltip) {
    if (LCocoaToolbarItemImpl* item = FindItem(command)) item->setToolTip(LDisplayText(tooltip));
}

void LCocoaToolbarImpl::SelectItem(std::int32_t command, bool selected) {
    LCocoaToolbarItemImpl* item = FindItem(command);
    if (!item) return;
    // With 5 selected, turning 7 off leaves 5 in place, while turning 5 off gives -1, meaning
    // none. Only the named item's button is changed below.
    selected_ = selected ? command : (selected_ == command ? -1 : selected_);
    // Qt ignores setChecked on a button that isn't checkable, so this goes first.
    item->Button()->setCheckable(true);
    item->Button()->setChecked(selected);
    item->update();
}

// The test against 0 keeps -1, the mark for no selection, from matching a query for command -1.
bool LCocoaToolbarImpl::IsItemSelected(std::int32_t command) const { return selected_ >= 0 && selected_ == command; }

// Plain buttons ignore this. A whole drop-down button stores the value, but HandleItemClick uses
// it for split buttons alone.
void LCocoaToolbarImpl::SetDropDownCommand(std::int32_t command, std::int32_t dropDownCommand) {
    LCocoaToolbarItemImpl* item = FindItem(command);
    if (auto* button = item ? qobject_cast<LCocoaDropDownButton*>(item->Button()) : nullptr) {
        button->SetDropDownCommand(dropDownCommand);
    }
}

QRect LCocoaToolbarImpl::GetDropDownItemBounds(std::int32_t command) const {
    LCocoaToolbarItemImpl* item = FindItem(command);
    LWindow* window = KestWindow();
    if (!item || !window || !window->view) return QRect();
    QWidget* view = LQtWidget(window->view);
    // mapTo needs the window to be an ancestor of the item, which holds once CreateItems has put
    // the bar there.
    const QPoint origin = item->mapTo(view->window(), QPoint(0, 0));
    return QRect(origin.x(), 0, item->width(), toolbar_ ? toolbar_->height() : 0);
}

// The list is emptied before the widgets it points to are deleted. The QPointer is null
// afterwards, so a second call, as from the destructor, does no harm.
void LCocoaToolbarImpl::DestroyToolbar() {
    ResetItems();
    delete toolbar_.data();
}

void LCocoaToolbarImpl::HandleItemClick(QAbstractButton* sender) {
    LWindow* window = KestWindow();
    if (!sender || !sender->isEnabled() || !LWindowIsAlive(window)) return;
    // Both possible commands are read before the focus moves, as the button may be gone after
    // that.
    std::int32_t command = sender->property("command").toInt();
    if (auto* dropDown = qobject_cast<LCocoaDropDownButton*>(sender);
        dropDown && !dropDown->IsWholeType() && dropDown->SplitArrowClicked()) {
        command = dropDown->DropDownCommand();
    }
    QPointer<QWidget> view = LQtWidget(window->view);
    // Taking the focus ends a field's editing, whose handler may close the
    // window: it is looked up again before the command goes.
    view->setFocus();
    window = KestWindow();
    if (view.isNull() || !LWindowIsAlive(window)) return;
    LViewSendCommand(LNativeViewOf(view.data()), command, 0, window);
}

// The cast gives null for separators, spacers and ordinary buttons, so just this module's items
// are touched.
void LToolbarValidateVisibleItems(QWidget* window) {
    if (!window) return;
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden()) continue;
        for (QAction* action : bar->actions()) {
            auto* item = qobject_cast<LCocoaToolbarItemImpl*>(bar->widgetForAction(action));
            if (item && action->isVisible()) item->Validate();
        }
    }
}
