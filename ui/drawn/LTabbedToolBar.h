#pragma once
// The tabbed tool bar across the top of the main window: a strip of tab
// captions, under it the buttons of the active tab (image above caption), a
// help button and the share icons at the right end of the caption strip,
// and an overflow button whose menu lists the buttons that did not fit.
// Selecting a tab sends its command id at once; a button posts its command.
//
// The main window owns only the handle `LTabbedToolBar`; the control is
// `LTabbedToolBarPrivate`, a paint control on its own host view. Lengths are
// pixels. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/LString.h"
#include "graphics/LGuiFont.h"
#include "graphics/LGuiImage.h"
#include "ui/drawn/LDrawTimer.h"
#include "ui/drawn/LShareStrip.h"
#include "ui/framework/LKey.h"
#include "ui/framework/LPaintControl.h"

class LTabbedToolBar;
class LWindow;

// Button styles.
enum : std::uint32_t {
    kLToolPush = 1,
    kLToolCheck = 2,
    kLToolRadio = 4,
    kLToolSplit = 8,
    kLToolArrow = 16,
    kLToolSpace = 32,
    kLToolSeparator = 64,
};

// Tab flags.
enum : std::uint8_t { kLTabHidden = 2, kLTabOwnsCaption = 4, kLTabPressed = 32 };

inline constexpr std::uint32_t kLToolSuiteCommand = 98;
inline constexpr std::int32_t kLToolHelpImage = 327;

struct LToolBarButtonDef {
    std::uint8_t kind = 0;
    std::uint32_t command = 0;
    std::int16_t image = 0;
    const char* title = nullptr;  // not used by the tool bar
    const char* caption = nullptr;
    const char* tooltip = nullptr;
};

struct LToolBarTabDef {
    std::uint32_t command = 0;
    const char* caption = nullptr;  // null ends the table
    const LToolBarButtonDef* buttons = nullptr;
    std::int32_t buttonCount = 0;
};

// The style of a definition's kind.
std::uint32_t LToolBarStyleOfKind(std::uint8_t kind);

struct LToolBarButton {
    LToolBarButton() = default;
    ~LToolBarButton();
    LToolBarButton(const LToolBarButton&) = delete;
    LToolBarButton& operator=(const LToolBarButton&) = delete;

    std::uint32_t command = 0;
    std::uint32_t dropDownCommand = 0;
    std::int32_t image = 0;  // resource number; negative names it by its absolute value
    char caption[kLShortStringSize] = {};
    char tooltip[kLShortStringSize] = {};
    std::uint32_t style = 0;
    bool hovered = false, pressed = false, arrowPressed = false, tooltipShown = false;
    bool active = true, shown = false, hidden = false, overflow = false;
    bool fired = false, checked = false, disabled = false;
    std::int32_t x = 0, width = 0, y = 0, height = 0;
    LGuiStateImage images;
    bool imageTried = false;
    LKey shortcut;
    char shortcutText[kLShortStringSize] = {};

    bool IsGap() const { return style & (kLToolSpace | kLToolSeparator); }
};

struct LToolBarTab {
    std::uint32_t id = 0;
    char caption[kLShortStringSize] = {};
    std::vector<std::unique_ptr<LToolBarButton>> buttons;
    std::int32_t x = 0, width = 0, shrink = 0;
    std::uint8_t flags = 0;

    std::int32_t ButtonCount() const { return static_cast<std::int32_t>(buttons.size()); }
};

// A pen of the tool bar's colours: solid, one pixel wide.
struct LToolBarPen {
    bool flag = false;
    LRGBColor colour;
    float width = 1.0f;
};

// One colour scheme of the tool bar: two pens and three colours.
struct LToolBarColourScheme {
    LToolBarPen pen1;
    LToolBarPen pen2;
    LRGBColor colour1;
    LRGBColor colour2;
    LRGBColor colour3;
};

// The tool bar's colours for the light or the dark look: the background,
// the two border pens and the four schemes.
struct LToolBarColours {
    LRGBColor background;
    LToolBarPen borderPen1;
    LToolBarPen borderPen2;
    LToolBarColourScheme schemes[4];
    // Beside the schemes: the tab captions' text and the button area's
    // gradient from its top to its bottom.
    LRGBColor captionText;
    LRGBColor areaTop;
    LRGBColor areaBottom;
};
LToolBarColours LToolBarColoursFor(bool dark);

class LTabbedToolBarPrivate : public LPaintControl {
public:
    LTabbedToolBarPrivate();
    ~LTabbedToolBarPrivate() override;

    // --- Creation and metrics ---------------------------------------------------
    void Build(const LToolBarTabDef* tabs);
    void ComputeMetrics();
    void CreateFonts();
    // Empties the tab array and makes room for n tabs (nothing when n is the
    // capacity already).
    void ReallocateTabs(std::size_t n);
    std::size_t TabCapacity() const { return capacity_; }

