/*
 * Turns Qt's mouse, wheel, key and drag events into calls on the handlers attached to a view, with
 * mouse positions in backing pixels. A press sets mouseDown_, a move with the button held sets
 * mouseDragging_, and the release clears what it finds set, so a release without its press reaches
 * no handler unless one has the capture. Enter and leave run through mouseIn_ and are held back
 * while a drag is on. Handlers may delete the view or close its window during a call, so some
 * paths check a QPointer or the window's life record before going on. For drops, a pasteboard
 * wrapper is kept from enter until leave, drop or refusal.
 */
#include "platform/cocoa/controls/LCocoaViewBase.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <string>

#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LQtPasteboards.h"
#include "platform/qt/LClickCounter.h"
#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LKeyboardLayout.h"
#include "platform/qt/LQtKeyCode.h"
#include "ui/framework/LDragSource.h"
#include "ui/framework/LDropFlavors.h"
#include "ui/framework/LDropTarget.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LMouseHandler.h"
#include "ui/framework/LPasteboard.h"
#include "ui/framework/LWindow.h"

namespace {

// The view that owns the drag in progress. MouseEntered and MouseExited of other views read it to
// keep quiet. As a QPointer it turns null when the view is destroyed in mid-drag.
QPointer<LCocoaViewBase> theDraggedView;

// Tells whether theCurrentEvent holds a position at all. LCurrentMouseEvent saves and restores the
// two together.
bool theHaveCurrentEvent = false;
QPointF theCurrentEvent;

// Control in the design's sense: Meta under the program's key convention.
bool ControlHeld(const LViewMouseEvent& event) { return event.modifiers & Qt::MetaModifier; }

// Rounds a wheel delta away from zero to whole steps.
std::int32_t WheelSteps(double delta) {
    // A delta of 0.25 gives 1 and -0.25 gives -1, so a small movement is not lost; 0 stays 0.
    // Going through float first drops tiny excesses: 1.00000001 becomes 1 and is not rounded up to
    // 2.
    float value = static_cast<float>(delta);
    return static_cast<std::int32_t>(value > 0 ? std::ceil(value) : std::floor(value));
}

}  // namespace

// --- Shared helpers ---------------------------------------------------------------

LViewMouseEvent LMakeViewMouseEvent(const QMouseEvent* event) {
    LViewMouseEvent e;
    e.global = event->globalPosition();
    e.modifiers = event->modifiers();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Qt sends the second press of a double click as MouseButtonDblClick in place of a press,
        // so both types must be counted. Moves and releases leave the counter alone.
        e.clickCount = LClickCounter::Shared().Press(int(e.global.x()), int(e.global.y()),
                                                     std::int64_t(event->timestamp()), int(event->button()));
    }
    return e;
}

// The position is taken into the view of the handler, not the view that got the event, so a
// capturing handler gets its own coordinates. Local 10.6 at scale 2 gives 21, the fraction being
// cut off towards zero. With no handler or no widget it returns false and leaves x and y
// untouched.
bool LConvertViewCoordinates(const LMouseHandler* handler, const QPointF& global, std::int32_t* x,
                             std::int32_t* y) {
    QWidget* view = handler ? LQtWidget(handler->view) : nullptr;
    if (!view) return false;
    const double scale = LViewGetBackingScale(handler->view);
    const QPointF local = view->mapFromGlobal(global);
    *x = static_cast<std::int32_t>(local.x() * scale);
    *y = static_cast<std::int32_t>(local.y() * scale);
    return true;
}

// Makes this position the current one for the lifetime of the object. The previous one is kept
// because a handler may cause another mouse event to be handled inside its own call.
LCurrentMouseEvent::LCurrentMouseEvent(const QPointF& global)
    : hadPrevious_(theHaveCurrentEvent), previous_(theCurrentEvent) {
    theHaveCurrentEvent = true;
    theCurrentEvent = global;
}

