// The controls of the framework's dialogs: plain Qt widgets with the
// framework view traits.
#include "platform/cocoa/controls/LDialogControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>
#include <string>

#include "foundation/files/LOpenURL.h"
#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LWindow.h"

namespace {

// The placeholder rectangle of controls made for the layout, in points.
const QRect kPlaceholder(0, -300, 500, 30);

// Null text counts as empty, so callers can pass optional strings straight through.
QString Utf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Sends the control's id to the window its commands go to.
void SendAction(QWidget* control) {
    // The command id is the tag kept in the traits, so a widget without traits has nothing to
    // send.
    LViewTraits* traits = LViewTraits::Of(control);
    if (!traits) return;
    LNativeView* sender = LNativeViewOf(control);
    // The window comes from the view the command route names, which need not be the control's
    // direct parent.
    LWindow* window = LGetWindowForView(LViewFindCommandRoute(sender));
    LViewSendCommand(sender, static_cast<std::int32_t>(traits->Tag()), 0, window);
}

// A one-line text cut at the tail, or wrapping text.
class StaticText : public QLabel, public LViewTraits {
public:
    // Wrapping text starts at the top of its frame, one-line text is centred vertically. The plain
    // format keeps Qt from reading text that looks like markup as rich text.
    StaticText(QWidget* parent, bool wraps) : QLabel(parent), LViewTraits(this), wraps_(wraps) {
        setWordWrap(wraps);
        setAlignment(Qt::AlignLeft | (wraps ? Qt::AlignTop : Qt::AlignVCenter));
        setTextFormat(Qt::PlainText);
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }

protected:
    // Wrapping text is left to QLabel. One-line text is drawn here because QLabel would clip a
    // long line without marking the cut.
    void paintEvent(QPaintEvent* event) override {
        if (wraps_) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // The active colours are used even when the window is in the background; a disabled label
        // takes the disabled ones.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // The design's "..." rather than a single ellipsis character.
        QString shown = text();
        const QFontMetrics metrics(font());
        if (metrics.horizontalAdvance(shown) > width()) {
            // With a width of 100 and dots 12 wide, 88 remain: characters drop off the end until
            // the rest measures 88 or less. In a frame narrower than the dots the room is
            // negative, the text empties and just the dots are drawn.
            const int room = width() - metrics.horizontalAdvance(QStringLiteral("..."));
            while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > room) shown.chop(1);
            shown += QStringLiteral("...");
        }
        painter.drawText(rect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
    }

private:
    bool wraps_;
};

// In the secret kind the echo mode changes the display alone: GetLWindowText still returns the
// characters typed, so callers must treat the result as a secret.
class TextField : public QLineEdit, public LViewTraits {
public:
    TextField(QWidget* parent, bool secret) : QLineEdit(parent), LViewTraits(this) {
        if (secret) setEchoMode(QLineEdit::Password);
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }
};

class PushButton : public QPushButton, public LViewTraits {
public:
    PushButton(QWidget* parent, bool help) : QPushButton(parent), LViewTraits(this) {
        // Keeps Qt from making a button the default of a dialog merely because it has the focus;
        // LControlMakeDefaultButton makes that choice.
        setAutoDefault(false);
        if (help) setText(QStringLiteral("?"));
        // The signal comes from a user's click or from click(), which the default button's
        // shortcuts call. Naming the button as context ends the connection with it.
        connect(this, &QPushButton::clicked, this, [this] { SendAction(this); });
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }
};

// The command follows clicked, not toggled, so setting the state through LControlSetChecked sends
// nothing.
class CheckButton : public QCheckBox, public LViewTraits {
public:
    explicit CheckButton(QWidget* parent) : QCheckBox(parent), LViewTraits(this) {
        connect(this, &QCheckBox::clicked, this, [this] { SendAction(this); });
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }
};

// Qt makes radio buttons with the same parent exclude one another, so separate groups need
// separate parent views.
class RadioButton : public QRadioButton, public LViewTraits {
public:
    explicit RadioButton(QWidget* parent) : QRadioButton(parent), LViewTraits(this) {
        connect(this, &QRadioButton::clicked, this, [this] { SendAction(this); });
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }
};

// The activated signal reports a user's choice, even of the item already selected. Selecting
// through LControlSelectListItem does not raise it, so no command goes out. The text is the
// current item's, empty when nothing is selected.
class PullDownList : public QComboBox, public LViewTraits {
public:
    explicit PullDownList(QWidget* parent) : QComboBox(parent), LViewTraits(this) {
        connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { SendAction(this); });
    }
    std::string GetLWindowText() const override { return currentText().toStdString(); }
};

