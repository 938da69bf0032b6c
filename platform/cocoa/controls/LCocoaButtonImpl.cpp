/*
 * Turns mouse presses and the Return, Enter and Escape keys into window commands, and paints the
 * button in the look of its kind, which is a pair of numbers: a type and a bezel. A press sends
 * the down command, then a release inside makes the toolkit emit clicked, which runs HandleClick.
 * The up command leaves from there if there is no down command, and otherwise from
 * mouseReleaseEvent. Handling a command may delete the button, so the senders hold a QPointer to
 * it and test that before going on. Painting goes to the container, the dark painter or
 * PaintLight, in that order of preference.
 */
#include "platform/cocoa/controls/LCocoaButtonImpl.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <string>

#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LButtonStateFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LWindowKeyShortcut.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The up command (sent on click or release) and the down command (on press).
const char kUpKey = 0;
// Both keys hold 0, so their addresses are what tells the up command from the down command. Pass
// them as &kUpKey and &kDownKey, not by value.
const char kDownKey = 0;

// The width is in device pixels, not points. An empty image gives a null QImage, which PaintLight
// takes to mean that there is no picture to place.
QImage ImageOf(const LGuiCocoaImage& image, double deviceWidth) {
    if (image.IsEmpty()) return QImage();
    return LImageBestRepresentation(*image.image, deviceWidth);
}

}  // namespace

LCocoaButtonImpl::LCocoaButtonImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QAbstractButton(parent), LViewTraits(this), windowLife_(LLifeOfWindow(window)) {
    setGeometry(rect);
    setFont(LSystemQFont(kLSystemFontSize, false, false));
    // Hover makes the toolkit repaint on enter and leave, which PaintLight needs because a flat
    // button shows its bezel while hovered_ is set.
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent could
    // not repaint a custom-drawn button under a plain hover.
    setMouseTracking(true);
    // Tab can reach the button, but a click does not give it the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    darkPainter_.view = this;
    // The toolkit calls nextCheckState before it emits clicked, so HandleClick and the command's
    // receiver already see the new state.
    connect(this, &QAbstractButton::clicked, this, [this] { HandleClick(); });
    // A child added to a window that is already showing stays hidden until shown. Without a
    // parent, show would open the button as a window of its own.
    if (parent) show();
}

LCocoaButtonImpl::~LCocoaButtonImpl() = default;

LWindow* LCocoaButtonImpl::KestWindow() const { return LWindowOfLife(windowLife_); }

// The frame covers y from -300 to -270, above the parent's top edge, so the button stays out of
// sight until it is given its real place.
LCocoaButtonImpl* LCocoaButtonImpl::CoolButton(std::int32_t id, LWindow* window, QWidget* parent) {
    auto* button = new LCocoaButtonImpl(QRect(0, -300, 500, 30), window, parent);
    button->SetID(id);
    button->SetTypeCoolButton();
    return button;
}

LCocoaButtonImpl* LCocoaButtonImpl::CheckButton(std::int32_t id, LWindow* window, QWidget* parent) {
    auto* button = new LCocoaButtonImpl(QRect(0, -300, 500, 30), window, parent);
    button->SetID(id);
    button->SetTypeCheckButton();
    return button;
}

// The group view becomes the parent, and that is what makes the radio buttons exclude each other:
// the toolkit's auto-exclusion works among siblings.
LCocoaButtonImpl* LCocoaButtonImpl::RadioButton(std::int32_t id, const QRect& rect, LWindow* window,
                                                const char* text, QWidget* group) {
    auto* button = new LCocoaButtonImpl(rect, window, group);
    button->SetID(id);
    button->SetTypeRadioButton();
    button->SetText(text);
    button->SetRadioButtonGroup(group);
    button->setGeometry(rect);
    return button;
}

// Tag and up command start out equal, so SendCommandUp sends a single command until SetCommandUp
// changes one of them.
void LCocoaButtonImpl::SetID(std::int32_t id) {
    SetTag(id);
    SetCommandUp(id);
}

// To give up the up command, set the down command first. SetCommandUp(-1) followed by
// SetCommandDown(5) leaves the old up command in place, because the first call came while
// CommandDown() was still -1.
void LCocoaButtonImpl::SetCommandUp(std::int32_t id) {
    if (id == -1 && CommandDown() == -1) return;
    SetCommandId(id, &kUpKey);
}

void LCocoaButtonImpl::SetCommandDown(std::int32_t id) { SetCommandId(id, &kDownKey); }
std::int32_t LCocoaButtonImpl::CommandUp() const { return GetCommandId(&kUpKey); }
std::int32_t LCocoaButtonImpl::CommandDown() const { return GetCommandId(&kDownKey); }

