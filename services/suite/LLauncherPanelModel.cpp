/*
 * Keeps the rectangles and mouse state of the groups and answers each mouse step with a list of
 * wishes for the view, which it never touches itself. rects_ runs parallel to groups_: SetGroups
 * sizes it, Layout fills it, and the hit tests read it. Until Layout has run the rectangles are
 * empty and no point hits a group. A button click takes two steps: LeftDown marks the button, and
 * LeftUp sends the event if the pointer is still on it.
 */
#include "services/suite/LLauncherPanelModel.h"

#include <algorithm>
#include <cstdio>

#include "foundation/text/LString.h"

namespace {

int Cap(int value) { return std::clamp(value, 0, 255); }

// A factor above 1 can push a channel past 255, so each result is capped after its fraction is
// dropped.
LLauncherRgb Scaled(const LLauncherRgb& c, double factor) {
    return {Cap(static_cast<int>(c.r * factor)), Cap(static_cast<int>(c.g * factor)), Cap(static_cast<int>(c.b * factor))};
}

}  // namespace

// Pressed wins over hover. For an installed program under the pointer, 83, 215, 192 becomes 113,
// 245, 222, and the top of the gradient 118, 255, 233, with green capped from 257.
LLauncherButtonLook LLauncherButtonColors(bool installed, bool hover, bool pressed) {
    LLauncherRgb base = installed ? LLauncherRgb{83, 215, 192} : LLauncherRgb{83, 215, 92};
    if (pressed) {
        base = {Cap(base.r - 10), Cap(base.g - 40), Cap(base.b - 30)};
    } else if (hover) {
        base = {Cap(base.r + 30), Cap(base.g + 30), Cap(base.b + 30)};
    }
    return {Scaled(base, 1.05), Scaled(base, 0.87), pressed ? LLauncherRgb{209, 209, 209} : LLauncherRgb{129, 130, 135},
            pressed, installed ? "Run It Now" : "Open App"};
}

void LLauncherPanelModel::SetGroups(std::vector<LLauncherGroup> groups) {
    groups_ = std::move(groups);
    // Fresh places also drop any hover or press mark, which would otherwise belong to a group of
    // the old list.
    rects_.assign(groups_.size(), Place{});
    hovered_ = -1;
    hoveredOnButton_ = false;
    tooltipShown_ = false;
}

std::int32_t LLauncherPanelModel::TextLeft() const { return Round(1.5 * h_); }

// With h 8 and width 600, the text runs from 12 to 460 (448 wide) and the button from 472 to 584,
// leaving 12 between them and 16 at the right edge. On a very narrow panel the text width stops at
// 0.
std::int32_t LLauncherPanelModel::Layout(
    std::int32_t width, const std::function<std::int32_t(const LLauncherGroup&, std::int32_t)>& textHeight) {
    width_ = width;
    const std::int32_t u = Round(h_), a = Round(1.5 * h_), b = Round(13.5 * h_);
    textWidth_ = std::max(0, width - b - a - 4 * u);
    const std::int32_t buttonHeight = Round(1.8 * v_);
    const std::int32_t spacing = Round(0.7 * v_);
    std::int32_t y = 0;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const std::int32_t text = textHeight ? textHeight(groups_[i], textWidth_) + 1 : 0;
        // The taller of text and button sets the height. With v 17 the button is 31 and the
        // spacing 12, so a text of 60 gives 72 and one of 20 gives 43.
        const std::int32_t height = std::max(text, buttonHeight) + spacing;
        Place& place = rects_[i];
        place.group = {0, y, width, y + height};
        const std::int32_t buttonTop = y + (height - buttonHeight) / 2;
        place.button = {width - b + a - 4 * u, buttonTop, width - 2 * u, buttonTop + buttonHeight};
        y += height;
    }
    return y;
}

// Rectangles leave out their right and bottom edges, so a point on the border of two groups
// belongs to the lower one alone.
int LLauncherPanelModel::HitTest(std::int32_t x, std::int32_t y, bool* onButton) const {
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].group.Contains(x, y)) continue;
        if (onButton) *onButton = rects_[i].button.Contains(x, y);
        return static_cast<int>(i);
    }
    if (onButton) *onButton = false;
    return -1;
}