// Puts the outer event back, or the state of having none. Objects must therefore end in the
// reverse order of their making, as locals do.
LCurrentMouseEvent::~LCurrentMouseEvent() {
    theHaveCurrentEvent = hadPrevious_;
    theCurrentEvent = previous_;
}

// Outside any mouse event it returns false and leaves the argument as it was. A null argument just
// asks whether there is an event.
bool LCurrentMouseEvent::Get(QPointF* global) {
    if (theHaveCurrentEvent && global) *global = theCurrentEvent;
    return theHaveCurrentEvent;
}

// --- Creation and handlers ------------------------------------------------------------

LCocoaViewBase::LCocoaViewBase(const QRect& rect, LWindow* window, QWidget* parent)
    : QWidget(parent), LViewTraits(this), windowLife_(LLifeOfWindow(window)) {
    setGeometry(rect);
    // Keeps Qt from giving the focus by click or Tab. MouseDown sets it explicitly when
    // AcceptsFirstResponder agrees.
    setFocusPolicy(Qt::NoFocus);
}

// The mouse handler is told to let go of the view while the view still exists. No handler is
// deleted here.
LCocoaViewBase::~LCocoaViewBase() {
    if (mouseHandler_) mouseHandler_->Detach();
    mouseHandler_ = nullptr;
    keyHandler_ = nullptr;
    dragSource_ = nullptr;
    dropTarget_ = nullptr;
    dragDropHandler_ = nullptr;
}

LWindow* LCocoaViewBase::KestWindow() const { return LWindowOfLife(windowLife_); }

// Only a life record whose window has become null counts as gone. A view without a record is not
// gone, so its handlers stay in use.
bool LCocoaViewBase::WindowGone() const { return windowLife_ && windowLife_->window == nullptr; }

// The member keeps its pointer after the window has gone, so code that calls the handler must ask
// here first. The two methods below do the same for drops.
LKeyHandler* LCocoaViewBase::LiveKeyHandler() const { return WindowGone() ? nullptr : keyHandler_; }

LDropTarget* LCocoaViewBase::LiveDropTarget() const { return WindowGone() ? nullptr : dropTarget_; }

LDragDropHandler* LCocoaViewBase::LiveDragDropHandler() const { return WindowGone() ? nullptr : dragDropHandler_; }

// Tracking is needed for moves without a button to arrive. Qt sends no new enter event when the
// mouse already rests over the view, so MouseEntered is called directly in that case. Setting the
// same handler again does nothing.
void LCocoaViewBase::SetMouseHandler(LMouseHandler* handler) {
    if (handler == mouseHandler_) return;
    mouseHandler_ = handler;
    setMouseTracking(handler != nullptr);
    if (!handler) return;
    // The mouse position is taken into the view before it is compared with
    // the view's own rectangle.
    if (rect().contains(mapFromGlobal(QCursor::pos()))) MouseEntered();
}

// The first handler stays: a different one is ignored until null has been set.
void LCocoaViewBase::SetKeyHandler(LKeyHandler* handler) {
    if (keyHandler_ && handler && handler != keyHandler_) return;
    keyHandler_ = handler;
}

void LCocoaViewBase::SetDropTarget(LDropTarget* target) {
    dropTarget_ = target;
    if (target) target->object = LNativeViewOf(this);
    // Either receiver is enough to accept drops, so removing one must not switch them off for the
    // other.
    setAcceptDrops(dropTarget_ || dragDropHandler_);
}

void LCocoaViewBase::SetDragDropHandler(LDragDropHandler* handler) {
    dragDropHandler_ = handler;
    setAcceptDrops(dropTarget_ || dragDropHandler_);
}

