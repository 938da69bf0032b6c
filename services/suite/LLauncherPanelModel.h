#pragma once
// The task list panel of the suite without its drawing: where each program
// group and its run button lie, which group the pointer is over, the tooltip
// and cursor that go with it, the button's colours, and the events a click
// sends (1: run the group's program, 2: open its web page). The paint
// control draws from it and feeds it the mouse.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/suite/LSuiteCatalogue.h"

struct LLauncherRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(std::int32_t x, std::int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct LLauncherRgb {
    int r, g, b;
    bool operator==(const LLauncherRgb&) const = default;
};

// The run button's look: the gradient's top and bottom colours, the frame.
struct LLauncherButtonLook {
    LLauncherRgb top, bottom, frame;
    bool innerFrame;
    const char* label;  // "Run It Now" installed, "Open App" not
};
LLauncherButtonLook LLauncherButtonColors(bool installed, bool hover, bool pressed);

// What a mouse step asks of the view.
struct LLauncherFeedback {
    bool tooltipChanged = false;
    std::string tooltip;  // the new tooltip ("" removes it)
    bool handCursor = false;
    std::vector<LLauncherRect> redraw;
    int event = 0;  // 0 none, 1 run, 2 web page
    int eventGroup = -1;
    bool launchMenu = false;  // the right click's "Launch..." menu
};

class LLauncherPanelModel {
public:
    // h and v: the dialog's horizontal and vertical units in pixels.
    LLauncherPanelModel(double h, double v) : h_(h), v_(v) {}

    void SetGroups(std::vector<LLauncherGroup> groups);
    const std::vector<LLauncherGroup>& Groups() const { return groups_; }

    // Lays the groups out for a panel width (less a visible scroller);
    // textHeight(group, width) answers the height of its title and
    // description at that width. Answers the content height.
    std::int32_t Layout(std::int32_t width, const std::function<std::int32_t(const LLauncherGroup&, std::int32_t)>& textHeight);
    const LLauncherRect& GroupRect(std::size_t i) const { return rects_[i].group; }
    const LLauncherRect& ButtonRect(std::size_t i) const { return rects_[i].button; }
    std::int32_t TextLeft() const;
    std::int32_t TextWidth() const { return textWidth_; }

    // The group under the point (-1: none) and whether it is on its button.
    int HitTest(std::int32_t x, std::int32_t y, bool* onButton = nullptr) const;
    // The tooltip for the group and the part of it under the pointer.
    std::string TooltipFor(std::size_t group, bool onButton) const;

    LLauncherFeedback MouseMove(std::int32_t x, std::int32_t y);
    LLauncherFeedback MouseExit();
    LLauncherFeedback LeftDown(std::int32_t x, std::int32_t y);
    LLauncherFeedback LeftUp(std::int32_t x, std::int32_t y);
    LLauncherFeedback RightDown(std::int32_t x, std::int32_t y);

    int HoveredGroup() const { return hovered_; }
    bool IsButtonHovered(std::size_t group) const { return group < rects_.size() && rects_[group].buttonHover; }
    bool IsPressed(std::size_t group) const { return group < rects_.size() && rects_[group].pressed; }
    bool TooltipShown() const { return tooltipShown_; }

private:
    struct Place {
        LLauncherRect group, button;
        bool buttonHover = false;
        bool pressed = false;
    };
    std::int32_t Round(double value) const { return static_cast<std::int32_t>(value + 0.5); }

    double h_, v_;
    std::vector<LLauncherGroup> groups_;
    std::vector<Place> rects_;
    std::int32_t width_ = 0;
    std::int32_t textWidth_ = 0;
    int hovered_ = -1;
    bool hoveredOnButton_ = false;
    bool tooltipShown_ = false;
};
