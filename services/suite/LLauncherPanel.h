#pragma once
// The suite's task list panel: a self-drawn control listing one group per
// program (its full name, its description and a run button), with hover,
// tooltips, the pointing hand over groups, and clicks reported as events
// (1: run the group's program, 2: open its web page) and the right click on
// a button as the "Launch..." menu request. It is a scrolling paint control:
// the list is measured for the scroll view and painted where it is scrolled
// to.

#include "graphics/LGuiFont.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/suite/LLauncherPanelModel.h"
#include "ui/framework/LScrollView.h"

class LWindow;

class LLauncherPanel : public LScrollingPaintControl {
public:
    using EventSink = std::function<void(int event, const LLauncherGroup& group)>;

    LLauncherPanel(EventSink onEvent, std::function<void()> onLaunchMenu);
    // Makes the host view with the id in the window (a scroll view around
    // the drawn list) and binds to it.
    bool Create(LWindow* window, std::int32_t id);
    // Places the panel in the window (pixels), measures the list and sets
    // the scroll extent from it.
    void Place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The groups afresh, scrolled to the top.
    void SetGroups(std::vector<LLauncherGroup> groups);
    const LLauncherPanelModel& Model() const { return model_; }
    // The tooltip the view shows now ("" none).
    const std::string& Tooltip() const { return tooltip_; }
    // The fonts it paints with: program titles, descriptions, button labels.
    const LGuiFont& TitleFont() const { return titleFont_; }
    const LGuiFont& TextFont() const { return textFont_; }
    const LGuiFont& ButtonFont() const { return buttonFont_; }

    // Paints the visible area, or (measure) answers the list's size at the
    // visible width.
    void Paint(LPaintContext& context, std::int32_t* height, std::int32_t* width, bool measure) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnMouseLeave() override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;

private:
    void Apply(const LLauncherFeedback& feedback);
    // The list's height at the visible width; a list taller than the panel
    // is laid out at the width the scroller leaves.
    std::int32_t Measure(LPaintContext& context, std::int32_t* width);
    void PaintList(LPaintContext& context, std::int32_t left, std::int32_t top, std::int32_t width,
                   std::int32_t height);
    std::int32_t TextHeight(LPaintContext& context, const LLauncherGroup& group, std::int32_t textWidth);
    bool Dark() const;

    LWindow* window_ = nullptr;
    std::int32_t id_ = 0;
    LLauncherPanelModel model_{8, 17};
    EventSink onEvent_;
    std::function<void()> onLaunchMenu_;
    std::string tooltip_;
    bool handShown_ = false;
    // Where the panel was placed (width 0: not yet).
    std::int32_t placeX_ = 0, placeY_ = 0, placeWidth_ = 0, placeHeight_ = 0;
    // The list's fonts: program titles (bold in the dark look), their
    // descriptions and the run buttons' labels; made for the look they were
    // made in.
    LGuiFont titleFont_, textFont_, buttonFont_;
    int fontsDark_ = -1;
    void MakeFonts();
};
