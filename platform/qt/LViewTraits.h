#pragma once
// LViewTraits: the state every framework view carries beside its QWidget:
// its tag (the control id), its command keys, the "IsWindowView" mark, the
// anchor that posted work holds, and the default answers of the control
// protocol that control classes override.
//
// Every framework view class derives from QWidget (or a Qt widget class) and
// from LViewTraits, passing itself:
//   class LCocoaFooImpl : public QWidget, public LViewTraits {
//   public:
//       LCocoaFooImpl(QWidget* parent) : QWidget(parent), LViewTraits(this) {}
//   };
// Hooks for view classes: a paint-control host delivers commands posted to it
// (DeliverOrphanCommand), a composite control lets the control search look
// among its parts (HoldsNestedControls), a view with a key handler takes keys
// (HandleKeyCode, HandleKeyDown, HandleKeyUp), a tab page answers whether it is selected.

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/LGraphicsTypes.h"
#include "platform/qt/LViewAnchor.h"

class LViewTraits {
public:
    explicit LViewTraits(QWidget* self);
    virtual ~LViewTraits();
    LViewTraits(const LViewTraits&) = delete;
    LViewTraits& operator=(const LViewTraits&) = delete;

    // The traits of a widget, or null when it is no framework view.
    static LViewTraits* Of(const QWidget* widget);

    QWidget* Widget() const { return self_; }
    const LViewAnchorRef& Anchor() const { return anchor_; }

    std::int64_t Tag() const { return tag_; }
    void SetTag(std::int64_t tag) { tag_ = tag; }

    void SetCommandId(std::int32_t id, const void* key);
    std::int32_t GetCommandId(const void* key) const;

    bool IsWindowView() const { return isWindowView_; }
    void SetIsWindowView(bool mark) { isWindowView_ = mark; }

    // A view class answers true to receive the commands of the views below it.
    virtual bool CanRouteCommands() const { return false; }
    // A posted command for this view when no window is bound to it: true when
    // the view delivered it (a paint control's host). The default drops it.
    virtual bool DeliverOrphanCommand(std::int32_t, std::int32_t) { return false; }
    // True for composite controls whose direct parts carry control ids.
    virtual bool HoldsNestedControls() const { return false; }
    // A key for the view's key handler, as a framework key code or as the Qt
    // event; true when it took the key.
    virtual bool HandleKeyCode(std::uint64_t) { return false; }
    virtual bool HandleKeyDown(const QKeyEvent*) { return false; }
    virtual bool HandleKeyUp(const QKeyEvent*) { return false; }
    // The view has the focus of a window that became or stopped being active.
    virtual void WindowActivationChanged(bool) {}
    // The view's enabled state as it answers it, and setting it. Qt's own
    // state by default; views with a state of their own override both (a
    // window's view never takes Qt's state, which Qt would hand down to every
    // control inside).
    virtual bool IsViewEnabled() const { return self_->isEnabled(); }
    virtual void SetViewEnabled(bool enabled) { self_->setEnabled(enabled); }

    // The dark theme of the view: its dark value (0 light) and the hooks of
    // view classes that draw or colour themselves dark. EnableDarkTheme runs
    // the common rule (a view in a light window stays light) and then the
    // class's EnableDarkThemeForView with the stored value.
    bool IsDarkThemeEnabled() const { return darkValue_ != 0; }
    int DarkThemeValue() const { return darkValue_; }
    void SetDarkThemeValue(int value) { darkValue_ = value; }
    virtual void EnableDarkTheme(bool on);
    virtual void EnableDarkThemeForView(bool) {}
    // Draws the view dark into a painter scaled to pixels; bounds are the
    // view's bounds in pixels {left, top, right, bottom}. False when the
    // class has no dark drawing.
    virtual bool DrawRectDarkTheme(QPainter&, const LRectangle&) { return false; }
    // Whether the window behind the view is dark (a window's content view).
    virtual bool HasDarkBackground() const { return false; }
    // True for the rich-text edit view.
    virtual bool IsEditView() const { return false; }
    // True for a radio button; its group is shown with it.
    virtual QWidget* RadioButtonGroup() const { return nullptr; }
    // Detaches the paint control the view hosts (none here).
    virtual void DetachPaintControl() {}

    // The page test of a view that is the content of a tab page: the page is
    // selected. Unset for other views.
    void SetTabPageSelectedTest(std::function<bool()> test) { tabPageSelected_ = std::move(test); }
    const std::function<bool()>& TabPageSelectedTest() const { return tabPageSelected_; }

    // The control protocol (points, in the superview's coordinates).
    virtual void SetLWindowRect(const QRect& rect);
    void SetLWindowOrigin(const QPoint& origin);
    void SetLWindowSize(const QSize& size);
    virtual void SetLWindowText(const char*) {}
    virtual void AdjustLWindowSize() {}
    virtual std::string GetLWindowText() const { return std::string(); }
    // Copies the text (at most size - 1 bytes) into buffer.
    void GetLWindowText(char* buffer, std::size_t size) const;
    virtual void* GetLWindowControlHandle() const { return nullptr; }
    virtual void StartLWindowEditMode();
    virtual void FinishLWindowEditMode();
    virtual void RelayoutLWindowEditMode();
    QWidget* GetControlContainer() const { return container_ ? container_.data() : self_; }
    void SetControlContainer(QWidget* container) { container_ = container; }
    void SetNeedsDisplay() { self_->update(); }

private:
    LViewTraits* SuperviewTraits() const;

    QWidget* self_;
    LViewAnchorRef anchor_;
    std::int64_t tag_ = 0;
    bool isWindowView_ = false;
    int darkValue_ = 0;
    std::vector<std::pair<const void*, std::int32_t>> commandIds_;
    std::function<bool()> tabPageSelected_;
    QPointer<QWidget> container_;
};