void LCocoaViewBase::SetOpaque(bool opaque) {
    opaque_ = opaque;
    // With this attribute Qt does not erase the background before a paint event, so an opaque view
    // has to paint its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

// A view with a handler of its own takes the focus. Without one, the window must have an owner
// whose top level is the application's main window, and the owner's view must have a key handler;
// a failed step means no.
bool LCocoaViewBase::AcceptsFirstResponder() const {
    if (mouseHandler_ || keyHandler_) return true;
    // A view in a window owned by a view of the application's main window
    // that takes keys: clicks here keep the keys coming.
    LNativeWindowWidget* top = LNativeWindowWidget::Of(const_cast<LCocoaViewBase*>(this));
    LWindow* own = top ? LWindowForWidget(top->ContentView()) : nullptr;
    LWindow* owner = own ? LWindowGetOwner(own) : nullptr;
    if (!owner || !LWindowIsApplicationMainWindow(LWindowGetTopLevel(owner))) return false;
    auto* ownerView = qobject_cast<LCocoaViewBase*>(LWindowWidget(owner));
    if (!ownerView || !ownerView->KeyHandler()) return false;
    // The exception for owned windows does not hold while this window is itself the active modal
    // one.
    return QApplication::activeModalWidget() != top;
}

LCocoaViewBase* LCocoaViewBase::DraggedView() { return theDraggedView.data(); }

// A disabled view behaves as if it had no mouse handler, though the handler stays attached.
LMouseHandler* LCocoaViewBase::EnabledHandler() const { return IsViewEnabled() ? mouseHandler_ : nullptr; }

// --- Mouse ------------------------------------------------------------------------------

void LCocoaViewBase::MouseDown(const LViewMouseEvent& event) {
    LCurrentMouseEvent current(event.global);
    QPointer<LCocoaViewBase> self(this);
    LViewLoseEditControlFocus(this);
    if (AcceptsFirstResponder()) setFocus(Qt::MouseFocusReason);
    // A new press ends whatever an earlier drag left behind.
    theDraggedView = nullptr;
    if (LMouseHandler* handler = EnabledHandler()) {
        std::int32_t x = 0, y = 0;
        // Set before the handler is called and even when the conversion fails, so that the
        // matching drag and release are followed.
        mouseDown_ = true;
        if (LConvertViewCoordinates(handler, event.global, &x, &y)) {
            // Control turns a left press into a right one. It is tested before the click count, so
            // a double click with Control is sent as OnRightDown. Without it, only a count of
            // exactly 2 is a double click; a third click is an OnLeftDown again.
            if (ControlHeld(event)) {
                handler->OnRightDown(x, y);
            } else if (event.clickCount == 2) {
                handler->OnLeftDoubleClick(x, y);
            } else {
                handler->OnLeftDown(x, y);
            }
        }
    }
}

// Unlike the left press, this one leaves the focus and the edit control alone.
void LCocoaViewBase::RightMouseDown(const LViewMouseEvent& event) {
    LCurrentMouseEvent current(event.global);
    theDraggedView = nullptr;
    if (LMouseHandler* handler = EnabledHandler()) {
        mouseDown_ = true;
        std::int32_t x = 0, y = 0;
        if (LConvertViewCoordinates(handler, event.global, &x, &y)) handler->OnRightDown(x, y);
    }
}

void LCocoaViewBase::DeliverUp(LMouseHandler* handler, const LViewMouseEvent& event, bool right) {
    std::int32_t x = 0, y = 0;
    if (!LConvertViewCoordinates(handler, event.global, &x, &y)) return;
    if (right) {
        handler->OnRightUp(x, y);
    } else {
        handler->OnLeftUp(x, y);
    }
}

void LCocoaViewBase::MouseUp(const LViewMouseEvent& event) {
    LCurrentMouseEvent current(event.global);
    // A capturing handler gets the release wherever it happens, even if this view saw no press.
    if (LMouseHandler* captured = LCocoaMouseCaptureImpl::Shared().GetCapture()) {
        theDraggedView = nullptr;
        mouseDown_ = false;
        DeliverUp(captured, event, ControlHeld(event));
        return;
    }
    LMouseHandler* handler = EnabledHandler();
    if (!mouseDown_ || !handler) return;
    mouseDown_ = false;
    // The handler may delete this view in OnLeftUp or OnRightUp. The drag state is copied to a
    // local and self is tested before any member is used again.
    QPointer<LCocoaViewBase> self(this);
    const bool dragged = mouseDragging_;
    if (dragged) {
        // Qt holds enter and leave back during a drag: where the mouse is
        // now is read here.
        mouseIn_ = rect().contains(mapFromGlobal(event.global).toPoint());
    }
    DeliverUp(handler, event, ControlHeld(event));
    if (!self || !dragged) return;
    theDraggedView = nullptr;
    mouseDragging_ = false;
    // MouseExited sends no leave during a drag, so it is made up for here, after the release. The
    // member is read again because the handler may have been changed by the call above.
    if (!mouseIn_ && mouseHandler_) mouseHandler_->OnMouseLeave();
}

void LCocoaViewBase::RightMouseUp(const LViewMouseEvent& event) {
    LCurrentMouseEvent current(event.global);
    if (LMouseHandler* captured = LCocoaMouseCaptureImpl::Shared().GetCapture()) {
        theDraggedView = nullptr;
        mouseDown_ = false;
        DeliverUp(captured, event, true);
        return;
    }
    LMouseHandler* handler = EnabledHandler();
    if (!mouseDown_ || !handler) return;
    mouseDown_ = false;
    DeliverUp(handler, event, true);
}

// Returns true only when a capturing handler took the move. In the other cases mouseMoveEvent
// ignores the event, so it goes on to the parent even when this view's handler was called.
bool LCocoaViewBase::MouseDraggedCommon(const LViewMouseEvent& event) {
    LCurrentMouseEvent current(event.global);
    std::int32_t x = 0, y = 0;
    if (LMouseHandler* captured = LCocoaMouseCaptureImpl::Shared().GetCapture()) {
        theDraggedView = this;
        if (LConvertViewCoordinates(captured, event.global, &x, &y)) captured->OnMouseMove(x, y);
        return true;
    }
    LMouseHandler* handler = EnabledHandler();
    if (!mouseDown_ || !handler) return false;
    mouseDragging_ = true;
    // This view owns the drag unless the search below hands it over.
    theDraggedView = this;
    if (!dragSource_) {
        // A drag out of a view without a drag source belongs to the window's
        // content view when that one has a source.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            auto* base = qobject_cast<LCocoaViewBase*>(up);
            // Plain widgets and inner views are passed over. The search ends at the first window
            // view, with or without a drag source.
            if (!base || !base->IsWindowView()) continue;
            if (base->DragSource()) theDraggedView = base;
            break;
        }
    }
    if (LConvertViewCoordinates(handler, event.global, &x, &y)) handler->OnMouseMove(x, y);
    return false;
}