// Choose the kind before the state: the toolkit ignores setChecked on a button that is not
// checkable, so SetState(1) on a push button leaves State() at 0.
void LCocoaButtonImpl::SetKind(int type, int bezel) {
    type_ = type;
    bezel_ = bezel;
    const bool checkable = type == kLButtonTypePushOnPushOff || type == kLButtonTypeSwitch ||
                           type == kLButtonTypeRadio || type == kLButtonTypeOnOff;
    setCheckable(checkable);
    // Radio buttons of one group view exclude each other.
    setAutoExclusive(type == kLButtonTypeRadio);
    // While the dark theme is off the painter's kind may be out of date. EnableDarkThemeForView
    // works it out again when the theme changes.
    if (IsDarkThemeEnabled()) darkPainter_.kind = DarkKind();
    update();
}

void LCocoaButtonImpl::SetTypePushButton() { SetKind(kLButtonTypeMomentaryLight, kLBezelRounded); }
void LCocoaButtonImpl::SetTypeCheckButton() { SetKind(kLButtonTypePushOnPushOff, kLBezelRegularSquare); }
void LCocoaButtonImpl::SetTypeCoolButton() { SetKind(kLButtonTypeMomentaryPushIn, kLBezelRegularSquare); }
// Check boxes and radio buttons keep whatever bezel was set before, as their tests look at the
// type alone.
void LCocoaButtonImpl::SetTypeCheckBox() { SetKind(kLButtonTypeSwitch, bezel_); }
void LCocoaButtonImpl::SetTypeRadioButton() { SetKind(kLButtonTypeRadio, bezel_); }
void LCocoaButtonImpl::SetTypeHelpButton() { SetKind(kLButtonTypeMomentaryLight, kLBezelHelpButton); }
void LCocoaButtonImpl::SetTypeDisclosureTriangle() { SetKind(kLButtonTypeOnOff, kLBezelDisclosure); }

// Asks for the help command as tag besides the look. A help bezel with another tag fails here but
// is still painted as a help button, since DarkKind and PaintLight do not look at the tag.
bool LCocoaButtonImpl::IsTypeHelpButton() const {
    return type_ == kLButtonTypeMomentaryLight && bezel_ == kLBezelHelpButton && Tag() == kLCommandHelp;
}

void LCocoaButtonImpl::SetText(const char* utf8) {
    setText(LDisplayText(utf8));
    update();
}

// The buffer must hold kLShortStringSize bytes. A null buffer is ignored.
void LCocoaButtonImpl::GetText(char* buffer) const {
    if (!buffer) return;
    Utf8SafeCopy(buffer, GetLWindowText().c_str(), kLShortStringSize);
}

std::string LCocoaButtonImpl::GetLWindowText() const { return text().toStdString(); }

void LCocoaButtonImpl::SetImageWithResourceID(int number) {
    SetImageWithResourceName(std::to_string(number).c_str());
}

// A null name or a failed load drops the previous image too, so an old picture does not stay
// behind.
void LCocoaButtonImpl::SetImageWithResourceName(const char* name) {
    LGuiCocoaImage loaded;
    if (name && loaded.LoadFromResourceFolders(name)) image_ = loaded;
    else image_.Release();
    update();
}

// Mixed counts as not on: State() is then -1, and the title goes back to the style's colour.
void LCocoaButtonImpl::UpdateCheckTypeTextColor() {
    SetTextColor(State() == 1 ? QColor(0, 0, 255) : QColor());
}

// With mixed allowed, -1 sets mixed_ and unchecks the button, so State() gives -1. Without it, -1
// means off, and so does a number such as 2, since on is exactly 1. The toolkit does not emit
// clicked for setChecked, so no command is sent from here.
void LCocoaButtonImpl::SetState(int state) {
    mixed_ = state < 0 && allowsMixed_;
    const bool on = state == 1;
    if (isChecked() != on) {
        // An exclusive radio button cannot be turned off by itself.
        const bool exclusive = autoExclusive();
        setAutoExclusive(false);
        setChecked(on);
        setAutoExclusive(exclusive);
    }
    update();
}

