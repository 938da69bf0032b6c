/*
 * Keeps a top-level window's bars and content view stacked in one vertical layout, and derives its
 * Qt flags and size limits from the stored style mask and level. Setting a frame lifts the size
 * limits, sizes the window and puts the limits back, since a window that is not resizable is held
 * at a fixed size. Parent and child windows point at each other, and attaching, detaching and
 * destruction keep both ends in step. Key events that arrive here go to the manager if they are
 * plain spaces, otherwise to the content view if it has not seen them yet.
 */
#include "platform/cocoa/controls/LNativeWindowWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LMenuLook.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LViewTraits.h"

// The handle is the widget's own address under another type, so only handles made by
// LNativeWindowOf may be passed in. Null stays null both ways.
LNativeWindowWidget* LQtWindow(LNativeWindow* window) { return reinterpret_cast<LNativeWindowWidget*>(window); }

LNativeWindow* LNativeWindowOf(LNativeWindowWidget* widget) { return reinterpret_cast<LNativeWindow*>(widget); }

LNativeWindowWidget::LNativeWindowWidget(bool panel, std::uint32_t styleMask)
    : QWidget(nullptr, panel ? Qt::Tool : Qt::Window), panel_(panel) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    SetStyleMask(styleMask);
}

LNativeWindowWidget::~LNativeWindowWidget() {
    if (manager_) manager_->WindowDestroyed();
    if (parentWindow_) parentWindow_->DetachChild(this);
    // Attached windows are not Qt children, so they are not destroyed with this one and must drop
    // their link to it.
    for (const auto& child : children_) {
        if (child) child->parentWindow_ = nullptr;
    }
}

LNativeWindowWidget* LNativeWindowWidget::Of(QWidget* widget) {
    return widget ? qobject_cast<LNativeWindowWidget*>(widget->window()) : nullptr;
}