// True when another window is modal and active, unless this view sits in a panel that works when
// modal. With ownerMayPass, a view in a window owned by the modal window is let through as well;
// moves use that, while enter and leave are stricter.
bool LCocoaViewBase::BlockedByModalWindow(bool ownerMayPass) const {
    QWidget* modal = QApplication::activeModalWidget();
    // No modal window, a modal window that is this view's own, or one that is not active blocks
    // nothing.
    if (!modal || modal == window() || !modal->isActiveWindow()) return false;
    if (auto* panel = qobject_cast<LCocoaPanelImpl*>(window()); panel && panel->WorksWhenModal()) return false;
    if (!ownerMayPass) return true;
    LNativeWindowWidget* top = LNativeWindowWidget::Of(const_cast<LCocoaViewBase*>(this));
    LWindow* own = top ? LWindowForWidget(top->ContentView()) : nullptr;
    LNativeWindowWidget* modalTop = LNativeWindowWidget::Of(modal);
    LWindow* modalWindow = modalTop ? LWindowForWidget(modalTop->ContentView()) : nullptr;
    return !(own && modalWindow && LWindowGetOwner(own) == modalWindow);
}

void LCocoaViewBase::MouseMoved(const LViewMouseEvent& event) {
    if (BlockedByModalWindow(true)) return;
    LCurrentMouseEvent current(event.global);
    if (LMouseHandler* handler = EnabledHandler()) {
        std::int32_t x = 0, y = 0;
        if (LConvertViewCoordinates(handler, event.global, &x, &y)) handler->OnMouseMove(x, y);
    }
}

