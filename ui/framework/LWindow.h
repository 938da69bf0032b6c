#pragma once
// LWindow: the portable window object.
//
// Every dialog, the main window, embedded panes, wizard pages and property
// pages are LWindows. The object holds the logic (command handling, refresh of
// control states, owned objects); the desktop layer builds the top-level
// window or the embedded view that shows it and binds that view back to it
// (platform/cocoa/controls/LWindowFunctions.h). Two kinds exist: a top-level
// window with a native window of its own (or a panel), and an embedded window
// whose view lives inside another window's view, optionally in a scroll view.
//
// Commands: a pair of a 32-bit command id and a 32-bit notify code (detail)
// reaches OnCommand while the window is alive (its view exists and sits in a
// view tree, and it is not ending); after each delivered command UpdateControls
// runs when the window is still alive and visible, except after 'ahlp'.
//
// Positions and sizes are framework pixels: backing pixels (points times the
// screen's backing scale), origin at the top left of the primary screen, y
// growing downwards. Everything here runs on the main thread; other threads
// reach a window only by posting (LCommands.h, LLiveWindows.h).

#include <cstdint>
#include <memory>

#include "foundation/text/LFourCC.h"
#include "foundation/text/LString.h"
#include "ui/framework/LNativeTypes.h"

class LScrollView;
struct LPaintControlFlags;
struct LRGBColor;
class LTooltipBubble;
class LTitleBarLabel;
class LWindow;

// Command ids the framework itself gives meaning to.
inline constexpr std::int32_t kLCommandOK = static_cast<std::int32_t>(LFourCC("ok  "));
inline constexpr std::int32_t kLCommandCancel = static_cast<std::int32_t>(LFourCC("not!"));
inline constexpr std::int32_t kLCommandHelp = static_cast<std::int32_t>(LFourCC("ahlp"));
inline constexpr std::int32_t kLCommandWindowReady = static_cast<std::int32_t>(LFourCC("wrdy"));
inline constexpr std::int32_t kLCommandToggleToolbar = 9500;

// How a window got its position.
inline constexpr std::int32_t kLPlacementNone = 0;
inline constexpr std::int32_t kLPlacementCentredOnOwner = 1;
inline constexpr std::int32_t kLPlacementCentredOnScreen = 2;
inline constexpr std::int32_t kLPlacementPlaced = 3;

// Placement modes of the first showing.
inline constexpr int kLShowCentredOnOwner = 1;
inline constexpr int kLShowCentredOnScreen = 2;

// An object a window owns: deleted (head first) when the window goes.
class LWindowDeleteChildSafeListItemBase {
public:
    LWindowDeleteChildSafeListItemBase() = default;
    virtual ~LWindowDeleteChildSafeListItemBase() = default;
    LWindowDeleteChildSafeListItemBase(const LWindowDeleteChildSafeListItemBase&) = delete;
    LWindowDeleteChildSafeListItemBase& operator=(const LWindowDeleteChildSafeListItemBase&) = delete;

    LWindowDeleteChildSafeListItemBase* nextOwned = nullptr;
};

// Whether a window object still exists. The window clears it in its
// destructor; delivery code and posts from other threads hold a reference so
// they can tell, on the main thread, that the window went away without
// reading it.
struct LWindowLife {
    LWindow* window = nullptr;
};
using LWindowLifeRef = std::shared_ptr<LWindowLife>;
// The window a record names while it exists; null once it has gone, or
// without a record.
inline LWindow* LWindowOfLife(const LWindowLifeRef& life) { return life ? life->window : nullptr; }

class LWindowBase : public LWindowDeleteChildSafeListItemBase {
public:
    // The first showing, before placement.
    virtual void OnInitDialog() {}
    // The command 'wrdy' posted by the first showing has arrived.
    virtual void OnWindowReady() {}
    // The desktop switched between the light and the dark look; the window
    // and its controls have their new look. Colours the window chose for
    // the look itself are chosen again here.
    virtual void OnDarkThemeChanged() {}
    // The window is being destroyed, before the destroy notification.
    virtual void OnDestroy() {}
    // 'ok  ' and 'not!': answer whether the window may close.
    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }
    // Refresh of the controls' states after a command, on activation and
    // deactivation and at the first showing.
    virtual void UpdateControls() {}
    // Ends the window with a four-character closing code.
    virtual void EndDialog(std::int32_t) {}
    // A request to close: ends with 'not!'.
    virtual void Close() { EndDialog(kLCommandCancel); }
};

class LWindow : public LWindowBase {
public:
    LWindow();
    // Deletes every owned object (head first). A window still bound to its
    // native side is taken off it first, so nothing refers to it afterwards.
    ~LWindow() override;