// Another key, such as "a", is stored and returned by KeyEquivalent but gets no shortcut. The
// stored "\r" also gives the button its default look in PaintLight and in the dark theme.
void LCocoaButtonImpl::SetKeyEquivalent(const char* key) {
    keyEquivalent_ = key ? key : "";
    // The old shortcut has to go first, or the previous key would go on clicking the button.
    // Deleting null is harmless when there was none.
    delete shortcut_.data();
    QList<QKeySequence> keys;
    // Return and the keypad's Enter both press the default button.
    if (keyEquivalent_ == "\r") keys = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    else if (keyEquivalent_ == "\033") keys = {QKeySequence(Qt::Key_Escape)};
    if (!keys.isEmpty()) {
        QShortcut* shortcut = LMakeWindowKeyShortcut(this, keys);
        // click() takes the same path as the mouse, through nextCheckState and clicked. A hidden
        // button must not answer the key, hence the test for visibility.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) click();
        });
        shortcut_ = shortcut;
    }
    update();
}

// The container is not owned and must stay valid as long as the button can paint. With a null
// container the button paints nothing, because customDraw_ is set all the same.
void LCocoaButtonImpl::HandleCustomDrawWith(LCoolButtonContainer* container) {
    container_ = container;
    customDraw_ = true;
    update();
}

void LCocoaButtonImpl::SendCommandUp() {
    if (!isEnabled()) return;
    // The first command's receiver may delete the button, so the ids are read before it is sent
    // and self is tested before the second. With SetID(12) and then SetCommandUp(40), a click
    // sends 40 and then 12. With SetID(12) alone, tag and up command match and 12 goes out once.
    QPointer<LCocoaButtonImpl> self(this);
    const std::int32_t up = CommandUp();
    const std::int32_t down = CommandDown();
    const std::int64_t tag = Tag();
    LViewSendCommandWithKey(LNativeViewOf(this), &kUpKey, KestWindow());
    // A button whose up command was changed also reports its own id.
    if (self && tag != up && tag != down) {
        LViewSendCommand(LNativeViewOf(this), static_cast<std::int32_t>(tag), 0, KestWindow());
    }
}

void LCocoaButtonImpl::SendCommandDown() {
    if (!isEnabled()) return;
    LViewSendCommandWithKey(LNativeViewOf(this), &kDownKey, KestWindow());
}

// With a down command set, mouseReleaseEvent sends the up command. Sending it here as well would
// deliver it twice for a release inside the button.
void LCocoaButtonImpl::HandleClick() {
    QPointer<LCocoaButtonImpl> self(this);
    if (CommandDown() == -1) SendCommandUp();
    if (self && IsTypeCheckButton()) UpdateCheckTypeTextColor();
}

// Clicks lead from mixed to on, then off, then on again, so a click does not bring mixed back. A
// radio button that is on stays on. mixed_ has to be cleared, or State() would keep reporting -1
// whatever the checked state.
void LCocoaButtonImpl::nextCheckState() {
    if (IsTypeRadioButton()) {
        mixed_ = false;
        setChecked(true);
        return;
    }
    if (mixed_) {
        mixed_ = false;
        setChecked(true);
        return;
    }
    setChecked(!isChecked());
}

// The whole view takes the click, for check boxes and radio buttons too, not just the indicator
// and the title.
bool LCocoaButtonImpl::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void LCocoaButtonImpl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    QPointer<LCocoaButtonImpl> self(this);
    LViewLoseEditControlFocus(this);
    if (IsDarkThemeEnabled()) darkPainter_.MouseDown();
    // Set before the down command goes out, so that the matching release is recognised as the end
    // of this press.
    tracking_ = true;
    SendCommandDown();
    // The receiver of the down command may have deleted the button, so neither its members nor the
    // base class may be touched then.
    if (!self) return;
    if (customDraw_) update();
    QAbstractButton::mousePressEvent(event);
}

void LCocoaButtonImpl::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the base class runs, because its clicked signal can send commands that delete
    // the button. With id 12 and down command 13, the press sends 13 and the release sends 12,
    // even outside the button.
    const bool ending = event->button() == Qt::LeftButton && tracking_;
    QPointer<LCocoaButtonImpl> self(this);
    // The press ends here: a release inside clicks (HandleClick).
    QAbstractButton::mouseReleaseEvent(event);
    if (!self || !ending) return;
    tracking_ = false;
    // With a down command the up command follows every press, released
    // inside or not.
    if (CommandDown() != -1) SendCommandUp();
    if (self && IsDarkThemeEnabled()) darkPainter_.MouseUp(IsTypeCheckButton());
}

void LCocoaButtonImpl::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    if (customDraw_) update();
}

void LCocoaButtonImpl::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    if (IsDarkThemeEnabled()) darkPainter_.MouseEntered();
    if (customDraw_) update();
    QAbstractButton::enterEvent(event);
}