void LCocoaViewBase::MouseEntered() {
    if (BlockedByModalWindow(false)) return;
    LMouseHandler* handler = EnabledHandler();
    // The flag prevents a second OnMouseEnter when SetMouseHandler has already reported the mouse
    // and Qt's enter event follows.
    if (!handler || mouseIn_) return;
    mouseIn_ = true;
    // During another view's drag only the flag is kept up to date; the handler hears nothing.
    if (theDraggedView && theDraggedView != this) return;
    handler->OnMouseEnter();
}

void LCocoaViewBase::MouseExited() {
    if (BlockedByModalWindow(false)) return;
    LMouseHandler* handler = EnabledHandler();
    if (!handler || !mouseIn_) return;
    mouseIn_ = false;
    if (theDraggedView && theDraggedView != this) return;
    // In a drag from this view the leave waits for MouseUp, which sends it if the mouse is outside
    // by then.
    if (!mouseDragging_) handler->OnMouseLeave();
}

bool LCocoaViewBase::ScrollWheel(const QPointF& global, double deltaX, double deltaY, bool precise) {
    LMouseHandler* handler = EnabledHandler();
    if (!handler) return false;
    // One direction is sent per event, and vertical wins when both are present.
    const bool vertical = deltaY != 0;
    const double delta = vertical ? deltaY : deltaX;
    if (delta == 0) return false;
    std::int32_t steps = WheelSteps(delta);
    // Wheel notches count eight steps each, pixel deltas one step per pixel. A full notch gives 1
    // and then 8; half a notch is rounded up to 1 and gives 8 too; a pixel delta of 3 stays 3.
    if (!precise) steps *= 8;
    std::int32_t x = 0, y = 0;
    if (!LConvertViewCoordinates(handler, global, &x, &y)) return false;
    LCurrentMouseEvent current(global);
    if (vertical) {
        handler->OnScrollVertical(x, y, steps);
    } else {
        handler->OnScrollHorizontal(x, y, steps);
    }
    return true;
}

// --- Qt events -------------------------------------------------------------------------

void LCocoaViewBase::mousePressEvent(QMouseEvent* event) {
    const LViewMouseEvent e = LMakeViewMouseEvent(event);
    // Read before the press is handled, since the handler may disable the view, detach itself or
    // delete the view.
    const bool taken = EnabledHandler() != nullptr;
    if (event->button() == Qt::RightButton) {
        RightMouseDown(e);
    } else if (event->button() == Qt::LeftButton) {
        MouseDown(e);
    } else {
        event->ignore();
        return;
    }
    // A view without a handler lets the press go on to its parent, which
    // then follows the drag and gets the release.
    if (!taken) event->ignore();
}

// Handled as an ordinary press; the click count decides later whether it is a double click.
void LCocoaViewBase::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void LCocoaViewBase::mouseReleaseEvent(QMouseEvent* event) {
    const LViewMouseEvent e = LMakeViewMouseEvent(event);
    if (event->button() == Qt::RightButton) {
        RightMouseUp(e);
    } else if (event->button() == Qt::LeftButton) {
        MouseUp(e);
    } else {
        event->ignore();
    }
}

void LCocoaViewBase::mouseMoveEvent(QMouseEvent* event) {
    const LViewMouseEvent e = LMakeViewMouseEvent(event);
    // With the left or right button down the move belongs to a drag. A move with just another
    // button held counts as a plain one.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        if (!MouseDraggedCommon(e)) event->ignore();
    } else {
        MouseMoved(e);
        if (!EnabledHandler()) event->ignore();
    }
}

void LCocoaViewBase::enterEvent(QEnterEvent*) { MouseEntered(); }

