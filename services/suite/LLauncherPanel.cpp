/*
 * Puts the panel model into a scrolling view. Mouse points go to the model, which answers with a
 * feedback, and Apply turns that into tooltip, cursor, redraw and callbacks. Row heights depend on
 * measured text, so the model is laid out only while a paint context is at hand: once when the
 * scroll view asks for the size and again at each paint. Hit tests then use the rectangles of the
 * latest layout. Create comes first, since it supplies the window and replaces the model.
 */
#include "services/suite/LLauncherPanel.h"

#include <algorithm>

#include "graphics/LPaintContext.h"
#include "services/suite/LLauncherDrawing.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "ui/framework/LWindow.h"

namespace {

LGuiColorAlpha Rgb(int r, int g, int b) { return LLauncherColor(r, g, b); }
LGuiColorAlpha Rgb(const LLauncherRgb& c) { return LLauncherColor(c); }
// Size steps above the system font size; the titles are bold in the dark
// look.
constexpr LLauncherFontStep kLauncherTextFont{0, false, false};
constexpr LLauncherFontStep kButtonFont{2, false, false};

}  // namespace

LLauncherPanel::LLauncherPanel(EventSink onEvent, std::function<void()> onLaunchMenu)
    : onEvent_(std::move(onEvent)), onLaunchMenu_(std::move(onLaunchMenu)) {}

// The window is remembered only after each step of the hosting has succeeded; until then window_
// is null, and the other methods skip their view work. The model is replaced by one with the
// window's dialog units and starts without groups, so SetGroups belongs after Create.
bool LLauncherPanel::Create(LWindow* window, std::int32_t id) {
    LPaintControlFlags flags;
    flags.verticalScroller = 1;
    if (!window || !window->AddPaintControl(id, flags)) return false;
    scrollHosted = true;
    if (!LPaintControl::Attach(window, id)) return false;
    if (!Adopt(window, hostView, Target())) return false;
    window_ = window;
    id_ = id;
    model_ = LLauncherPanelModel(window->dialogUnitX, window->dialogUnitY);
    MakeFonts();
    return true;
}

// Cheap enough to call at each measure and paint: the fonts are rebuilt only when the look differs
// from the one they were made for. fontsDark_ starts at -1, which matches neither look, so the
// first call builds them.
void LLauncherPanel::MakeFonts() {
    const bool dark = Dark();
    if (fontsDark_ == (dark ? 1 : 0)) return;
    fontsDark_ = dark ? 1 : 0;
    LLauncherMakeFont(titleFont_, window_, LLauncherFontStep{4, dark, false});
    LLauncherMakeFont(textFont_, window_, kLauncherTextFont);
    LLauncherMakeFont(buttonFont_, window_, kButtonFont);
}

// The placement is kept because SetGroups repeats it when the list changes.
void LLauncherPanel::Place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    placeX_ = x;
    placeY_ = y;
    placeWidth_ = width;
    placeHeight_ = height;
    SetContentSize(x, y, width, height);
}

std::int32_t LLauncherPanel::TextHeight(LPaintContext& context, const LLauncherGroup& group, std::int32_t textWidth) {
    float w = 0, titleHeight = 0, descriptionHeight = 0;
    LDrawTextFormat format{};
    format.wrap = 1;
    MakeFonts();
    context.font = titleFont_;
    context.MeasureText(&w, &titleHeight, group.program->fullName, LBoundingBox2T<float>{0, 0, float(textWidth), 1e6f},
                        format);
    context.font = textFont_;
    context.MeasureText(&w, &descriptionHeight, group.program->description,
                        LBoundingBox2T<float>{0, 0, float(textWidth), 1e6f}, format);
    return static_cast<std::int32_t>(titleHeight + descriptionHeight + 0.5f);
}