// Progress is kept in whole percent. A maximum of 0 instead of 100 marks the bar as indeterminate,
// and the progress functions below test for exactly that.
class ProgressBar : public QProgressBar, public LViewTraits {
public:
    explicit ProgressBar(QWidget* parent) : QProgressBar(parent), LViewTraits(this) {
        setRange(0, 100);
        setValue(0);
        setTextVisible(false);
    }
};

class ImageControl : public QLabel, public LViewTraits {
public:
    explicit ImageControl(QWidget* parent) : QLabel(parent), LViewTraits(this) {
        setAlignment(Qt::AlignCenter);
        // The picture is stretched to the label's frame without keeping its proportions, so the
        // frame should have the picture's shape.
        setScaledContents(true);
    }
};

class Separator : public QFrame, public LViewTraits {
public:
    explicit Separator(QWidget* parent) : QFrame(parent), LViewTraits(this) {
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Sunken);
    }
};

// The second line of the link is its description, which LControlCreateIn sets from the detail
// text.
class CommandLink : public QCommandLinkButton, public LViewTraits {
public:
    explicit CommandLink(QWidget* parent) : QCommandLinkButton(parent), LViewTraits(this) {
        setAutoDefault(false);
        connect(this, &QCommandLinkButton::clicked, this, [this] { SendAction(this); });
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }
};

// A label that acts on a left click: it opens its address, if it has one, and then sends its
// command like a button.
class Hyperlink : public QLabel, public LViewTraits {
public:
    Hyperlink(QWidget* parent, const char* url) : QLabel(parent), LViewTraits(this), url_(url ? url : "") {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QPalette colours = palette();
        // Plain label text is drawn in the WindowText colour, so the link colour is put in that
        // role.
        colours.setColor(QPalette::WindowText, palette().color(QPalette::Link));
        setPalette(colours);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
    }
    void SetLWindowText(const char* text) override { setText(Utf8(text)); }
    std::string GetLWindowText() const override { return text().toStdString(); }
    const std::string& Url() const { return url_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must fall inside the label, so dragging off it before letting go cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Opening the address may run other code that removes the label; the guarded pointer
            // then skips the command instead of using a deleted object.
            QPointer<Hyperlink> self(this);
            if (!url_.empty()) OpenURL(url_.c_str());
            if (self) SendAction(this);
        }
    }

private:
    std::string url_;
};

// Read-only for the user; SetLWindowText still replaces the whole content.
class TextView : public QPlainTextEdit, public LViewTraits {
public:
    explicit TextView(QWidget* parent) : QPlainTextEdit(parent), LViewTraits(this) { setReadOnly(true); }
    void SetLWindowText(const char* text) override { setPlainText(Utf8(text)); }
    std::string GetLWindowText() const override { return toPlainText().toStdString(); }
};

class GroupBox : public QGroupBox, public LViewTraits {
public:
    explicit GroupBox(QWidget* parent) : QGroupBox(parent), LViewTraits(this) {}
    void SetLWindowText(const char* text) override { setTitle(Utf8(text)); }
    std::string GetLWindowText() const override { return title().toStdString(); }
};

// Declared early because the tab bar points to its tab view; the bar's mouse and key handlers
// follow after TabView is complete, since they call Select.
class TabView;

// Tabs asked before they change: clicks and keys go through the tab view.
class VetoingTabBar : public QTabBar {
public:
    VetoingTabBar(QWidget* parent, TabView* owner) : QTabBar(parent), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Scrolling would make QTabBar change tabs without asking the delegate; ignoring the event
    // passes it on to the parent.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    TabView* owner_;
};

