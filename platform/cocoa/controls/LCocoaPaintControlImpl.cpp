/*
 * Forwards Qt's events to a self-drawn control. Resize, show, hide and focus events run the base
 * class first and then reach the control. The control is not owned and can be detached while the
 * view lives on, so each forwarding method tests the pointer. Painting and focus also need a live
 * window. An image set on a layer-backed view takes the place of the control's drawing.
 */
#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LNotificationCenter.h"
#include "platform/qt/LQtKeyCode.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LPaintControl.h"
#include "ui/framework/LWindow.h"

namespace {
// Posted by the window manager to the views of a window whose backing scale
// changed.
}  // namespace

LCocoaPaintControlImpl::LCocoaPaintControlImpl(const QRect& rect, std::int64_t id, LWindow* window, QWidget* parent)
    : LCocoaViewBase(rect, window, parent) {
    SetTag(id);
    // Frame changes and resizeEvent both lead to UpdatePaintControlSize; whichever comes second
    // finds the size unchanged and does nothing. The callback captures this, so the destructor
    // must remove it.
    frameObserver_ =
        LNotificationCenter::Default().AddObserver(kLViewFrameDidChangeNotification, LNativeViewOf(this),
                                                   [this](const char*, const void*) { UpdatePaintControlSize(); });
}

LCocoaPaintControlImpl::~LCocoaPaintControlImpl() {
    LNotificationCenter::Default().RemoveObserver(frameObserver_);
    paintControl_ = nullptr;
}

bool LCocoaPaintControlImpl::WindowIsAlive() const {
    LWindow* window = KestWindow();
    return window && window->IsAlive();
}

void LCocoaPaintControlImpl::UpdatePaintControlSize() {
    LWindow* window = KestWindow();
    if (!window || !paintControl_) return;
    // A document view is as large as its content; the control sees the
    // visible part.
    QSize size = this->size();
    if (LCustomCocoaScrollView* scroll = LCustomCocoaScrollView::EnclosingOf(this)) size = scroll->size();
    const double scale = LViewGetBackingScale(window->view);
    // Adding 0.5 before the cut rounds to the nearest pixel: 101 at scale 1.5 is 151.5 and gives
    // 152, while 101 at 1.25 is 126.25 and gives 126.
    const auto width = static_cast<std::int32_t>(size.width() * scale + 0.5);
    const auto height = static_cast<std::int32_t>(size.height() * scale + 0.5);
    if (width == paintControl_->controlWidth && height == paintControl_->controlHeight) return;
    // The new size is stored before OnSize, so a nested call during it sees no change and returns.
    paintControl_->controlWidth = width;
    paintControl_->controlHeight = height;
    paintControl_->OnSize(width, height);
}

void LCocoaPaintControlImpl::UpdateLayerWithImage(const QImage& image, int alpha) {
    // A null image is ignored and does not clear the layer. Once an image is shown, the control's
    // drawing comes back only when layer backing is turned off.
    if (!layered_ || image.isNull() || image == layerImage_) return;
    // A QImage can wrap memory owned by the caller, so a deep copy is kept for later paints.
    layerImage_ = image.copy();
    // Only the low eight bits count: 255 is fully opaque, 128 about half, and 256 wraps to 0.
    layerOpacity_ = (alpha & 255) / 255.0;
    SetOpaque(false);
    update();
}