std::int32_t LLauncherPanel::Measure(LPaintContext& context, std::int32_t* width) {
    const auto textHeight = [&](const LLauncherGroup& group, std::int32_t textWidth) {
        return TextHeight(context, group, textWidth);
    };
    *width = GetVisibleWidth();
    std::int32_t height = model_.Layout(*width, textHeight);
    // A list taller than the panel brings the scroller, which narrows it.
    if (height > GetVisibleHeight() && !IsVerticallyScrollable() && window_) {
        *width = std::max(*width - window_->GetScrollerWidth(), 1);
        // The narrower width can wrap a text onto more lines, so the height of the first pass no
        // longer holds and the list is laid out again.
        height = model_.Layout(*width, textHeight);
    }
    return height;
}

// The model forgets its hover state without giving a feedback, so the tooltip still on the view
// has to be removed here.
void LLauncherPanel::SetGroups(std::vector<LLauncherGroup> groups) {
    model_.SetGroups(std::move(groups));
    tooltip_.clear();
    if (window_) LViewSetToolTip(LWindowGetControlView(window_, id_), "");
    // Repeats the last placement so that the scroll extent follows the new groups. A width of 0
    // means Place has not run yet, and there is no position to repeat.
    if (placeWidth_ > 0) SetContentSize(placeX_, placeY_, placeWidth_, placeHeight_);
    ScrollToY(0);
    Invalidate();
}

// Without a window the light look is assumed.
bool LLauncherPanel::Dark() const { return window_ && window_->UsesDarkTheme(); }

void LLauncherPanel::Paint(LPaintContext& context, std::int32_t* height, std::int32_t* width, bool measure) {
    // When measuring, height and width are results to fill in; when painting, they give the size
    // of the visible area.
    if (measure) {
        *height = Measure(context, width);
        return;
    }
    // The context stands at the visible area's top left: the list paints in
    // its own coordinates, moved up and left by the scroll offsets.
    const std::int32_t left = GetScrollX(), top = GetScrollY();
    context.PushTransform();
    // A plain translation, with the offsets in the last row: scrolled down by 40, the list's y 40
    // lands at y 0 of the view. Push and pop keep it from reaching later drawing.
    const float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(-left), float(-top), 0, 1};
    context.ConcatMatrix(back);
    PaintList(context, left, top, *width, *height);
    context.PopTransform();
}