void LCocoaButtonImpl::leaveEvent(QEvent* event) {
    hovered_ = false;
    if (IsDarkThemeEnabled()) darkPainter_.MouseExited();
    if (customDraw_) update();
    QAbstractButton::leaveEvent(event);
}

// Cool and check buttons share one dark kind, and look.checkButton tells the painter which of the
// two it has.
LDarkButtonKind LCocoaButtonImpl::DarkKind() const {
    if (IsTypeCheckBox()) return LDarkButtonKind::kCheckBox;
    if (IsTypeRadioButton()) return LDarkButtonKind::kRadio;
    if (IsTypeDisclosureTriangle()) return LDarkButtonKind::kDisclosure;
    if (type_ == kLButtonTypeMomentaryLight && bezel_ == kLBezelHelpButton) return LDarkButtonKind::kHelp;
    if (IsTypePushButton()) return LDarkButtonKind::kPush;
    if (IsTypeCoolButton() || IsTypeCheckButton()) return LDarkButtonKind::kCool;
    return LDarkButtonKind::kNotDrawn;
}

void LCocoaButtonImpl::EnableDarkThemeForView(bool) {
    darkPainter_.view = this;
    darkPainter_.kind = DarkKind();
    // Hover and press are reported to the dark painter only while the theme is on, so values left
    // from an earlier time could show a highlight that is no longer true.
    darkPainter_.hovered = false;
    darkPainter_.pressed = false;
    update();
}

bool LCocoaButtonImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    LDarkButtonLook look;
    look.title = GetLWindowText();
    look.font = LDarkViewFont(this, devicePixelRatioF());
    look.enabled = isEnabled();
    look.state = State();
    look.allowsMixedState = allowsMixed_;
    if (darkPainter_.kind == LDarkButtonKind::kCheckBox) {
        // A check box takes its look from the state found through the parent window under its tag,
        // not from State() alone.
        look.checkState =
            LButtonGetCheckState(LViewFindParentWindow(LNativeViewOf(this)), static_cast<std::int32_t>(Tag()));
    }
    look.checkButton = IsTypeCheckButton();
    look.down = IsDown();
    look.returnKey = keyEquivalent_ == "\r";
    look.open = IsTypeDisclosureTriangle() && LDisclosureIsOpen(this);
    look.imagePosition = imagePosition_;
    look.alignment = alignment_;
    // pixelSize() is -1 for a font whose size was set in points, and the system size then stands
    // in.
    look.fontPointSize = font().pixelSize() > 0 ? font().pixelSize() : kLSystemFontSize;
    look.image = image_.IsEmpty() ? nullptr : &image_;
    LDarkPaintButton(painter, bounds, darkPainter_, look, LDarkMetricsForView(this));
    return true;
}

// Push button metrics serve for every kind, and the image is not counted. FittingWidth adds it
// where it sits beside the title.
QSize LCocoaButtonImpl::sizeHint() const {
    QStyleOptionButton option;
    option.initFrom(this);
    const QSize textSize = fontMetrics().size(0, text());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
}

int LCocoaButtonImpl::FittingWidth() const {
    const bool beside = !image_.IsEmpty() && (imagePosition_ == kLImageLeft || imagePosition_ == kLImageRight);
    if (!beside || text().isEmpty()) return sizeHint().width();
    // The painted margins (4 each side), the image, a gap of 4, the title.
    const int title = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    // A 16 point image with a title 50.3 wide needs 4 + 16 + 4 + 51 + 4 = 79 points. The title is
    // rounded up so that its last letter is not cut. Keep these margins in step with PaintLight.
    return 4 + static_cast<int>(std::ceil(image_.image->size.width())) + 4 + title + 4;
}

void LCocoaButtonImpl::paintEvent(QPaintEvent* event) {
    if (visibleRegion().isEmpty()) return;
    QPainter painter(this);
    // Custom drawing comes before the themes, so a container paints its button in dark and light
    // alike.
    if (customDraw_) {
        if (container_) PaintCustom(painter, event->rect());
        return;
    }
    if (IsDarkThemeEnabled() && LViewDrawRectDarkTheme(this, painter)) return;
    PaintLight(painter);
}