void LCocoaPaintControlImpl::paintEvent(QPaintEvent* event) {
    LWindow* window = KestWindow();
    // WindowIsAlive also rules out a null window, so it must come before the read of shown.
    if (!WindowIsAlive() || !window->shown) return;
    QPainter painter(this);
    if (WantsUpdateLayer()) {
        painter.setOpacity(layerOpacity_);
        // The image is stretched to the whole view.
        painter.drawImage(rect(), layerImage_);
        return;
    }
    // An opaque view has to cover all its pixels itself, so the background is filled before the
    // control draws. Otherwise what lies beneath shows through.
    if (IsOpaque()) {
        const LRGBColor fill = window->UsesDarkTheme() ? LDarkGrey(75) : LSystemColors::WindowBackground();
        painter.fillRect(rect(), LToQColor(LOpaque(fill)));
    }
    if (!paintControl_) return;
    // The port and its painter live only for this call, so the control must not keep them.
    LGraphicsPort port;
    port.painter = &painter;
    const QRect dirty = event->rect();
    paintControl_->Draw(&port, {double(dirty.x()), double(dirty.y()), double(dirty.width()), double(dirty.height())});
}

void LCocoaPaintControlImpl::resizeEvent(QResizeEvent* event) {
    LCocoaViewBase::resizeEvent(event);
    UpdatePaintControlSize();
}

void LCocoaPaintControlImpl::showEvent(QShowEvent* event) {
    LCocoaViewBase::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimized or
    // restored. The control hears only of showing and hiding done by the program.
    if (!event->spontaneous() && paintControl_) paintControl_->OnShow(true);
}

void LCocoaPaintControlImpl::hideEvent(QHideEvent* event) {
    LCocoaViewBase::hideEvent(event);
    if (!event->spontaneous() && paintControl_) paintControl_->OnShow(false);
}

void LCocoaPaintControlImpl::focusInEvent(QFocusEvent* event) {
    LCocoaViewBase::focusInEvent(event);
    if (paintControl_ && WindowIsAlive()) paintControl_->OnSetFocus();
}

void LCocoaPaintControlImpl::focusOutEvent(QFocusEvent* event) {
    LCocoaViewBase::focusOutEvent(event);
    if (paintControl_ && WindowIsAlive()) paintControl_->OnKillFocus();
}

bool LCocoaPaintControlImpl::DeliverOrphanCommand(std::int32_t id, std::int32_t detail) {
    // False tells the caller that no control took the command.
    if (!paintControl_) return false;
    paintControl_->OnCommand(id, detail);
    return true;
}

void LCocoaPaintControlImpl::DetachPaintControl() {
    if (paintControl_) paintControl_->Detach();
    paintControl_ = nullptr;
}

void LCocoaPaintControlImpl::WindowActivationChanged(bool active) {
    if (!paintControl_) return;
    if (active) {
        paintControl_->OnWindowActivated();
    } else {
        paintControl_->OnWindowDeactivated();
    }
}

bool LCocoaPaintControlImpl::HandleKeyDown(const QKeyEvent* event) {
    // Modifier keys are modifier changes, which only a key handler takes.
    if (LIsModifierKey(event->key())) return LCocoaViewBase::HandleKeyDown(event);
    if (!paintControl_) return false;
    const std::uint64_t code = LMakeKeyCode(event);
    // OnKeyDown can destroy this view or detach the control, so both are tested again before the
    // key is offered as text.
    QPointer<LCocoaPaintControlImpl> self(this);
    // A repeat goes to OnKeyRepeat alone and is never offered as typed text from here.
    if (event->isAutoRepeat()) return paintControl_->OnKeyRepeat(code);
    if (paintControl_->OnKeyDown(code)) return true;
    // self is tested first because paintControl_ is a member. Command combinations are not text.
    if (!self || !paintControl_ || (code & kLKeyCommand)) return false;
    return paintControl_->OnTypedUnit(LKeyCodeToChar(code));
}

bool LCocoaPaintControlImpl::HandleKeyUp(const QKeyEvent* event) {
    if (LIsModifierKey(event->key())) return LCocoaViewBase::HandleKeyUp(event);
    if (!paintControl_) return false;
    // Qt can send release and press pairs while a key is held. These releases are swallowed, so
    // the control gets one key-up, at the real release.
    if (event->isAutoRepeat()) return true;
    return paintControl_->OnKeyUp(LMakeKeyCode(event));
}