    // Operations after the first eight, in their order.
    void EndDialog(std::int32_t code) override;
    virtual void OnCommand(std::int32_t id, std::int32_t detail);
    // 'ahlp': opens the help topic "index".
    virtual void OnHelp();
    virtual void OnRestore() {}
    virtual void OnMinimize() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // Keeps the window's position and size under the section ("X", "Y",
    // "Width", "Height", "Maximized").
    virtual void SavePlacement(const char* section);
    // Main-menu operations by command id: empty here; the main window acts on
    // the application's main menu.
    virtual void EnableMenuItem(std::int32_t, bool) {}
    virtual void EnableMenuItems(const std::int32_t*, bool) {}
    virtual void EnableMenuItemRange(std::int32_t, std::int32_t, bool) {}
    virtual void CheckMenuItem(std::int32_t, bool) {}
    virtual void CheckMenuRadioItem(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void SetMenuItemTitle(std::int32_t, const char*) {}
    virtual void RemoveMenuItem(std::int32_t) {}
    virtual void InsertMenuSeparator(std::int32_t) {}
    // Lays out the controls inside (x, y, width, height) pixels of the view.
    // Dialogs lay out their layout table here; an embedded window is laid out
    // whenever its size is set after its first showing.
    virtual void LayoutControls(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

    // Runs the window modally over the owner (may be null) with a placement
    // mode; true exactly when the closing code was 'ok  '. The window is
    // destroyed when the run ends.
    bool Open(LWindow* owner, int mode);
    // Shows the window without a modal run; true unless it is ending.
    bool OpenModeless(LWindow* owner, int mode, bool show);
    void ShowWindow(bool show);

    // Sends or posts a command to this window from its own view (nothing
    // when the window has no view). Posting works from any thread.
    void SendCommand(std::int32_t id);
    void PostCommand(std::int32_t id);

    // Position and size for placement saving; the frame size in pixels.
    void GetWindowPos(std::int32_t* x, std::int32_t* y) const;
    void GetPlacementSize(std::int32_t* width, std::int32_t* height) const;
    void GetWindowSize(std::int32_t* width, std::int32_t* height) const;
    void CenterOnScreen();
    void CenterOnOwner();
    // The client size in pixels: an embedded window (no native window of its
    // own) resizes its view, a top-level window its native window.
    void SetClientSize(std::int32_t width, std::int32_t height);

    // The control with the id in this window's view.
    void ShowControl(std::int32_t id, bool show);
    void PlaceControl(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    // The window's title (UTF-8), kept in `title` and shown by its native window.
    void SetWindowText(const char* text);

    // Controls by id: each finds the control on every call and does nothing
    // (or answers 0 or an empty text) when it is missing or of another kind.
    void SetStaticText(std::int32_t id, const char* text);
    void SetControlPrompt(std::int32_t id, const char* text);
    void SetControlText(std::int32_t id, const char* text);
    void SelectAllText(std::int32_t id);
    // Copies the text into a buffer of 4,096 bytes.
    void GetControlText(std::int32_t id, char* textBuffer);
    void SetButtonText(std::int32_t id, const char* text);
    // Enables or disables the control; enabling is skipped while the window
    // itself is disabled.
    void EnableControl(std::int32_t id, bool enable);
    // Combo boxes by id: each does nothing, or answers -1 or an empty text,
    // when the id names no combo box. Indexes skip separators.
    void SetComboBoxPrompt(std::int32_t id, const char* text);
    void AddComboBoxItem(std::int32_t id, const char* text);
    void AddComboBoxSeparator(std::int32_t id);
    std::int32_t GetComboBoxItemCount(std::int32_t id);
    // Into a buffer of 4,096 bytes.
    void GetComboBoxItemText(std::int32_t id, std::int32_t index, char* textBuffer);
    void SelectComboBoxItem(std::int32_t id, std::int32_t index);
    std::int32_t GetComboBoxSelection(std::int32_t id);
    void GetComboBoxText(std::int32_t id, char* textBuffer);
    // Sets the text when it differs; an entry with that text is selected too.
    void SetComboBoxText(std::int32_t id, const char* text);
    // The command the box sends when its selection changes.
    void SetComboBoxSelectionCommand(std::int32_t id, std::int32_t command);
    // (The title's width in points + 4) times the backing scale, truncated.
    std::int32_t GetButtonWidth(std::int32_t id);
    // Widths and heights in pixels, rounded up: the control's own text in its
    // font, a text in the label font of the system font size, a text laid
    // out at a width in the control's font (the label font for id <= 0).
    std::int32_t MeasureControlText(std::int32_t id);
    std::int32_t MeasureLabelText(const char* text);
    std::int32_t MeasureTextHeight(std::int32_t id, const char* text, std::int32_t width);
    std::int32_t GetScrollerWidth();
    // The height in pixels of the control's current text laid out at the
    // width in its font.
    std::int32_t GetControlTextHeight(std::int32_t id, std::int32_t width);
    // The ascent and descent in pixels of the control's font (0 when the
    // control is missing).
    void GetControlFontMetrics(std::int32_t id, std::int32_t* ascent, std::int32_t* descent);

    // Controls made for the layout to place: out of sight at (0, -300) until
    // it does. A static text takes the dark text colour when the dark theme
    // is on and the window is themed; a wide button is 96 points wide; a
    // flagged button is a layout button with its text centred.
    void AddStaticText(std::int32_t id, const char* text);
    void AddHyperlink(std::int32_t id, const char* text);
    void AddControlWide(std::int32_t id, const char* text);
    void AddControlFlagged(std::int32_t id, const char* text);
    // A check box of 500 x 30 points and a horizontal separator, parked
    // until placed; the separator takes the dark look with the window.
    void AddCheckBoxOffscreen(std::int32_t id, const char* text);
    void AddSeparator(std::int32_t id);
    // A self-drawn control's host view with the id, placed later.
    LNativeView* AddPaintControl(std::int32_t id, const LPaintControlFlags& options);
    // The text colour of static text id (opaque).
    void SetControlTextColor(std::int32_t id, const LRGBColor& color);
    // Button id becomes the push button that Return clicks.
    void SetDefaultButton(std::int32_t id);
    // Shows or hides a data column of list view id.
    void ShowListColumn(std::int32_t id, int column, bool show);
    // The control's rectangle in the window in pixels, below the tool bar;
    // zeros when it is missing.
    void GetControlRect(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                        std::int32_t* height);

    // Takes ownership of an object deleted with the window (appended).
    void AddOwned(LWindowDeleteChildSafeListItemBase* item);
    // Takes it out again without deleting it; false when it is not owned.
    bool RemoveOwned(LWindowDeleteChildSafeListItemBase* item);

    // Alive: a view that sits in a view tree, and not ending.
    bool IsAlive() const;
    // Whether the object is a window not yet deleted (main thread). The
    // controls of a closed window live on until the toolkit deletes them,
    // and their events may still name it.
    static bool Exists(const LWindow* window);
    // Draws dark: the dark theme is on and the window's own flag is set.
    bool UsesDarkTheme() const;
    // Turns the dark look off for the window, then for each window above it
    // (its top-level window) while that one has it: light background, no
    // dark title label, every control light.
    void DisableDarkTheme();
    const LWindowLifeRef& Life() const { return life_; }

    // Fields the desktop layer reads and writes.
    LNativeView* view = nullptr;                         // content view (top-level) or own view (embedded)
    bool destroying = false;                             // set by EndDialog; no command is delivered after
    LWindowDeleteChildSafeListItemBase* owned = nullptr; // owned objects, head first
    LTooltipBubble* tooltip = nullptr;                   // the bubble tooltip and its target view
    LNativeView* tooltipTarget = nullptr;
    LNativeWindow* nativeWindow = nullptr;               // the top-level window or panel
    LMacWindowManager* controller = nullptr;
    bool panel = false;
    bool topLevel = false;
    bool scrollsHorizontally = false;                    // embedded in a scroll view: show and hide act on it
    bool scrollsVertically = false;
    LScrollView* hostScrollView = nullptr;
    bool shown = false;                                  // set at the end of the first showing
    float dialogUnitX = 8.0f;                            // pixels per dialog unit
    float dialogUnitY = 17.0f;
    float baseUnitX = 8.0f;
    float baseUnitY = 17.0f;
    float charWidthPixels = 0;                           // average character size of the system font
    float charHeightPixels = 0;
    float charWidthPoints = 0;
    float charHeightPoints = 0;
    std::int32_t placementState = kLPlacementNone;
    bool themed = true;                                  // static texts take the dark text colour
    bool darkTheme = true;                               // the window's own dark-theme flag
    bool forceDark = false;
    LTitleBarLabel* titleBarLabel = nullptr;
    LString title;
    bool specApplied = false;
    bool acceptsModalTasks = true;
    bool modalRunning = false;
    bool refitting = false;                              // fitting itself to its screen and laying out again

private:
    const LWindowLifeRef life_;
};
// A window's life record, or none for no window.
inline LWindowLifeRef LLifeOfWindow(const LWindow* window) { return window ? window->Life() : nullptr; }

// The window bound to a view, or null.
LWindow* LGetWindowForView(LNativeView* view);