void LCocoaViewBase::leaveEvent(QEvent*) { MouseExited(); }

void LCocoaViewBase::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Devices with fine scrolling give pixels. Otherwise the angle is used, where Qt counts 120
    // for one notch, so 120 becomes 1.0 and 60 becomes 0.5.
    const bool precise = !pixels.isNull();
    const double dx = precise ? pixels.x() : event->angleDelta().x() / 120.0;
    const double dy = precise ? pixels.y() : event->angleDelta().y() / 120.0;
    ScrollWheel(event->globalPosition(), dx, dy, precise);
    // The enclosing view (a scroll view) scrolls as well.
    event->ignore();
}

// --- Keys -------------------------------------------------------------------------------

bool LCocoaViewBase::HandleKeyDown(const QKeyEvent* event) {
    // Modifier keys come from Qt as key events but change only the modifier state, so they take
    // their own path and yield no character.
    if (LIsModifierKey(event->key())) return FlagsChanged(event, true);
    if (!LiveKeyHandler() || !IsViewEnabled()) return false;
    const std::uint64_t code = LMakeKeyCode(event);
    // Stored before the handler runs, so that the state it can ask for is that of this key.
    LSetCurrentKeyState(code);
    QPointer<LCocoaViewBase> self(this);
    LKeyHandler* handler = keyHandler_;
    if (event->isAutoRepeat() ? handler->OnKeyRepeat(code) : handler->OnKeyDown(code)) return true;
    // The call may have deleted the view, changed the handler or closed the window. self has to be
    // tested first, because the other two tests read members.
    if (!self || keyHandler_ != handler || WindowGone()) return false;
    // Keys with Command are shortcuts and give no character. The state is read anew because the
    // handler had a chance to change it.
    if (LCurrentKeyState() & kLKeyCommand) return false;
    const std::uint16_t c = LKeyCodeToChar(LCurrentKeyState());
    // OnChar takes a single byte, so larger characters are left unhandled. Values above 127 arrive
    // negative: 233 is passed as -23.
    if (c > 255) return false;
    return handler->OnChar(static_cast<std::int8_t>(c));
}

bool LCocoaViewBase::HandleKeyUp(const QKeyEvent* event) {
    if (LIsModifierKey(event->key())) return FlagsChanged(event, false);
    if (!LiveKeyHandler() || !IsViewEnabled()) return false;
    // Qt repeats a held key as release and press pairs: the release half
    // of a repeat is no key-up.
    if (event->isAutoRepeat()) return true;
    const std::uint64_t code = LMakeKeyCode(event);
    // Clears the low 32 bits of the stored state except the modifiers, which may still be held
    // down. The upper 32 bits stay as they are.
    if (code & (0xFFFF | kLKeyCodeMask)) {
        const std::uint64_t state = LCurrentKeyState();
        LSetCurrentKeyState((state & ~std::uint64_t(0xFFFFFFFF)) | (state & kLKeyModifierMask));
    }
    // The handler gets the key without modifiers, so the release matches its key whatever is held
    // at that moment.
    return keyHandler_->OnKeyUp(code & ~std::uint64_t(kLKeyModifierMask));
}

// For a ready-made code: it goes straight to OnKeyDown, without storing the key state and without
// a following OnChar.
bool LCocoaViewBase::HandleKeyCode(std::uint64_t code) {
    return LiveKeyHandler() && IsViewEnabled() && keyHandler_->OnKeyDown(code);
}

