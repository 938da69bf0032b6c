/*
 * Paints a heading and one line per suite task, each with an icon, the task's text and a link, and
 * answers the mouse over them. SetGroups fills the rows without positions; each Paint runs Layout
 * with the fonts of its context, and hit testing, hovering and clicks use the rectangles from that
 * last layout. hovered_ is an index into the rows, -1 for none, and Hover keeps the colours,
 * tooltip and cursor in step with it.
 */
#include "services/suite/LFeaturedPanel.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "services/suite/LLauncherDrawing.h"
#include "ui/framework/LWindow.h"

namespace {

constexpr const char kHeading[] = "Featured Tasks";
constexpr const char kLinkText[] = "Open App";
constexpr int kTaskIconResource = 331;
// Size steps above the system font size.
constexpr LLauncherFontStep kFeaturedTextFont{-2, false, false};
constexpr LLauncherFontStep kLinkFont{-2, false, true};
constexpr LLauncherFontStep kTitleFont{2, true, false};

}  // namespace

LFeaturedPanel::LFeaturedPanel(EventSink onEvent, std::function<void()> onLaunchMenu)
    : onEvent_(std::move(onEvent)), onLaunchMenu_(std::move(onLaunchMenu)) {}

bool LFeaturedPanel::Create(LWindow* window, std::int32_t id) {
    // The paint control must exist under this id before Attach. window_ is set only once both
    // succeed, which is why Dark and Hover test it.
    if (!window || !window->AddPaintControl(id, LPaintControlFlags{})) return false;
    if (!Attach(window, id)) return false;
    window_ = window;
    id_ = id;
    h_ = window->dialogUnitX;
    v_ = window->dialogUnitY;
    icon_.LoadResource(std::to_string(kTaskIconResource).c_str());
    LLauncherMakeFont(textFont_, window, kFeaturedTextFont);
    LLauncherMakeFont(linkFont_, window, kLinkFont);
    LLauncherMakeFont(titleFont_, window, kTitleFont);
    return true;
}

void LFeaturedPanel::SetGroups(const std::vector<LLauncherGroup>& groups) {
    rows_.clear();
    for (const LLauncherGroup& group : groups) {
        if (strcasecmp(group.program->shortName, kLSuiteOwnProgram) == 0) continue;
        // The rows keep the program and task pointers, so the objects behind them must outlive the
        // rows. Both rectangles stay empty until the next Layout.
        for (const LSuiteTask* task : group.tasks) rows_.push_back(Row{LSuiteTile{group.program, task}, {}, {}});
    }
    // The old index may lie past the end of the new rows; Redraw skips it then, while the tooltip
    // and cursor are still reset.
    if (hovered_ >= 0) Hover(-1);
    hovered_ = -1;
    Invalidate();
}

// With h_ 10 and v_ 20, the heading takes 28 and each row 24, so the first row spans y 28 to 52. A
// text 100 wide and a link 50 wide put the link at 30 + 100 + 33 = 163, ending at 213.
void LFeaturedPanel::Layout(const std::function<std::int32_t(const char*)>& textWidth) {
    headingHeight_ = Round(1.4 * v_);
    const std::int32_t rowHeight = Round(1.2 * v_);
    const std::int32_t iconColumn = Round(3 * h_);
    const std::int32_t linkGap = Round(3.3 * h_);
    const std::int32_t linkWidth = textWidth ? textWidth(kLinkText) : 0;
    std::int32_t y = headingHeight_;
    for (Row& row : rows_) {
        const std::int32_t text = textWidth ? textWidth(row.tile.task->task) : 0;
        const std::int32_t linkLeft = iconColumn + text + linkGap;
        row.link = {linkLeft, y, linkLeft + linkWidth, y + rowHeight};
        // The row reacts from the left edge to the link's end, including the gap between them, but
        // not to the right of the link.
        row.rect = {0, y, row.link.right, y + rowHeight};
        y += rowHeight;
    }
}

int LFeaturedPanel::HitTest(std::int32_t x, std::int32_t y) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].rect.Contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

LSuiteTile LFeaturedPanel::HoveredTile() const {
    return hovered_ >= 0 ? rows_[static_cast<std::size_t>(hovered_)].tile : LSuiteTile{};
}

bool LFeaturedPanel::Dark() const { return window_ && window_->UsesDarkTheme(); }

