#pragma once
// LTabBar: a self-drawn strip of document tabs on a paint-control host view.
//
// Tabs lie side by side from their measured text widths, starting half the
// bar's height from the left. When they do not fit, two arrow buttons scroll
// the strip (press and hold repeats every 10 ms; on release the strip slides
// in 500 ms to a whole tab). Tabs may show close buttons, the bar an optional
// new-tab button. User actions reach the owner window at once as commands
// (id, notify code 0); an id of 0 is not sent. The owner reads
// `closeRequested` and `contextTab` while it handles the close and context
// commands.
//
// Lengths are pixels of the host view; H and W are the bar's height and
// width. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/LString.h"
#include "ui/drawn/LDrawTimer.h"
#include "ui/framework/LKey.h"
#include "ui/framework/LNativeTypes.h"
#include "ui/framework/LPaintControl.h"

struct LTab {
    char title[kLShortStringSize] = {};
    char toolTip[kLShortStringSize] = {};   // empty: no tooltip
    char subtitle[kLShortStringSize] = {};  // drawn after the title, smaller
    std::uint64_t userData = 0;
    bool closable = true;
    LPixelRect rcTab, rcTitle, rcSubtitle, rcClose;
    std::int32_t width = 0;
};

class LTabBar : public LPaintControl {
public:
    LTabBar();
    // Stops both timers before the tabs go.
    ~LTabBar() override;

    // Binds to the host view and makes the window the owner.
    bool Attach(LWindow* window, std::int32_t id) override;

    // --- Tabs (each change lays the strip out again) -------------------------
    LTab* AddTab(const char* title, std::uint64_t userData);
    LTab* AddTabText(const char* title) { return AddTab(title, 0); }
    // Forgets every pointer to the tab (selection, hover, presses and the
    // owner's close and context tabs), frees it and clamps the scrolling.
    void RemoveTab(LTab* tab);
    void RemoveTabAt(int index);
    // Selects without sending a command and scrolls the tab into view.
    void SelectTab(LTab* tab);
    void SelectTabAt(int index);
    int GetSelectedIndex() const;
    // Makes the tab the hot one (null allowed; a tab not in the bar is ignored).
    void SetCurrentTab(LTab* tab);
    void ShowCloseButtons(bool show);
    int TabCount() const { return static_cast<int>(tabs_.size()); }
    LTab* TabAt(int index) const;

    // --- Geometry (public for the owner and for checks) ----------------------
    void Relayout();
    void ScrollIntoView(LTab* tab);
    void StartSlide(LTab* tab, int milliseconds);
    std::int32_t MeasureTab(const LTab& tab);
    std::int32_t MeasureText(const char* text, std::int32_t pixelSize);
    std::int32_t VisibleRight() const;
    std::int32_t TotalWidth() const;
    bool IsOverflowing() const;
    std::int32_t MaxScroll() const;
    bool CanScrollLeft() const;
    bool CanScrollRight() const;
    void ClampScroll();
    bool HitLeftArrow(int x, int y) const;
    bool HitRightArrow(int x, int y) const;
    LTab* HitTab(int x, int y) const;
    LTab* HitClose(int x, int y) const;
    bool HitNewTab(int x, int y) const;
    bool IsPartlyVisible(const LTab& tab) const;
    void ScrollLeftStep();
    void ScrollRightStep();
    // The timers' work: 1 the arrow repeat, 2 the slide.
    void OnAnimationTimer(int id);

    // The second button pair (used only with `alternateClose`).
    void OnAlternateDown(int x, int y);
    void OnAlternateUp(int x, int y);
    // Focus loss: forgets the pressed tab; answers false.
    bool ResetMarkedTab();

    // --- Host view callbacks --------------------------------------------------
    void OnMouseLeave() override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnRightUp(std::int32_t x, std::int32_t y) override;
    void OnLeftDoubleClick(std::int32_t x, std::int32_t y) override;
    void OnKillFocus() override { ResetMarkedTab(); }
    void OnSize(std::int32_t width, std::int32_t height) override;
    void Paint(LPaintContext& context) override;

    // --- State the owner configures and reads ---------------------------------
    LWindow* owner = nullptr;
    std::int32_t controlId = 0;
    LTab* selected = nullptr;
    LTab* hot = nullptr;
    LTab* pressed = nullptr;
    LTab* closeRequested = nullptr;
    LTab* contextTab = nullptr;
    bool selectedInView = true;
    bool showCloseButtons = false;
    LTab* closeHot = nullptr;
    LTab* closePressed = nullptr;
    bool alternateClose = false;
    bool leftArrowHot = false, rightArrowHot = false;
    bool leftArrowHeld = false, rightArrowHeld = false;
    bool leftRepeating = false, rightRepeating = false;
    std::int32_t scrollOffset = 0;  // never positive
    float titleFontScale = 0.0f;    // 0: 1.3
    struct AnimationState {
        std::int32_t from = 0;
        std::int32_t to = 0;
        std::uint64_t steps = 0;
        std::uint64_t step = 0;
    } animation;
    LPixelRect newTabRect;
    bool newTabEnabled = false, newTabHot = false, newTabPressed = false;
    bool fixedWidth = false;
    std::int32_t fixedTabWidth = 0;
    std::uint16_t selectCommand = 0;
    std::uint16_t afterSelectCommand = 0;
    std::uint16_t closeCommand = 0;
    std::uint16_t contextCommand = 0;
    std::uint16_t newTabCommand = 0;
    std::uint16_t newTabAltCommand = 0;
    LKey closeShortcut;

    // The hover texts of the close buttons and of the new-tab button, set by
    // the constructor.
    LShortString closeToolTip;
    LShortString newTabToolTip;

private:
    std::int32_t DUx() const;
    float DUy() const;
    std::int32_t R(float k) const;
    std::int32_t RoundH(float k) const;
    std::int32_t Baseline() const { return Height() - RoundH(0.1f); }
    std::int32_t CloseAllowance() const;
    std::int32_t CloseGlyph() const;
    std::int32_t TitlePixelSize() const;
    std::int32_t SubtitlePixelSize() const;
    std::int32_t RightArrowEdge() const;
    bool Contains(const LTab* tab) const;
    void Send(std::uint16_t command);
    void Redraw();
    void SetViewToolTip(const char* text);
    void RepeatStep(bool left);
    void SnapLeft();
    void SnapRight();
    bool SufficientlyVisible(const LTab& tab) const;

    std::vector<std::unique_ptr<LTab>> tabs_;
    // Destroyed first (declared last): no timer fires into freed tabs.
    LDrawTimer repeatTimer_;
    LDrawTimer slideTimer_;
};