    // --- Tabs and buttons ---------------------------------------------------------
    bool FindButton(std::uint32_t command, int* tab, int* index) const;
    void SelectTab(int index);
    bool HitTab(int tab, std::int32_t x, std::int32_t y, std::int32_t margin) const;
    int TabAt(std::int32_t x, std::int32_t y) const;
    bool HitHelp(std::int32_t x, std::int32_t y) const;
    LToolBarTab* ActiveTab();
    std::int32_t TabWidth(const LToolBarTab& tab);
    std::int32_t TabsWidth();
    std::int32_t CaptionTextWidth(const char* text);
    void InvalidateButton(const LToolBarButton& button);
    void InvalidateShareStrip();
    void HideShareStrip();
    void ShowShareStrip();
    void ShowOverflowMenu();
    void SetButtonTooltip(const char* text, const LAcceleratorEntry* table, int count);
    // Replaces what the slot holds by the icon of the number; for every
    // number but 327 a failed load falls back to the picture of that name.
    // True when the slot then holds an image.
    static bool LoadImage(int number, LGuiCocoaImage* slot);
    // Lays out the active tab's buttons without painting (what the next paint
    // shows); the paint runs the same pass.
    void LayoutButtons();

    // --- Paint-control overrides ----------------------------------------------------
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;
    void OnLeftDoubleClick(std::int32_t x, std::int32_t y) override { OnLeftDown(x, y); }
    void OnBackingScaleChanged(double scale) override;
    void OnDarkThemeChanged() override;
    void Paint(LPaintContext& context) override;

    // --- State ------------------------------------------------------------------------
    LTabbedToolBar* handle = nullptr;
    std::int32_t controlId = 0;
    std::vector<std::unique_ptr<LToolBarTab>> tabs;  // tab 0 is the hidden "File" tab
    int activeTab = 0;
    int hoveredTab = -1;
    int pressedTab = -1;
    LToolBarButton* pressedButton = nullptr;

    // Metrics (pixels).
    double scale = 1.0;
    std::int32_t captionStripHeight = 0;
    std::int32_t buttonAreaHeight = 0;
    std::int32_t topGap = 0;
    std::int32_t captionHeight = 0;
    std::int32_t minTabWidth = 0;
    std::int32_t tabGap = 0;
    std::int32_t captionMargin = 0;
    std::int32_t iconSize = 0;
    std::int32_t halfGap = 0;
    std::int32_t tabAreaRight = 0;
    std::int32_t imageBox = 0;

    bool dark = false;
    LToolBarColours colours;  // chosen with the look, again when it changes
    LFontDescription captionFont;
    LFontDescription buttonFont;

    // The help button.
    LGuiStateImage helpImage;
    std::int32_t helpX = 0, helpY = 0;
    bool helpHover = false;
    int helpPress = 0;
    bool helpPressedInside = false;
    bool helpTooltip = false;

    LShareStrip shareStrip;
    bool shareStripAllowed = true;

    std::int32_t overflowAnchor[4] = {};
    const LAcceleratorEntry* accelerators = nullptr;
    int acceleratorCount = 0;

    // The press-reset timer: 0.3 s after an immediate press.
    LDrawTimer pressResetTimer;

    static constexpr const char* kHelpToolTip = "Show the program help pages";

private:
    void LayoutButton(LToolBarButton& button, std::int32_t& cursor, bool leftToRight, std::int32_t height);
    void PaintButtonArea(LPaintContext& context);
    void PaintButton(LPaintContext& context, LToolBarButton& button);
    void FitButtons(LPaintContext* context);
    void SetViewToolTip(const char* text);
    void Post(std::uint32_t command);
    bool InButtonArea(std::int32_t y) const;
    void ClearTooltipFlags();

    std::size_t capacity_ = 0;
};

class LTabbedToolBar {
public:
    LTabbedToolBar() = default;
    ~LTabbedToolBar();
    LTabbedToolBar(const LTabbedToolBar&) = delete;
    LTabbedToolBar& operator=(const LTabbedToolBar&) = delete;

    // Makes the private object (the main window's constructor does this).
    void Construct();
    bool Create(LWindow* parent, const LToolBarTabDef* tabs, const LAcceleratorEntry* table, int count,
                std::int32_t id);
    void SetPosition(std::int32_t* y, std::int32_t width);
    std::int32_t GetHeight() const;
    std::int32_t GetActiveTab() const;
    void SelectTab(int index);
    void HideButton(std::uint32_t command, bool hide);
    void HideTabButton(int tab, std::uint32_t command, bool hide);
    void EnableButton(std::uint32_t command, bool enable);
    void SetButtonText(std::uint32_t command, const char* text);
    void SetDropDownCommand(std::uint32_t command);
    void SetButtonShortcuts(const LAcceleratorEntry* table, int count);
    double GetBackingScale() const;
    // Where a bubble tip about the button with the command points (screen
    // pixels): below the middle of the button in the active tab, kept
    // rnd(1.25 dx) inside the bar's right end; for a button that did not fit,
    // the overflow button. False for a hidden button, one left out with the
    // overflow button not shown, or no such button.
    bool BubbleTipPoint(std::uint32_t command, std::int32_t* x, std::int32_t* y) const;
    // Shows the parent window's bubble tip with the text (and the title in
    // bold above it; null for none) at that point, hiding its previous tip;
    // nothing where BubbleTipPoint answers false.
    void ShowBubbleTip(std::uint32_t command, const char* text, const char* title = nullptr);
    void OnClose() {}

    LTabbedToolBarPrivate* impl = nullptr;
};