void LFeaturedPanel::Paint(LPaintContext& context) {
    const bool dark = Dark();
    const LDrawTextFormat oneLine{};
    const auto measure = [&](const char* text) {
        // The address is compared, not the characters. Layout passes kLinkText itself, so the link
        // is measured in its own font.
        context.font = text == kLinkText ? linkFont_ : textFont_;
        float w = 0, hgt = 0;
        context.MeasureText(&w, &hgt, text, LBoundingBox2T<float>{0, 0, 0, 0}, oneLine);
        // Rounds up so the text is not given too little room: 41.2 becomes 42, while 41 stays 41.
        return static_cast<std::int32_t>(w + 0.999f);
    };
    // Text can only be measured with a paint context, so positions are worked out here, before any
    // row is drawn.
    Layout(measure);

    const float width = float(context.rect.x + context.rect.width);
    context.font = titleFont_;
    LLauncherDrawText(context, kHeading, 0, 0, width, float(headingHeight_), 0,
                      dark ? LLauncherColor(255, 255, 255) : LLauncherColor(0, 0, 0), 1, 0);

    // Must match the icon column in Layout, or the text would run out of line with its link.
    const std::int32_t iconColumn = Round(3 * h_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const bool hovered = hovered_ == static_cast<int>(i);
        const std::int32_t height = row.rect.bottom - row.rect.top;
        // The icon is the largest square that leaves a margin: column 30 and height 24 give side
        // 22, drawn at x 4 and 1 below the row's top. Very small units can leave no side at all.
        const std::int32_t side = std::min(iconColumn, height) - 2;
        if (side > 0) icon_.DrawAlpha(&context, (iconColumn - side) / 2, row.rect.top + (height - side) / 2, side, side, 1.0f);
        const LGuiColorAlpha ink = dark ? (hovered ? LLauncherColor(63, 200, 230) : LLauncherColor(160, 217, 255))
                                        : (hovered ? LLauncherColor(0, 50, 198) : LLauncherColor(0, 0, 0));
        context.font = textFont_;
        LLauncherDrawText(context, row.tile.task->task, float(iconColumn), float(row.rect.top), width,
                          float(row.rect.bottom), 0, ink, 1, 0);
        context.font = linkFont_;
        LLauncherDrawText(context, kLinkText, float(row.link.left), float(row.link.top), width, float(row.link.bottom), 0,
                          dark ? LLauncherColor(83, 215, 92) : LLauncherColor(30, 144, 0), 1, 0);
    }
}

void LFeaturedPanel::Redraw(int row) {
    // Accepts -1 and outdated indexes, so Hover can pass the old and new row unchecked.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    const LLauncherRect& r = rows_[static_cast<std::size_t>(row)].rect;
    // Reaches at least to the control's right edge, since the row's text is drawn with the full
    // width as its limit.
    InvalidateRect(r.left, r.top, std::max(r.right, Width()) - r.left, r.bottom - r.top);
}

void LFeaturedPanel::Hover(int row) {
    // Moving within one row ends here, without repainting or setting the tooltip again.
    if (row == hovered_) return;
    Redraw(hovered_);
    hovered_ = row;
    Redraw(hovered_);
    if (row >= 0) {
        char text[kLShortStringSize];
        std::snprintf(text, sizeof text, "Click to run %s", rows_[static_cast<std::size_t>(row)].tile.program->fullName);
        tooltip_ = text;
        if (!handShown_) LSetPointingHandCursor();
        handShown_ = true;
    } else {
        tooltip_.clear();
        // The arrow is restored only if this panel had set the hand; going from row to row keeps
        // the hand.
        if (handShown_) LCursorSetArrow();
        handShown_ = false;
    }
    if (window_) LViewSetToolTip(LWindowGetControlView(window_, id_), tooltip_.c_str());
}

void LFeaturedPanel::OnMouseMove(std::int32_t x, std::int32_t y) { Hover(HitTest(x, y)); }

void LFeaturedPanel::OnMouseLeave() { Hover(-1); }

void LFeaturedPanel::OnLeftDown(std::int32_t x, std::int32_t y) {
    // Tests the click's own position rather than hovered_, so it does not depend on an earlier
    // mouse move.
    const int row = HitTest(x, y);
    if (row >= 0 && onEvent_) onEvent_(1, rows_[static_cast<std::size_t>(row)].tile);
}

void LFeaturedPanel::OnRightDown(std::int32_t x, std::int32_t y) {
    // The callback gets no row; its owner can ask HoveredTile, which is empty when no row is
    // hovered.
    if (HitTest(x, y) >= 0 && onLaunchMenu_) onLaunchMenu_();
}