bool LCocoaViewBase::FlagsChanged(const QKeyEvent* event, bool pressed) {
    if (!LiveKeyHandler() || !IsViewEnabled()) return false;
    std::uint64_t modifiers = LModifierBits(event->modifiers());
    const std::uint64_t bit = LModifierBitOfKey(event->key());
    // The event's own modifiers may not yet reflect the key that caused it, so its bit is set on
    // press and cleared on release by hand.
    modifiers = pressed ? (modifiers | bit) : (modifiers & ~bit);
    std::uint64_t state = LCurrentKeyState();
    const std::uint64_t before = state & kLKeyModifierMask;
    state = (state & ~std::uint64_t(kLKeyModifierMask)) | modifiers;
    if (LKeyboardLayout::CapsLock()) state |= kLKeyCapsLock;
    LSetCurrentKeyState(state);
    // Compares old and new modifiers and reports the first difference in this order, one per
    // event. Pressing Shift with nothing held gives OnKeyDown(kLKeyShift), and releasing it gives
    // OnKeyUp with the same bit. Without a difference the event counts as unhandled.
    for (std::uint64_t candidate : {kLKeyCommand, kLKeyShift, kLKeyOption, kLKeyControl}) {
        const bool was = before & candidate, now = modifiers & candidate;
        if (was == now) continue;
        return now ? keyHandler_->OnKeyDown(candidate) : keyHandler_->OnKeyUp(candidate);
    }
    return false;
}

void LCocoaViewBase::keyPressEvent(QKeyEvent* event) {
    if (!HandleKeyDown(event)) event->ignore();
}

void LCocoaViewBase::keyReleaseEvent(QKeyEvent* event) {
    if (!HandleKeyUp(event)) event->ignore();
}

// --- Drag source --------------------------------------------------------------------------

int LCocoaViewBase::SourceOperationMask() const {
    // Without a drag source no action is offered.
    return dragSource_ ? int(Qt::CopyAction | Qt::MoveAction) : int(Qt::IgnoreAction);
}

void LCocoaViewBase::DraggingSessionEnded(const void* session, bool leftMouseUp, const LViewMouseEvent& event) {
    if (!dragSource_) return;
    // A different session recorded in the source is left in place; only the one that ended is
    // forgotten.
    if (!dragSource_->session || dragSource_->session == session) dragSource_->session = nullptr;
    LMouseHandler* handler = EnabledHandler();
    // If the press is still open, the release is supplied here and the flags are cleared, so a
    // later MouseUp does not deliver a second one. When the session ended without the left button
    // coming up, the flags are cleared but no release is sent.
    if (!mouseDown_ || !handler) return;
    theDraggedView = nullptr;
    mouseDown_ = false;
    mouseDragging_ = false;
    if (leftMouseUp) {
        LCurrentMouseEvent current(event.global);
        DeliverUp(handler, event, ControlHeld(event));
    }
}

// --- Drop target ----------------------------------------------------------------------------

LDragInfo LCocoaViewBase::DragOf(const QDropEvent* event) {
    // One wrapper serves the whole drag, recognised by the address of its mime data. When new data
    // arrives the old wrapper is destroyed, so a target still pointing at it is moved to the new
    // one.
    if (!dragPasteboard_ || dragData_ != event->mimeData()) {
        dragData_ = event->mimeData();
        dragPasteboard_ = std::make_unique<LQtMimePasteboard>(dragData_);
        LDropTarget* target = LiveDropTarget();
        if (target && target->pasteboard) target->pasteboard = dragPasteboard_.get();
    }
    return LQtMakeDragInfo(event, this, dragPasteboard_.get());
}

void LCocoaViewBase::DragEnded() {
    LQtDragEnded();
    // The target is reset while the pasteboard it points to still exists. Clearing dragData_
    // afterwards makes the next drag build a new wrapper even if its mime data lands at the same
    // address.
    if (LDropTarget* target = LiveDropTarget()) target->Reset();
    dragPasteboard_.reset();
    dragData_ = nullptr;
}

LDropTarget* LCocoaViewBase::TakingDropTarget(const LDragInfo& drag) const {
    // A target of files takes every drag, any other only drags that started
    // in this application.
    LDropTarget* target = LiveDropTarget();
    const bool takes = target && (target->acceptedFlavor == kLFlavorFiles || drag.fromThisApplication);
    return takes ? target : nullptr;
}