// A tab bar above a stack of pages, where tab i belongs to page i, so both are added to and
// removed from together. The selection is current_, -1 until the first Select; bar and stack are
// made to follow it.
class TabView : public QWidget, public LViewTraits {
public:
    explicit TabView(QWidget* parent) : QWidget(parent), LViewTraits(this) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar_ = new VetoingTabBar(this, this);
        bar_->setDrawBase(true);
        stack_ = new QStackedWidget(this);
        stack_->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(bar_);
        layout->addWidget(stack_, 1);
    }
    // Holds the pages' controls one level down for the control search.
    bool HoldsNestedControls() const override { return false; }

    // Qt shows the first tab added by itself, but current_ stays -1. The first Select(0) therefore
    // still asks the delegate and sends the command.
    void AddTab(const QString& label, QWidget* page) {
        // A tab without a page gets an empty one, keeping tab and page numbers equal. The stack
        // becomes the parent of whichever widget is added.
        QWidget* holder = page ? page : new QWidget;
        // The bar's own change signal stays silent while tabs are added, since no selection was
        // made through Select.
        const QSignalBlocker blocker(bar_);
        bar_->addTab(label);
        stack_->addWidget(holder);
        if (current_ >= 0) stack_->setCurrentIndex(current_);
    }
    // Removing a tab may move the selection, but the delegate is not asked or told and no command
    // is sent.
    void RemoveTab(int index) {
        if (index < 0 || index >= bar_->count()) return;
        const QSignalBlocker blocker(bar_);
        // Fetched before anything is removed, while the index still names the same tab in bar and
        // stack. Taking a widget out of the stack does not delete it.
        QWidget* page = stack_->widget(index);
        bar_->removeTab(index);
        stack_->removeWidget(page);
        if (page) {
            // The page view stays the window's: back into the tab view, hidden.
            page->setParent(this);
            page->hide();
        }
        if (bar_->count() == 0) {
            current_ = -1;
        } else {
            // With four tabs and tab 2 current, removing tab 0 makes current_ 1, the same page as
            // before. Removing tab 2 itself keeps current_ at 2, now the page that followed.
            // Removing tab 3 while it is current steps back to 2.
            if (current_ >= bar_->count() || index < current_) current_ = std::max(0, current_ - 1);
            bar_->setCurrentIndex(current_);
            stack_->setCurrentIndex(current_);
        }
    }
    int Count() const { return bar_->count(); }
    int Current() const { return current_; }
    QWidget* Page(int index) const { return stack_->widget(index); }
    QTabBar* Bar() const { return bar_; }
    // The page frame goes with the tabs, so the pages then look like plain content.
    void SetTabsHidden(bool hidden) {
        bar_->setVisible(!hidden);
        stack_->setFrameShape(hidden ? QFrame::NoFrame : QFrame::StyledPanel);
    }
    // The delegate is not owned and is used until replaced, so its owner sets null here before
    // deleting it.
    void SetDelegate(LTabViewDelegate* delegate) { delegate_ = delegate; }

    // The one path for a selection by mouse, key or code. The order is: ask the delegate, announce
    // the change, switch bar and stack, report it, send the command. A refusal leaves everything
    // as it was.
    bool Select(int index) {
        // Choosing the current tab again succeeds without asking the delegate or sending a
        // command; an index out of range fails.
        if (index < 0 || index >= bar_->count() || index == current_) return index == current_ && index >= 0;
        // The delegate's code may close the dialog and delete this view, so the pointer is checked
        // after its calls before members are used again.
        QPointer<TabView> self(this);
        if (delegate_ && !delegate_->ShouldSelectTab(index)) return false;
        if (!self) return false;
        // Read after the delegate's answer, so a selection made inside that call is taken into
        // account. It is -1 when nothing was selected before.
        const int previous = current_;
        if (delegate_) delegate_->WillSelectTab(previous, index);
        if (!self) return false;
        {
            const QSignalBlocker blocker(bar_);
            bar_->setCurrentIndex(index);
        }
        stack_->setCurrentIndex(index);
        // Set before the delegate hears of the change, so LControlGetSelectedTab already gives the
        // new tab there.
        current_ = index;
        if (delegate_) delegate_->DidSelectTab(index);
        if (self) SendAction(this);
        // Touches no member, so it holds even when the delegate or the command has deleted the
        // view.
        return true;
    }

private:
    VetoingTabBar* bar_;
    QStackedWidget* stack_;
    LTabViewDelegate* delegate_ = nullptr;
    int current_ = -1;
};

// QTabBar's own handler is not called, as it would switch the tab before the delegate could
// refuse. A click beside the tabs finds index -1 and does nothing.
void VetoingTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) owner_->Select(index);
}