// left and top are the scroll offsets, so the rectangle painted is the visible part in the list's
// own coordinates.
void LLauncherPanel::PaintList(LPaintContext& context, std::int32_t left, std::int32_t top, std::int32_t width,
                               std::int32_t height) {
    const bool dark = Dark();
    MakeFonts();
    const float bottom = float(top + height);
    LGuiSolidBrush background(dark ? Rgb(75, 75, 75) : Rgb(255, 255, 255));
    context.FillRect(&background, float(left), float(top), float(width), float(height));

    // Laid out again at the width visible now, which can differ from the measured one. Drawing and
    // later hit tests thus share the same rectangles. The width is kept at 1 or more.
    model_.Layout(std::max(GetVisibleWidth(), 1),
                  [&](const LLauncherGroup& group, std::int32_t textWidth) { return TextHeight(context, group, textWidth); });

    const float textLeft = float(model_.TextLeft());
    const float right = textLeft + float(model_.TextWidth());
    for (std::size_t i = 0; i < model_.Groups().size(); ++i) {
        const LLauncherGroup& group = model_.Groups()[i];
        const LLauncherRect& rect = model_.GroupRect(i);
        // Groups are stacked downwards, so the first one starting at or below the visible bottom
        // ends the loop. Groups scrolled out above are still drawn, outside the view.
        if (float(rect.top) >= bottom) break;
        const bool hovered = model_.HoveredGroup() == static_cast<int>(i);
        context.font = titleFont_;
        float w = 0, titleHeight = 0;
        LDrawTextFormat format{};
        format.wrap = 1;
        context.MeasureText(&w, &titleHeight, group.program->fullName, LBoundingBox2T<float>{0, 0, right - textLeft, 1e6f},
                            format);
        // The text starts at half the gap above the button. In a group 72 high with a button of
        // 31, the button starts 20 down and the title 10 down. The title is measured again here
        // because the description begins right below it.
        const float titleTop = float(rect.top) + float(model_.ButtonRect(i).top - rect.top) / 2;
        LLauncherDrawText(context, group.program->fullName, textLeft, titleTop, right, titleTop + titleHeight, 0,
                 dark ? Rgb(255, 255, 255) : Rgb(17, 34, 204));
        context.font = textFont_;
        // Hovering a group changes only the description's colour; the title keeps its own.
        const LGuiColorAlpha ink = hovered ? (dark ? Rgb(205, 205, 205) : Rgb(10, 48, 0))
                                           : (dark ? Rgb(255, 255, 255) : Rgb(0, 0, 0));
        LLauncherDrawText(context, group.program->description, textLeft, titleTop + titleHeight, right, float(rect.bottom),
                          0, ink);

        const LLauncherRect& button = model_.ButtonRect(i);
        const LLauncherButtonLook look =
            LLauncherButtonColors(group.installed, model_.IsButtonHovered(i), model_.IsPressed(i));
        const int bw = button.right - button.left, bh = button.bottom - button.top;
        context.FillVerticalGradient(Rgb(look.top), Rgb(look.bottom), button.left, button.top, bw, bh);
        // A line one wide centred on a half coordinate fills exactly one row of units. For a
        // button 100 wide the frame runs from 0.5 to 99.5 and stays inside the gradient.
        context.StrokeRectXYWH(Rgb(look.frame), nullptr, float(button.left) + 0.5f, float(button.top) + 0.5f,
                               float(bw - 1), float(bh - 1), 1);
        // The pressed look gets a second line directly inside the first, from 1.5 to 98.5 in the
        // same example.
        if (look.innerFrame) {
            context.StrokeRectXYWH(Rgb(look.frame), nullptr, float(button.left) + 1.5f, float(button.top) + 1.5f,
                                   float(bw - 3), float(bh - 3), 1);
        }
        context.font = buttonFont_;
        // The label is centred both ways and not wrapped, so a long one is shortened instead of
        // running onto a second line.
        LLauncherDrawText(context, look.label, float(button.left), float(button.top), float(button.right),
                          float(button.bottom), 1, Rgb(255, 255, 255), 1, 0);
    }
}

// The callbacks come last, after the view matches the model. The event sink receives a reference
// into the model's groups, which holds only until the next SetGroups.
void LLauncherPanel::Apply(const LLauncherFeedback& feedback) {
    if (feedback.tooltipChanged) {
        tooltip_ = feedback.tooltip;
        if (window_) LViewSetToolTip(LWindowGetControlView(window_, id_), tooltip_.c_str());
    }
    if (feedback.handCursor && !handShown_) {
        LSetPointingHandCursor();
        handShown_ = true;
    } else if (!feedback.handCursor && handShown_) {
        LCursorSetArrow();
        handShown_ = false;
    }
    for (const LLauncherRect& rect : feedback.redraw) {
        // In the list's own coordinates, which are the drawing target's.
        InvalidateRectInPoints(rect.left, rect.top, rect.right, rect.bottom);
    }
    // Group indexes in a feedback refer to the model's present list, so it is applied at once and
    // not kept for later.
    if (feedback.event != 0 && feedback.eventGroup >= 0 && onEvent_) {
        onEvent_(feedback.event, model_.Groups()[static_cast<std::size_t>(feedback.eventGroup)]);
    }
    if (feedback.launchMenu && onLaunchMenu_) onLaunchMenu_();
}

void LLauncherPanel::OnMouseMove(std::int32_t x, std::int32_t y) { Apply(model_.MouseMove(x, y)); }

void LLauncherPanel::OnMouseLeave() {
    LLauncherFeedback feedback = model_.MouseExit();
    feedback.handCursor = false;
    Apply(feedback);
}

void LLauncherPanel::OnLeftDown(std::int32_t x, std::int32_t y) { Apply(model_.LeftDown(x, y)); }

void LLauncherPanel::OnLeftUp(std::int32_t x, std::int32_t y) { Apply(model_.LeftUp(x, y)); }

void LLauncherPanel::OnRightDown(std::int32_t x, std::int32_t y) { Apply(model_.RightDown(x, y)); }