bool LCocoaViewBase::DraggingEntered(LDropTarget* target, const LDragInfo& drag) {
    LWindow* window = target->window;
    if (!window || !window->IsAlive()) return false;
    // Set first because ChooseFlavor gets no argument and has only the target to work from.
    // dragLeaveEvent also takes it as the sign that a drag came in.
    target->pasteboard = drag.pasteboard;
    if (!target->ChooseFlavor()) {
        // No flavor suits: the dragged files are the drop, when there are any.
        if (LDropGatherFiles(drag, &target->files) != LTaskResult::Done || target->files.count == 0) {
            target->files.Clear();
            return false;
        }
        target->detectedFlavor = kLFlavorFiles;
    }
    // The target has the last word, also on the fallback to files. The detected flavor stays in
    // the target and decides in PerformDrop what is handed over.
    if (!target->AcceptsFlavor(target->detectedFlavor)) return false;
    target->OnDragEnter(target->GetDragPoint(drag));
    return true;
}

bool LCocoaViewBase::PerformDrop(LDropTarget* target, const LDragInfo& drag) {
    const std::uint32_t flavor = target->detectedFlavor;
    std::string bytes;
    LStringList files;
    // Only points into bytes and files above, which end with this method, so the contents are
    // valid just for the OnDrop call.
    LDropData data;
    if (flavor != kLFlavorFiles) {
        drag.pasteboard->Synchronize();
        // If the data cannot be read, OnDrop is not called and dropEvent ignores the drop.
        if (!drag.pasteboard->CopyItemFlavorData(target->itemIndex, LDropFlavorToType(flavor), &bytes)) return false;
        data.bytes = bytes.data();
        data.size = bytes.size();
    } else {
        // Files gathered on entering are used first, copied and then sorted. They are collected
        // from the drag only if there are none.
        if (target->files.count > 0) {
            for (std::uint64_t i = 0; i < target->files.count; ++i) files.Add(target->files[i]);
            LDropSortFiles(&files);
        } else {
            LDropCollectFiles(drag, &files);
        }
        data.files = &files;
    }
    target->OnDrop(flavor, data, target->GetDragPoint(drag));
    return true;
}

void LCocoaViewBase::dragEnterEvent(QDragEnterEvent* event) {
    const LDragInfo drag = DragOf(event);
    bool accepted = false;
    // When the target takes the drag, its refusal is final; the drag-drop handler is asked only if
    // no target takes it.
    if (LDropTarget* target = TakingDropTarget(drag)) {
        accepted = DraggingEntered(target, drag);
    } else {
        accepted = LiveDragDropHandler() != nullptr;
    }
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // After a refused enter no leave or drop follows to clean up, so the drag state is dropped
        // at once.
        DragEnded();
        event->ignore();
    }
}

void LCocoaViewBase::dragMoveEvent(QDragMoveEvent* event) {
    const LDragInfo drag = DragOf(event);
    // A target that takes the drag is told of each move, and the move is accepted whatever the
    // position.
    if (LDropTarget* target = TakingDropTarget(drag)) {
        target->OnDragOver(target->GetDragPoint(drag));
    } else if (!LiveDragDropHandler()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void LCocoaViewBase::dragLeaveEvent(QDragLeaveEvent*) {
    LDropTarget* target = LiveDropTarget();
    // A target without a pasteboard has not been entered, so it gets no leave.
    if (target && target->pasteboard) target->OnDragLeave();
    DragEnded();
}

void LCocoaViewBase::dropEvent(QDropEvent* event) {
    const LDragInfo drag = DragOf(event);
    bool done = false;
    if (LDropTarget* target = TakingDropTarget(drag)) {
        done = PerformDrop(target, drag);
    } else if (LDragDropHandler* handler = LiveDragDropHandler()) {
        handler->PerformDrop(drag);
        done = true;
    }
    // Qt sends no leave after a drop, so the drag state is cleared here, once the target or
    // handler has finished with the pasteboard.
    DragEnded();
    if (done) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