void VetoingTabBar::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    if (event->key() == Qt::Key_Left) step = -1;
    if (event->key() == Qt::Key_Right) step = 1;
    if (step == 0) {
        event->ignore();
        return;
    }
    // Stepping past either end does not wrap: with three tabs and the last current, Right asks for
    // index 3, which Select rejects. Other keys were passed on to the parent above.
    owner_->Select(currentIndex() + step);
}

QWidget* Control(LWindow* window, std::int32_t id) {
    return window ? LQtWidget(LFindControlView(window->view, id)) : nullptr;
}

// Null both for an unknown id and for a control of another class, so the functions below handle
// the two cases alike.
template <class T>
T* ControlAs(LWindow* window, std::int32_t id) {
    return dynamic_cast<T*>(Control(window, id));
}

double ScaleOf(LWindow* window) { return LViewGetBackingScale(window ? window->view : nullptr); }

// Rounds up so that measured text is not cut: 20.1 points at scale 2 give 40.2, so 41 pixels. The
// small subtraction absorbs floating-point noise: 30.0000000001 stays 30 instead of becoming 31.
std::int32_t UpToPixels(double points, double scale) { return static_cast<std::int32_t>(std::ceil(points * scale - 1e-9)); }

// The size equals a factor of 1 in LViewSetControlFont, so text measured without a control matches
// one in the unscaled font.
QFont LabelFont() {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    return font;
}

}  // namespace

void LWindow::SetControlText(std::int32_t id, const char* text) {
    if (LViewTraits* traits = LViewTraits::Of(Control(this, id))) traits->SetLWindowText(text ? text : "");
}

// The buffer must hold 260 bytes. It is emptied first, so an unknown control leaves an empty
// string rather than old content.
void LWindow::GetControlText(std::int32_t id, char* buffer260) {
    if (!buffer260) return;
    buffer260[0] = 0;
    if (LViewTraits* traits = LViewTraits::Of(Control(this, id))) traits->GetLWindowText(buffer260, 260);
}

// Also serves check boxes and radio buttons, measuring the text without their marks. The sum is
// cut to whole points before scaling: 50.6 wide gives 54.6, then 54, and 108 pixels at scale 2.
std::int32_t LWindow::GetButtonWidth(std::int32_t id) {
    auto* button = ControlAs<QAbstractButton>(this, id);
    if (!button) return 0;
    const double width = QFontMetricsF(button->font()).horizontalAdvance(button->text());
    return static_cast<std::int32_t>(static_cast<std::int32_t>(width + 4) * ScaleOf(this));
}

// Makes the control as a child of the parent view, which owns it from then on. The detail is the
// description of a command link or the address of a hyperlink; other kinds ignore it. Null comes
// back when there is no parent.
LNativeView* LControlCreateIn(LNativeView* parentView, LControlKind kind, std::int32_t id, const char* text,
                              const char* detail) {
    QWidget* parent = LQtWidget(parentView);
    if (!parent) return nullptr;
    QWidget* control = nullptr;
    switch (kind) {
        case LControlKind::StaticText:
        case LControlKind::WrappingText:
            control = new StaticText(parent, kind == LControlKind::WrappingText);
            break;
        case LControlKind::TextField:
        case LControlKind::SecureTextField:
            control = new TextField(parent, kind == LControlKind::SecureTextField);
            break;
        case LControlKind::PushButton:
        case LControlKind::HelpButton:
            control = new PushButton(parent, kind == LControlKind::HelpButton);
            break;
        case LControlKind::CheckBox:
            control = new CheckButton(parent);
            break;
        case LControlKind::RadioButton:
            control = new RadioButton(parent);
            break;
        case LControlKind::PullDownList:
            control = new PullDownList(parent);
            break;
        case LControlKind::ProgressBar:
            control = new ProgressBar(parent);
            break;
        case LControlKind::Image:
            control = new ImageControl(parent);
            break;
        case LControlKind::Separator:
            control = new Separator(parent);
            break;
        case LControlKind::CommandLink: {
            auto* link = new CommandLink(parent);
            link->setDescription(Utf8(detail));
            control = link;
            break;
        }
        case LControlKind::TabView:
            control = new TabView(parent);
            break;
        case LControlKind::Hyperlink:
            control = new Hyperlink(parent, detail);
            break;
        case LControlKind::TextView:
            control = new TextView(parent);
            break;
        case LControlKind::GroupBox:
            control = new GroupBox(parent);
            break;
    }
    // Used without a check: each kind above creates a class with the traits. A new kind needs its
    // own case and a class that derives from LViewTraits.
    LViewTraits* traits = LViewTraits::Of(control);
    traits->SetTag(id);
    // A help button keeps the question mark from its constructor, whatever text is passed.
    if (kind != LControlKind::HelpButton && text) traits->SetLWindowText(text);
    control->setGeometry(kPlaceholder);
    // Placed behind its siblings, so the box does not cover controls made before it or take their
    // clicks.
    if (kind == LControlKind::GroupBox) control->lower();
    // Qt keeps a child hidden when it is added to a parent already on screen, so it must be shown
    // explicitly.
    control->show();
    return LNativeViewOf(control);
}

