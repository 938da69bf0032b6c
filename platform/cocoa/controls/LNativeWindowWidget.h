#pragma once
// The Qt body shared by the two top-level window classes (LCocoaWindowImpl,
// LCocoaPanelImpl): a top-level QWidget holding an optional tool bar above
// the window's content view, the window's own enabled state (a disabled
// window does not become active), its style bits, its level, and the child
// windows attached to it (transient windows that move with it).

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QVBoxLayout;
class LMacWindowManager;

class LNativeWindowWidget : public QWidget {
    Q_OBJECT
public:
    // Window levels.
    static constexpr int kNormalLevel = 0;
    static constexpr int kFloatingLevel = 5;
    static constexpr int kModalPanelLevel = 8;
    static constexpr int kPopUpMenuLevel = 11;

    LNativeWindowWidget(bool panel, std::uint32_t styleMask);
    ~LNativeWindowWidget() override;

    static LNativeWindowWidget* Of(QWidget* widget);

    bool IsPanel() const { return panel_; }
    std::uint32_t StyleMask() const { return styleMask_; }
    void SetStyleMask(std::uint32_t styleMask);
    bool IsResizable() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Whether the window may become the active window.
    virtual bool CanBecomeKeyWindow() const { return enabled_; }

    LMacWindowManager* Manager() const { return manager_; }
    void SetManager(LMacWindowManager* manager) { manager_ = manager; }

    QWidget* ContentView() const { return content_; }
    void SetContentView(QWidget* view);
    QWidget* ToolBar() const { return toolBar_; }
    // The tool bar shown above the content view (null: none). The window
    // takes ownership.
    void SetToolBar(QWidget* toolBar);
    bool ToolBarVisible() const;
    // The menu bar across the top of the window, above the tool bar (null:
    // none). The window takes ownership.
    QWidget* MenuBar() const { return menuBar_; }
    void SetMenuBar(QWidget* menuBar);
    // The dark look's background (grey 75), with the menu bar in that look;
    // false: the desktop's window colour.
    void SetDarkBackground(bool dark);
    bool DarkBackground() const { return darkBackground_; }
    // The height above the content view: the menu bar and a shown tool bar.
    bool HasBarsAboveContent() const;

    int Level() const { return level_; }
    virtual void SetLevel(int level);

    // Child windows stay above their parent window.
    void AttachChild(LNativeWindowWidget* child);
    void DetachChild(LNativeWindowWidget* child);
    std::vector<LNativeWindowWidget*> ChildWindows() const;
    LNativeWindowWidget* ParentWindow() const { return parentWindow_; }

    // The frame (title bar included) in Qt's logical top-left coordinates,
    // and placing it there; the content keeps the frame less the decorations.
    QRect FrameRect() const { return frameGeometry(); }
    void SetFrameRect(const QRect& frame);
    // The content size the program last asked for: a size change of a shown
    // window to any other size is the user's (a live resize).
    QSize ProgramContentSize() const { return programSize_; }
    // Gives the content view and tool bar their places at once: a window that
    // has not been shown yet lays out only when it first shows, and its
    // content size must be right before that.
    void ApplyLayoutNow();
    // The smallest content size the user may size the window to.
    void SetMinSize(const QSize& size);

protected:
    // A space typed without modifiers is never a shortcut: it goes to the
    // focused control, and when nobody in the window takes it to the
    // manager's key handling, which consumes it.
    bool event(QEvent* event) override;
    // Keys nobody in the window took go to the content view's key handler.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public:
    // The focused view lies in the content view: its keys passed the content
    // view on their way up.
    bool ContentViewSawKey() const;

private:
    // A window that is not resizable keeps its size; the window's own calls
    // lift the limit while they set the size.
    void ApplySizeLimits();

public:

private:
    bool panel_;
    std::uint32_t styleMask_ = 0;
    bool enabled_ = true;
    bool darkBackground_ = false;
    int level_ = kNormalLevel;
    LMacWindowManager* manager_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<QWidget> toolBar_;
    QPointer<QWidget> menuBar_;
    QSize minSize_;
    QSize programSize_;
    std::vector<QPointer<LNativeWindowWidget>> children_;
    QPointer<LNativeWindowWidget> parentWindow_;
};