void LCocoaButtonImpl::PaintCustom(QPainter& painter, const QRect& dirty) {
    LWindow* owner = container_->window;
    // The container is asked to draw only if its window has a control view for this tag.
    if (!owner || !LFindControlView(owner->view, static_cast<std::int32_t>(Tag()))) return;
    const double scale = devicePixelRatioF();
    painter.save();
    // The container draws in device pixels: at a scale of 2, a button 100 points wide is 200 units
    // wide for it.
    if (scale > 1.0) painter.scale(1.0 / scale, 1.0 / scale);
    LPaintContext context;
    {
        // The inner block ends the binding before painter.restore(), so the context lets go of the
        // painter while its state is still the one it was bound with.
        LQtPaintBinding binding(context, painter, this, &font());
        (void)dirty;
        container_->DrawButton(context, static_cast<std::int32_t>(Tag()));
    }
    painter.restore();
}

void LCocoaButtonImpl::PaintLight(QPainter& painter) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    if (isDown()) option.state |= QStyle::State_Sunken;
    // Mixed takes the place of on and off, which the style must not get together with it.
    if (mixed_) option.state |= QStyle::State_NoChange;
    else option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    // Both roles are set because styles commonly draw push button titles in ButtonText and check
    // box or radio titles in WindowText.
    if (textColor_.isValid()) {
        option.palette.setColor(QPalette::ButtonText, textColor_);
        option.palette.setColor(QPalette::WindowText, textColor_);
    }
    QStyle* style = this->style();
    if (IsTypeCheckBox() || IsTypeRadioButton()) {
        style->drawControl(IsTypeCheckBox() ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &option, &painter, this);
        return;
    }
    if (IsTypeDisclosureTriangle()) {
        QStyleOption arrow;
        arrow.initFrom(this);
        style->drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow,
                             &painter, this);
        return;
    }
    if (keyEquivalent_ == "\r") option.features |= QStyleOptionButton::DefaultButton;
    // A flat button gets its bezel back while it is hovered, pressed or checked, so a check button
    // that is on keeps it.
    const bool flat = (IsTypeCoolButton() || IsTypeCheckButton() || borderOnlyOnHover_) && !hovered_ && !isDown() && !isChecked();
    if (flat) option.features |= QStyleOptionButton::Flat;
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // The image and the title, placed by the image position and alignment.
    const QRect area = rect().adjusted(4, 2, -4, -2);
    // The picture is drawn at its own size, at most the area's: the
    // representation made for that many pixels.
    const QSizeF size = image_.IsEmpty() ? QSizeF() : image_.image->size;
    const QSize imageSize(static_cast<int>(size.width()), static_cast<int>(size.height()));
    QRect imageRect(QPoint(), imageSize.boundedTo(area.size()));
    // An image 16 points wide on a display with a ratio of 2 asks for a representation of 32
    // pixels.
    const QImage picture = ImageOf(image_, imageRect.width() * devicePixelRatioF());
    QString title = bezel_ == kLBezelHelpButton ? QStringLiteral("?") : text();
    // The default position is kLImageNone, so an image that was loaded shows only after a position
    // is set as well.
    int position = picture.isNull() ? kLImageNone : imagePosition_;
    if (position != kLImageNone && title.isEmpty()) position = kLImageOnly;
    QRect textArea = area;
    if (position != kLImageNone) {
        switch (position) {
            case kLImageOnly: imageRect.moveCenter(area.center()); title.clear(); break;
            case kLImageLeft:
                imageRect.moveTopLeft(QPoint(area.left(), area.center().y() - imageRect.height() / 2));
                // right() is the last column inside the image: one starting at 4 and 16 wide ends
                // at 19, and the title starts at 23.
                textArea.setLeft(imageRect.right() + 4);
                break;
            case kLImageRight:
                imageRect.moveTopRight(QPoint(area.right(), area.center().y() - imageRect.height() / 2));
                textArea.setRight(imageRect.left() - 4);
                break;
            default:  // image above the title (or below)
                imageRect.moveTop(area.top());
                imageRect.moveLeft(area.center().x() - imageRect.width() / 2);
                textArea.setTop(imageRect.bottom() + 2);
                break;
        }
        painter.drawImage(imageRect, picture);
    }
    if (title.isEmpty()) return;
    // 0 is left and 1 is right. Other values centre the title, among them the default 2.
    const Qt::Alignment horizontal = alignment_ == 0 ? Qt::AlignLeft : alignment_ == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    QColor color = textColor_.isValid() ? textColor_ : option.palette.color(QPalette::ButtonText);
    // Comes after the title colour is chosen, so a disabled button looks disabled even with a
    // colour of its own.
    if (!isEnabled()) color = LToQColor(LOpaque(LSystemColors::DisabledControlText()));
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(textArea, static_cast<int>(horizontal | Qt::AlignVCenter), title);
}