LNativeView* LControlCreate(LWindow* window, LControlKind kind, std::int32_t id, const char* text, const char* detail) {
    return window ? LControlCreateIn(window->view, kind, id, text, detail) : nullptr;
}

// The control leaves the view tree at once, but its deletion waits for the event loop. A control
// can therefore be destroyed from the command it has just sent.
void LControlDestroy(LWindow* window, std::int32_t id) {
    if (QWidget* control = Control(window, id)) {
        control->hide();
        control->setParent(nullptr);
        control->deleteLater();
    }
}

void LControlSetEnabled(LWindow* window, std::int32_t id, bool enabled) {
    if (QWidget* control = Control(window, id)) LViewSetEnabled(LNativeViewOf(control), enabled);
}

// False also while a parent view is disabled, even if the control itself was not.
bool LControlIsEnabled(LWindow* window, std::int32_t id) {
    QWidget* control = Control(window, id);
    return control && control->isEnabled();
}

bool LControlIsShown(LWindow* window, std::int32_t id) {
    QWidget* control = Control(window, id);
    return control && control->parentWidget() && !LWidgetHiddenOrHasHiddenAncestor(control);
}

// Plain push buttons are not checkable and are passed over. Qt does not let the checked radio
// button of a group be cleared this way; check another one of the group instead.
void LControlSetChecked(LWindow* window, std::int32_t id, bool checked) {
    if (auto* button = ControlAs<QAbstractButton>(window, id)) {
        if (button->isCheckable()) button->setChecked(checked);
    }
}

bool LControlIsChecked(LWindow* window, std::int32_t id) {
    auto* button = ControlAs<QAbstractButton>(window, id);
    return button && button->isCheckable() && button->isChecked();
}

// A button that is already the default returns early, so its shortcuts are not added twice. Give a
// window one such button: Qt treats the same key on two active shortcuts as ambiguous and would
// press neither.
void LControlMakeDefaultButton(LWindow* window, std::int32_t id) {
    auto* button = ControlAs<QPushButton>(window, id);
    if (!button || button->isDefault()) return;
    button->setDefault(true);
    // Return and Enter press the default button of the window.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), button);
        // The keys work wherever the focus is in the window, not just on the button. The shortcuts
        // are the button's children and go with it.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible()) button->click();
        });
    }
}

void LControlMakeCancelButton(LWindow* window, std::int32_t id) {
    // Escape reaches the window's controller, which closes by "not!".
    (void)ControlAs<PushButton>(window, id);
    // Closing by Escape is a setting of the window, so it takes effect whichever id is given.
    LWindowSetCloseByEsc(window, true);
}

bool LControlIsDefaultButton(LWindow* window, std::int32_t id) {
    auto* button = ControlAs<QPushButton>(window, id);
    return button && button->isDefault();
}

void LControlSetPrompt(LWindow* window, std::int32_t id, const char* prompt) {
    if (auto* field = ControlAs<QLineEdit>(window, id)) {
        field->setPlaceholderText(Utf8(prompt));
        field->update();
    }
}

// A control is either a line field or a text view, so at most one of the two lines acts.
void LControlSelectAllText(LWindow* window, std::int32_t id) {
    if (auto* field = ControlAs<QLineEdit>(window, id)) field->selectAll();
    if (auto* view = ControlAs<QPlainTextEdit>(window, id)) view->selectAll();
}

// An empty field counts as fully selected, because both texts are empty.
bool LControlIsAllTextSelected(LWindow* window, std::int32_t id) {
    auto* field = ControlAs<QLineEdit>(window, id);
    return field && field->selectedText() == field->text();
}

