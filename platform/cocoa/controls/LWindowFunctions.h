#pragma once
// The plain functions through which portable windows reach the desktop layer:
// creating the native side of a top-level or embedded window, its first
// showing and its destruction, geometry in framework pixels, keeping a window
// on its screen, and saving and restoring its placement.
//
// Framework pixels are backing pixels: points (Qt's logical pixels) times the
// backing scale of the screen. Screens to the right of the primary screen are
// placed after its pixel width, screens below it after its pixel height. All
// functions run on the main thread and do nothing (or answer 0, null or false)
// for a missing window or view.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

// Style bits of a top-level window.
inline constexpr std::uint32_t kLWindowTitled = 1;
inline constexpr std::uint32_t kLWindowClosable = 2;
inline constexpr std::uint32_t kLWindowMiniaturizable = 4;
inline constexpr std::uint32_t kLWindowResizable = 8;
inline constexpr std::uint32_t kLWindowTexturedBackground = 0x100;

// The control id of the information strip a window view may hold; while it
// exists its height (30 points) counts in the window's heights.
inline constexpr std::int32_t kLInfoStripId = 800;

// Creation and destruction.
// The native window of a top-level LWindow: width and height in pixels
// (0 counts as 1), centred on the owner view's screen (else the primary).
void LWindowCreate(LWindow* window, std::int32_t width, std::int32_t height, std::uint32_t styleMask, bool panel,
                   LNativeView* ownerView);
// The view of an embedded window inside the parent's view, in a scroll view
// when either scroller is asked for; answers the window's new view.
LNativeView* LWindowCreateEmbeddedView(LWindow* window, LWindow* parent, bool horizontalScroller,
                                       bool verticalScroller);
// The first showing: OnInitDialog, the posted 'wrdy', placement by mode (when
// OnInitDialog placed nothing), UpdateControls, shown, and then showing.
void LWindowPrepareToShow(LWindow* window, int mode, bool show);
// Shows a top-level window that was prepared hidden and has it paint its
// first frame now: waits (pumping events as LPaintShownWindows does) until
// the desktop has put it on screen, for at most timeoutMs milliseconds.
void LWindowShowAndPaint(LWindow* window, int timeoutMs);
// Destroys the native side: OnDestroy, "LMacWindowDestroyNotification" with
// the view, owned objects deleted, bindings cleared, the native window closed
// (its deletion deferred until the current event has been handled), and the
// owner's window enabled again.
void LWindowDestroy(LWindow* window);
// Takes a window that is going away off its native side without calling it
// back: bindings cleared, record removed, native window closed.
void LWindowReleaseNative(LWindow* window);
// Detaches the paint controls of every view below the view.
void LViewDestroyPaintControls(LNativeView* view);

// Geometry.
void LWindowGetSize(LWindow* window, std::int32_t* width, std::int32_t* height);
std::int32_t LWindowGetToolbarHeight(LNativeView* view);
std::int32_t LWindowGetStripHeight(LNativeView* view);
void LWindowSetRect(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    bool keepOnScreen);
void LWindowMove(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
void LWindowSetSize(LWindow* window, std::int32_t width, std::int32_t height, bool animate);
void LEmbeddedWindowSetSize(LWindow* window, std::int32_t width, std::int32_t height);
void LEmbeddedWindowSetRect(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height);
void LWindowSetViewRect(LWindow* window, LNativeView* view, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height);
void LWindowSetMinSize(LWindow* window, std::int32_t width, std::int32_t height);
void LWindowGetViewScreenPos(LWindow* window, LNativeView* view, std::int32_t* x, std::int32_t* y);
void LWindowRectToScreen(LWindow* window, LNativeView* view, LPixelRect* rect);
// The screen point (points, origin at the bottom left of the primary screen)
// of a position in window pixels.
void LWindowPixelToScreenPoint(LWindow* window, std::int32_t x, std::int32_t y, double* screenX, double* screenY);
// The frame height less the content height in pixels; 0 without a window.
std::int32_t LGetTitleBarHeight(LWindow* window);
// The backing scale of the screen that shows the view's window (the primary
// screen without one); never below 1.
double LViewGetBackingScale(LNativeView* view);
// The backing scale of the primary screen (1 without screens).
double LMainScreenBackingScale();
// The visible area of the screen that shows the view's window (the primary
// screen without one); all zero without screens.
void LGetWorkAreaForView(LNativeView* view, LPixelRect* rect);

// Placement under a settings section: "X", "Y", "Width", "Height" and
// "Maximized". Restoring keeps the window inside the work area; the height
// stored by saving is the one restoring expects, so saving, restoring and
// saving again stores the same values.
void LWindowRestorePlacement(LWindow* window, const char* section, std::int32_t defaultWidth,
                             std::int32_t defaultHeight, std::int32_t minimumWidth, std::int32_t minimumHeight,
                             bool maximiseByDefault);
void SaveWindowPlacement(LWindow* window, const char* section);

// Helpers of the portable window's own operations.
bool LViewIsInViewTree(LNativeView* view);
void LWindowSetModalLevel(LWindow* window);
void LWindowAttachChild(LWindow* owner, LWindow* child);
void LWindowDetachChild(LWindow* owner, LWindow* child);
void LWindowSetCloseByEsc(LWindow* window, bool close);
// A panel floats and stays visible while the application is inactive.
void LWindowMakeFloatingPanel(LWindow* window);
bool LWindowIsAtModalLevel(LWindow* window);
// The application's main window: the last active window that is no panel.
bool LWindowIsApplicationMainWindow(LWindow* window);
void LWindowToggleToolbar(LWindow* window);
// Lays the window's controls out again: a top-level window through its
// resizable handler, an embedded window in its view's size.
void LWindowRelayoutControls(LWindow* window);
