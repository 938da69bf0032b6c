#pragma once
// LCocoaViewBase: the widget every framework view derives from (window content
// views, paint-control hosts, ...). It turns Qt's mouse, wheel, key, modifier
// and drag-and-drop events into calls on the handlers a portable window
// attaches to it: an LMouseHandler, an LKeyHandler, an LDragSource, an
// LDropTarget and an LDragDropHandler. Platform code only.
//
// Mouse: a left press with Meta (the Control key of the design) is a right
// press; a press whose click count is exactly 2 is a double click; while a
// button drag runs from one view (the dragged view), other views note enter
// and leave but call no handler; a view that has no enabled handler lets its
// events go on to its parent. Coordinates handed to the handler are pixels of
// the handler's view. Keys go to the key handler as framework key codes, a
// modifier key as a change of one modifier bit.
//
// The dragged view and the shared mouse capture are held weakly: a view that
// goes away stops being either.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/qt/LQtViews.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LDragDrop.h"

class LDragSource;
class LDropTarget;
class LKeyHandler;
class LMouseHandler;
class LQtMimePasteboard;
class QMimeData;
class LWindow;
struct LWindowLife;

// A mouse event as the views pass it on: where it happened on the screen
// (Qt's logical global coordinates), the modifiers and the click count.
struct LViewMouseEvent {
    QPointF global;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
};

class LCocoaViewBase : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    LCocoaViewBase(const QRect& rect, LWindow* window, QWidget* parent = nullptr);
    ~LCocoaViewBase() override;

    // The framework view of a native view, or null for any other view.
    static LCocoaViewBase* Of(LNativeView* view) { return qobject_cast<LCocoaViewBase*>(LQtWidget(view)); }

    // The window while it exists: the toolkit deletes a window's widgets
    // after the window object, and they may still be painted meanwhile.
    LWindow* KestWindow() const;

    LMouseHandler* MouseHandler() const { return mouseHandler_; }
    // A new handler (not owned) makes the view follow the mouse and, when the
    // mouse is inside the view now, starts with a mouse-entered.
    void SetMouseHandler(LMouseHandler* handler);
    LKeyHandler* KeyHandler() const { return keyHandler_; }
    // The first handler keeps the view until it is cleared with null.
    void SetKeyHandler(LKeyHandler* handler);
    LDragSource* DragSource() const { return dragSource_; }
    void SetDragSource(LDragSource* source) { dragSource_ = source; }
    LDropTarget* DropTarget() const { return dropTarget_; }
    void SetDropTarget(LDropTarget* target);
    LDragDropHandler* DragDropHandler() const { return dragDropHandler_; }
    void SetDragDropHandler(LDragDropHandler* handler);

    bool IsOpaque() const { return opaque_; }
    void SetOpaque(bool opaque);

    // A plain framework view answers enabled and takes no enabled state.
    bool IsViewEnabled() const override { return true; }
    void SetViewEnabled(bool) override {}

    // Whether a click makes the view the focus of its window.
    bool AcceptsFirstResponder() const;

    bool MouseIsDown() const { return mouseDown_; }
    bool MouseIsIn() const { return mouseIn_; }
    bool MouseIsDragging() const { return mouseDragging_; }
    // The view that owns the current button drag, or null.
    static LCocoaViewBase* DraggedView();

    // The event entry points (the mouse capture sends them too).
    void MouseDown(const LViewMouseEvent& event);
    void RightMouseDown(const LViewMouseEvent& event);
    void MouseUp(const LViewMouseEvent& event);
    void RightMouseUp(const LViewMouseEvent& event);
    // Answers whether the drag was used up.
    bool MouseDraggedCommon(const LViewMouseEvent& event);
    void MouseMoved(const LViewMouseEvent& event);
    void MouseEntered();
    void MouseExited();
    // Wheel deltas in lines (or pixels when precise); answers whether a
    // handler got them.
    bool ScrollWheel(const QPointF& global, double deltaX, double deltaY, bool precise);

    bool HandleKeyDown(const QKeyEvent* event) override;
    bool HandleKeyUp(const QKeyEvent* event) override;
    bool HandleKeyCode(std::uint64_t code) override;

    // Drag source: the operations offered (copy and move with a source) and
    // the end of a drag session that started here.
    int SourceOperationMask() const;
    void DraggingSessionEnded(const void* session, bool leftMouseUp, const LViewMouseEvent& event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // A modifier key went down or up: reports the first modifier bit that
    // changed to the key handler; false when nothing took it.
    bool FlagsChanged(const QKeyEvent* event, bool pressed);
    // The mouse handler while the view is enabled, else null.
    LMouseHandler* EnabledHandler() const;

private:
    // The key handler, drop target and drag-and-drop handler belong to the
    // window: once it has gone (its widgets can stay up a while), they are
    // not called. (Mouse handlers detach themselves as they go.)
    bool WindowGone() const;
    LKeyHandler* LiveKeyHandler() const;
    LDropTarget* LiveDropTarget() const;
    LDragDropHandler* LiveDragDropHandler() const;
    void DeliverUp(LMouseHandler* handler, const LViewMouseEvent& event, bool right);
    // True when the mouse event is dropped because another window runs
    // modally (an owned window of the modal one still sees moves).
    bool BlockedByModalWindow(bool ownerMayPass) const;
    // The drag of a drag event, over the drag's pasteboard (made once per
    // drag's data).
    LDragInfo DragOf(const QDropEvent* event);
    // Forgets the drag that entered, left or dropped.
    void DragEnded();
    LDropTarget* TakingDropTarget(const LDragInfo& drag) const;
    bool DraggingEntered(LDropTarget* target, const LDragInfo& drag);
    bool PerformDrop(LDropTarget* target, const LDragInfo& drag);

    std::shared_ptr<LWindowLife> windowLife_;
    LMouseHandler* mouseHandler_ = nullptr;
    LKeyHandler* keyHandler_ = nullptr;
    LDragSource* dragSource_ = nullptr;
    LDropTarget* dropTarget_ = nullptr;
    LDragDropHandler* dragDropHandler_ = nullptr;
    std::unique_ptr<LQtMimePasteboard> dragPasteboard_;
    const QMimeData* dragData_ = nullptr;
    bool mouseDown_ = false;
    bool mouseIn_ = false;
    bool mouseDragging_ = false;
    bool opaque_ = false;
};

// An LViewMouseEvent of a Qt mouse event; a press counts on the shared click
// counter.
LViewMouseEvent LMakeViewMouseEvent(const QMouseEvent* event);

// The event position of a handler in pixels of its view (points times the
// view's backing scale, truncated); false when the handler has no view.
bool LConvertViewCoordinates(const LMouseHandler* handler, const QPointF& global, std::int32_t* x,
                             std::int32_t* y);

// The mouse event being handled now (for LMouseHandler::GetEventLocation):
// set for the length of one delivery.
class LCurrentMouseEvent {
public:
    explicit LCurrentMouseEvent(const QPointF& global);
    ~LCurrentMouseEvent();
    LCurrentMouseEvent(const LCurrentMouseEvent&) = delete;
    LCurrentMouseEvent& operator=(const LCurrentMouseEvent&) = delete;
    // The global position of the event being handled; false when none is.
    static bool Get(QPointF* global);

private:
    bool hadPrevious_;
    QPointF previous_;
};