// Qt selects the first item added to an empty list, so the selection becomes 0 without a command.
void LControlAddListItem(LWindow* window, std::int32_t id, const char* text) {
    if (auto* list = ControlAs<QComboBox>(window, id)) list->addItem(Utf8(text));
}

void LControlSelectListItem(LWindow* window, std::int32_t id, int index) {
    if (auto* list = ControlAs<QComboBox>(window, id)) {
        if (index >= 0 && index < list->count()) list->setCurrentIndex(index);
    }
}

// The answer is -1 both for a missing list and for one with nothing selected.
int LControlGetListSelection(LWindow* window, std::int32_t id) {
    auto* list = ControlAs<QComboBox>(window, id);
    return list ? list->currentIndex() : -1;
}

// An indeterminate bar ignores the value. The fraction is limited to 0 to 1 and cut to whole
// percent, so 0.756 shows as 75, and the bar is touched just when that number changes.
void LControlSetProgress(LWindow* window, std::int32_t id, double fraction) {
    auto* bar = ControlAs<QProgressBar>(window, id);
    if (!bar || bar->maximum() == 0) return;
    const int value = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (bar->value() != value) bar->setValue(value);
}

// Returns early when the bar is already in the wanted mode, so a running animation is not
// disturbed. The range 0 to 0 is Qt's sign for a busy bar.
void LControlSetIndeterminate(LWindow* window, std::int32_t id, bool indeterminate) {
    auto* bar = ControlAs<QProgressBar>(window, id);
    if (!bar || (bar->maximum() == 0) == indeterminate) return;
    bar->setRange(0, indeterminate ? 0 : 100);
}

// Tells the modes apart: -1 for an indeterminate bar, otherwise the percentage; a missing bar
// answers 0.
int LControlGetProgress(LWindow* window, std::int32_t id) {
    auto* bar = ControlAs<QProgressBar>(window, id);
    if (!bar) return 0;
    return bar->maximum() == 0 ? -1 : bar->value();
}

void LControlSetImageResource(LWindow* window, std::int32_t id, int resource) {
    auto* image = ControlAs<ImageControl>(window, id);
    if (!image) return;
    LGuiIcon icon;
    // A picture that cannot be loaded clears the control, so the previous one does not stay
    // visible.
    if (!icon.LoadNumber(resource) || !icon.image.image) {
        image->clear();
        return;
    }
    // Asks for a picture suited to 64 points, which is 128 pixels at scale 2; the label then
    // stretches it to its frame. The pixmap holds its own data, so the icon may go when the
    // function returns.
    const QImage& picture = LImageBestRepresentation(*icon.image.image, 64 * ScaleOf(window));
    image->setPixmap(QPixmap::fromImage(picture));
}

void LControlAddTab(LWindow* window, std::int32_t id, const char* label, LNativeView* page) {
    if (auto* tabs = ControlAs<TabView>(window, id)) tabs->AddTab(Utf8(label), LQtWidget(page));
}

void LControlRemoveTab(LWindow* window, std::int32_t id, int index) {
    if (auto* tabs = ControlAs<TabView>(window, id)) tabs->RemoveTab(index);
}

int LControlGetTabCount(LWindow* window, std::int32_t id) {
    auto* tabs = ControlAs<TabView>(window, id);
    return tabs ? tabs->Count() : 0;
}

// True means the tab is now selected, including when it already was; false covers a refusal by the
// delegate, a bad index and a missing tab view.
bool LControlSelectTab(LWindow* window, std::int32_t id, int index) {
    auto* tabs = ControlAs<TabView>(window, id);
    return tabs && tabs->Select(index);
}

int LControlGetSelectedTab(LWindow* window, std::int32_t id) {
    auto* tabs = ControlAs<TabView>(window, id);
    return tabs ? tabs->Current() : -1;
}

LNativeView* LControlGetTabPage(LWindow* window, std::int32_t id, int index) {
    auto* tabs = ControlAs<TabView>(window, id);
    return tabs ? LNativeViewOf(tabs->Page(index)) : nullptr;
}

void LControlSetTabsHidden(LWindow* window, std::int32_t id, bool hidden) {
    if (auto* tabs = ControlAs<TabView>(window, id)) tabs->SetTabsHidden(hidden);
}

