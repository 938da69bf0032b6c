#pragma once
// LStatusBar: the self-drawn status bar along the bottom of a main window.
// Up to eight parts lie side by side, each with an optional icon, a text, a
// tooltip and a command id that a click sends (-1: none). The bar draws on a
// paint-control view with the id 800 in the window's view, 30 points high.
// Every operation does nothing while the bar has no view or no window.
// Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGuiFont.h"
#include "graphics/LGuiImage.h"
#include "ui/framework/LNativeTypes.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LPaintControl.h"

class LStatusBar;
class LWindow;

inline constexpr std::int32_t kLStatusBarId = kLInfoStripId;
inline constexpr int kLStatusBarMaxParts = 8;

struct LStatusBarPart {
    char text[kLShortStringSize] = {};
    char tooltip[kLShortStringSize] = {};
    std::uint32_t width = 0;  // pixels
    LGuiImage icon;           // may be empty
    std::int32_t command = -1;
};

// The paint-control part of the bar: hands the view's events to it.
class LStatusBarPainter : public LPaintControl {
public:
    explicit LStatusBarPainter(LStatusBar* bar) : bar_(bar) {}
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnMouseLeave() override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void Paint(LPaintContext& context) override;

private:
    LStatusBar* bar_;
};

class LStatusBar {
public:
    LStatusBar();
    ~LStatusBar();
    LStatusBar(const LStatusBar&) = delete;
    LStatusBar& operator=(const LStatusBar&) = delete;

    // Binds to the window of the view: one part as wide as the window, the
    // bar placed as the bottom strip of the window's client area.
    bool Create(LNativeView* parentView);
    // Part widths from right edges in pixels (-1: all that remains); at most
    // eight parts are kept; a count of 0 only redraws.
    void SetPartCount(int count, const std::int32_t* rightEdges);
    // Copies the text (at most 4,095 bytes) into part 0..7 and raises the count
    // to cover it.
    void SetPartText(const char* text, int index);
    void SetPartTooltip(const char* text, int index);
    void SetPartCommand(std::int32_t command, int index);
    void SetPartIcon(const LGuiImage& icon, int index);
    void OnMouseMove(std::int32_t x);
    void OnMouseExit();
    void OnClick(std::int32_t x);
    void UpdateFont();
    void Paint(LPaintContext& context);

    // The bar's height in pixels: 30 points at the window's backing scale.
    std::int32_t Height() const;
    // The part under x (pixels), or -1.
    int PartAt(std::int32_t x) const;

    LStatusBarPainter painter;
    LNativeView* parentView = nullptr;
    LStatusBarPart parts[kLStatusBarMaxParts];
    int partCount = 0;
    bool tooltipShown = false;
    float fontSize = kLSystemFontSize;  // pixels of the window's view font

private:
    bool Ready() const;
    void Redraw();
};