void LNativeWindowWidget::SetStyleMask(std::uint32_t styleMask) {
    styleMask_ = styleMask;
    // The customize hint turns off Qt's default decorations, so the window gets only those added
    // below.
    Qt::WindowFlags flags = (panel_ ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint;
    if (styleMask & kLWindowTitled) flags |= Qt::WindowTitleHint;
    if (styleMask & kLWindowClosable) flags |= Qt::WindowCloseButtonHint;
    if (styleMask & kLWindowMiniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (styleMask & kLWindowResizable) flags |= Qt::WindowMaximizeButtonHint;
    // The new flags replace the old ones entirely, so staying on top has to be derived again from
    // the level.
    if (level_ >= kFloatingLevel) flags |= Qt::WindowStaysOnTopHint;
    // Read before the flags change, as afterwards it would be false for a window that was on
    // screen.
    bool visible = isVisible();
    setWindowFlags(flags);  // hides a visible window
    if (visible) show();
}

bool LNativeWindowWidget::IsResizable() const { return (styleMask_ & kLWindowResizable) != 0; }

void LNativeWindowWidget::SetContentView(QWidget* view) {
    if (content_ == view) return;
    if (content_) {
        layout_->removeWidget(content_);
        // The old content view is released, not deleted, unlike the bars, which the window owns.
        content_->setParent(nullptr);
    }
    content_ = view;
    if (view) layout_->addWidget(view, 1);
}

void LNativeWindowWidget::SetToolBar(QWidget* toolBar) {
    if (toolBar_ == toolBar) return;
    if (toolBar_) {
        layout_->removeWidget(toolBar_);
        delete toolBar_.data();
    }
    toolBar_ = toolBar;
    if (toolBar) {
        // Index 0 keeps the tool bar above the content view whichever was set first. Its stretch
        // of 0 against the content's 1 leaves the spare height to the content.
        layout_->insertWidget(0, toolBar, 0);
        toolBar->show();
    }
    // The content view gives the tool bar its room now, not on a later pass.
    layout_->activate();
}

bool LNativeWindowWidget::ToolBarVisible() const { return toolBar_ && !toolBar_->isHidden(); }

void LNativeWindowWidget::SetMenuBar(QWidget* menuBar) {
    if (menuBar_ == menuBar) return;
    if (menuBar_) delete menuBar_.data();
    menuBar_ = menuBar;
    layout_->setMenuBar(menuBar);
    if (menuBar) {
        LApplyMenuLook(menuBar, darkBackground_);
        menuBar->show();
    }
}

void LNativeWindowWidget::SetDarkBackground(bool dark) {
    darkBackground_ = dark;
    QPalette colours = palette();
    // The light colour comes from the application's palette, because this window's own may still
    // hold the dark one.
    colours.setColor(QPalette::Window, dark ? QColor(75, 75, 75) : QApplication::palette().color(QPalette::Window));
    setPalette(colours);
    LApplyMenuLook(menuBar_, dark);
}

bool LNativeWindowWidget::HasBarsAboveContent() const { return ToolBarVisible() || (menuBar_ && !menuBar_->isHidden()); }

void LNativeWindowWidget::SetLevel(int level) {
    bool onTop = level >= kFloatingLevel;
    bool wasOnTop = level_ >= kFloatingLevel;
    level_ = level;
    // Only crossing kFloatingLevel changes the flag: from 0 to 8 sets it, from 5 to 8 changes
    // nothing but the stored level.
    if (onTop == wasOnTop) return;
    // Changing the flag on the native window avoids the widget's own call, which would hide a
    // window on screen.
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

void LNativeWindowWidget::AttachChild(LNativeWindowWidget* child) {
    if (!child || child == this) return;
    // A window has one parent at most. Leaving the old one first also prevents a double entry when
    // the child is attached to the same parent again.
    if (child->parentWindow_) child->parentWindow_->DetachChild(child);
    children_.emplace_back(child);
    child->parentWindow_ = this;
    if (QWindow* own = windowHandle()) {
        if (QWindow* childWindow = child->windowHandle()) childWindow->setTransientParent(own);
    }
}

void LNativeWindowWidget::DetachChild(LNativeWindowWidget* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    if (child->parentWindow_ == this) child->parentWindow_ = nullptr;
    if (QWindow* childWindow = child->windowHandle()) childWindow->setTransientParent(nullptr);
}

std::vector<LNativeWindowWidget*> LNativeWindowWidget::ChildWindows() const {
    std::vector<LNativeWindowWidget*> children;
    for (const auto& child : children_) {
        if (child) children.push_back(child);
    }
    return children;
}

bool LNativeWindowWidget::ContentViewSawKey() const {
    // A key from a view inside the content view passed the content view on
    // its way up here.
    QWidget* focus = focusWidget();
    return content_ && focus && (focus == content_ || content_->isAncestorOf(focus));
}

namespace {

bool IsPlainSpace(const QKeyEvent* event) {
    // Space on the keypad counts as plain; with Shift or another modifier it does not.
    return event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

bool LNativeWindowWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsPlainSpace(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the space as an ordinary key press instead of
        // trying it as a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void LNativeWindowWidget::keyPressEvent(QKeyEvent* event) {
    if (IsPlainSpace(event)) {
        if (manager_) manager_->KeyDown(event);
        event->accept();
        return;
    }
    LViewTraits* content = LViewTraits::Of(content_);
    // Without the ContentViewSawKey test, a key the content view had already declined would be
    // handed to it twice.
    if (content && !ContentViewSawKey() && content->HandleKeyDown(event)) return;
    QWidget::keyPressEvent(event);
}

void LNativeWindowWidget::keyReleaseEvent(QKeyEvent* event) {
    LViewTraits* content = LViewTraits::Of(content_);
    if (content && !ContentViewSawKey() && content->HandleKeyUp(event)) return;
    QWidget::keyReleaseEvent(event);
}

void LNativeWindowWidget::SetFrameRect(const QRect& frame) {
    QRect outer = frameGeometry();
    QRect inner = geometry();
    // The decorations are taken off the frame. With an outer rectangle of (50, 50, 308 x 230) and
    // an inner one of (54, 72, 300 x 204), a frame of (100, 100, 400 x 300) gives a content of
    // (104, 122, 392 x 274).
    QRect content(frame.x() + (inner.x() - outer.x()), frame.y() + (inner.y() - outer.y()),
                  frame.width() - (outer.width() - inner.width()), frame.height() - (outer.height() - inner.height()));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Stored before the geometry changes, so that a resize event sent during that call already
    // finds the new size as the program's own.
    programSize_ = content.size();
    setGeometry(content);
    ApplySizeLimits();
    ApplyLayoutNow();
}

void LNativeWindowWidget::ApplyLayoutNow() {
    if (isVisible() || !layout_) return;
    // Activating a layout that Qt still holds to be current does nothing, so it is invalidated
    // first.
    layout_->invalidate();
    layout_->activate();
}

void LNativeWindowWidget::SetMinSize(const QSize& size) {
    minSize_ = size;
    ApplySizeLimits();
}

void LNativeWindowWidget::ApplySizeLimits() {
    if (IsResizable()) {
        // A minimum that was never set is an invalid QSize and means no limit.
        setMinimumSize(minSize_.isValid() ? minSize_ : QSize(0, 0));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Pins the present size, so the wanted size must be set before this runs.
        setFixedSize(size());
    }
}