// Changing the parent hides a Qt widget and resets its position, so the move and the show must
// come after it. The position is relative to the new parent.
void LViewMoveInto(LNativeView* view, LNativeView* parent, std::int32_t x, std::int32_t y) {
    QWidget* widget = LQtWidget(view);
    QWidget* holder = LQtWidget(parent);
    if (!widget || !holder) return;
    if (widget->parentWidget() != holder) widget->setParent(holder);
    widget->move(x, y);
    widget->show();
}

void LViewSetFramePoints(LNativeView* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (QWidget* widget = LQtWidget(view)) widget->setGeometry(x, y, width, height);
}

void LViewSetControlFont(LNativeView* view, double factor, bool bold) {
    QWidget* control = LQtWidget(view);
    if (!control) return;
    QFont font = control->font();
    // A factor of 1.2 gives 15.6, rounded to 16. The lower limit of 1 matters because Qt does not
    // accept a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(13.0 * factor))));
    font.setBold(bold);
    control->setFont(font);
}

void LControlSetTabDelegate(LWindow* window, std::int32_t id, LTabViewDelegate* delegate) {
    if (auto* tabs = ControlAs<TabView>(window, id)) tabs->SetDelegate(delegate);
}

// Measured in the bar's own font and returned in points, not scaled to pixels as GetButtonWidth
// does. The tab's padding is not included.
int LControlGetTabLabelWidth(LWindow* window, std::int32_t id, int index) {
    auto* tabs = ControlAs<TabView>(window, id);
    if (!tabs || index < 0 || index >= tabs->Count()) return 0;
    return tabs->Bar()->fontMetrics().horizontalAdvance(tabs->Bar()->tabText(index));
}

void LControlSetListIcons(LWindow* window, std::int32_t id, const LGuiCocoaImage* const*, int) {
    // No list view class exists among the dialog controls; the file list's
    // own control takes its icons when it comes.
    (void)Control(window, id);
}

void LControlSetFontScale(LWindow* window, std::int32_t id, double factor, bool bold) {
    LViewSetControlFont(LNativeViewOf(Control(window, id)), factor, bold);
}

// Here 1 is centre, 2 is right and anything else left, unlike the codes in LDarkButtonLook. The
// vertical part is kept, so wrapping text stays at the top.
void LControlSetAlignment(LWindow* window, std::int32_t id, int alignment) {
    auto* label = ControlAs<QLabel>(window, id);
    if (!label) return;
    const Qt::Alignment horizontal = alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(horizontal | (label->alignment() & Qt::AlignVertical_Mask));
}

std::int32_t LControlMeasureText(LWindow* window, std::int32_t id, const char* text) {
    // A missing control measures in the label font.
    return LControlGetTextWidth(window, Control(window, id) ? id : 0, text);
}

// The width comes in pixels and the height goes back in pixels, while the measuring is done in
// points. An id of 0 or less, or an unknown one, measures in the label font.
std::int32_t LControlMeasureTextHeight(LWindow* window, std::int32_t id, const char* text, std::int32_t width) {
    QWidget* control = id > 0 ? Control(window, id) : nullptr;
    const QFontMetricsF metrics(control ? control->font() : LabelFont());
    const double scale = ScaleOf(window);
    // Cut down, so the text wraps no later than in the real width: 301 pixels at scale 2 give 150
    // points. At least one point remains for a zero or negative width.
    const int points = std::max(1, static_cast<int>(width / scale));
    // The rectangle is tall enough that the height does not limit the text; the width alone
    // decides the line breaks.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, points, 1e6), Qt::TextWordWrap, Utf8(text));
    return UpToPixels(bounds.height(), scale);
}

// Qt's size hint is in points and is rounded up to pixels. A missing control has the invalid size
// of -1 by -1, which the lower limit turns into 0 by 0. Either output pointer may be null.
void LControlGetPreferredSize(LWindow* window, std::int32_t id, std::int32_t* width, std::int32_t* height) {
    QWidget* control = Control(window, id);
    const QSize size = control ? control->sizeHint() : QSize();
    const double scale = ScaleOf(window);
    if (width) *width = UpToPixels(std::max(0, size.width()), scale);
    if (height) *height = UpToPixels(std::max(0, size.height()), scale);
}

std::int32_t LControlScrollerWidth(LWindow* window) {
    const int points = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Adding a half rounds to the nearest pixel: 15 points at scale 1.5 give 22.5, so 23.
    return static_cast<std::int32_t>(points * ScaleOf(window) + 0.5);
}