// A name too long for the buffer is cut off; an index past the list gives an empty text.
std::string LLauncherPanelModel::TooltipFor(std::size_t group, bool onButton) const {
    if (group >= groups_.size()) return {};
    const LLauncherGroup& g = groups_[group];
    char text[kLShortStringSize];
    if (onButton) {
        std::snprintf(text, sizeof text, g.installed ? "Click to run %s" : "Click to install and run %s",
                      g.program->fullName);
    } else {
        std::snprintf(text, sizeof text, "Click to visit the webpage for %s", g.program->fullName);
    }
    return text;
}

LLauncherFeedback LLauncherPanelModel::MouseMove(std::int32_t x, std::int32_t y) {
    LLauncherFeedback feedback;
    bool onButton = false;
    const int group = HitTest(x, y, &onButton);
    if (group < 0) {
        if (hovered_ >= 0) {
            feedback.redraw.push_back(rects_[static_cast<std::size_t>(hovered_)].group);
            rects_[static_cast<std::size_t>(hovered_)].buttonHover = false;
        }
        hovered_ = -1;
        // A changed tooltip with empty text tells the view to remove it.
        if (tooltipShown_) {
            tooltipShown_ = false;
            feedback.tooltipChanged = true;
        }
        return feedback;
    }
    feedback.handCursor = true;
    for (Place& place : rects_) place.buttonHover = false;
    rects_[static_cast<std::size_t>(group)].buttonHover = onButton;
    // Moving within the same part of the same group asks for no redraw. On a change of group the
    // old one is redrawn too, or its hover look would stay behind.
    if (group != hovered_ || onButton != hoveredOnButton_ || !tooltipShown_) {
        feedback.tooltipChanged = true;
        feedback.tooltip = TooltipFor(static_cast<std::size_t>(group), onButton);
        tooltipShown_ = true;
        if (hovered_ >= 0 && hovered_ != group) feedback.redraw.push_back(rects_[static_cast<std::size_t>(hovered_)].group);
        feedback.redraw.push_back(rects_[static_cast<std::size_t>(group)].group);
    }
    hovered_ = group;
    hoveredOnButton_ = onButton;
    return feedback;
}

// Clears the press marks as well, so a button pressed before the pointer left sends nothing on
// release. The redraw covers the whole list, down to the last group's bottom.
LLauncherFeedback LLauncherPanelModel::MouseExit() {
    LLauncherFeedback feedback;
    for (Place& place : rects_) {
        place.buttonHover = false;
        place.pressed = false;
    }
    hovered_ = -1;
    hoveredOnButton_ = false;
    if (tooltipShown_) feedback.tooltipChanged = true;
    tooltipShown_ = false;
    feedback.redraw.push_back({0, 0, width_, rects_.empty() ? 0 : rects_.back().group.bottom});
    return feedback;
}

// Outside the button the web page event is sent on the press itself; on the button only the mark
// is set.
LLauncherFeedback LLauncherPanelModel::LeftDown(std::int32_t x, std::int32_t y) {
    LLauncherFeedback feedback;
    bool onButton = false;
    const int group = HitTest(x, y, &onButton);
    if (group < 0) return feedback;
    if (onButton) {
        rects_[static_cast<std::size_t>(group)].pressed = true;
        feedback.redraw.push_back(rects_[static_cast<std::size_t>(group)].button);
    } else {
        feedback.event = 2;
        feedback.eventGroup = group;
    }
    return feedback;
}

LLauncherFeedback LLauncherPanelModel::LeftUp(std::int32_t x, std::int32_t y) {
    LLauncherFeedback feedback;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].pressed) continue;
        rects_[i].pressed = false;
        feedback.redraw.push_back(rects_[i].button);
        bool onButton = false;
        // The release must hit the button that was pressed: pressing one and letting go over
        // another clears the mark and sends no event. The tooltip must also be showing, which a
        // mouse move over a group brings about.
        if (tooltipShown_ && HitTest(x, y, &onButton) == static_cast<int>(i) && onButton) {
            feedback.event = 1;
            feedback.eventGroup = static_cast<int>(i);
        }
    }
    return feedback;
}

LLauncherFeedback LLauncherPanelModel::RightDown(std::int32_t x, std::int32_t y) {
    LLauncherFeedback feedback;
    bool onButton = false;
    if (HitTest(x, y, &onButton) >= 0 && onButton) feedback.launchMenu = true;
    return feedback;
}
