#pragma once
// The suite's "Featured Tasks" panel: a self-drawn heading and up to three
// task rows (the task icon, the task text and a link-style "Open App"), with
// the pointing hand and the tooltip "Click to run %s" over a row, a click
// on a row reported as event 1 with its task, and the right click as the
// "Launch..." menu request. This program's own tasks are never shown here.

#include "graphics/LGuiFont.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/LGuiImage.h"
#include "services/suite/LLauncherPanelModel.h"
#include "ui/framework/LPaintControl.h"

class LWindow;

class LFeaturedPanel : public LPaintControl {
public:
    using EventSink = std::function<void(int event, const LSuiteTile& tile)>;

    struct Row {
        LSuiteTile tile;
        LLauncherRect rect;  // the icon, the text and the link
        LLauncherRect link;  // "Open App"
    };

    LFeaturedPanel(EventSink onEvent, std::function<void()> onLaunchMenu);
    // Makes the host view with the id in the window and binds to it.
    bool Create(LWindow* window, std::int32_t id);
    // One row per task of the groups, in their order.
    void SetGroups(const std::vector<LLauncherGroup>& groups);

    // Places the heading and the rows; textWidth answers a text's width in
    // the row font (the link's too).
    void Layout(const std::function<std::int32_t(const char*)>& textWidth);
    const std::vector<Row>& Rows() const { return rows_; }
    // The row under the point; -1 none.
    int HitTest(std::int32_t x, std::int32_t y) const;
    int HoveredRow() const { return hovered_; }
    // The hovered row's tile (no program when none).
    LSuiteTile HoveredTile() const;
    const std::string& Tooltip() const { return tooltip_; }
    // The fonts it paints with: task texts, "Open App" links, the heading.
    const LGuiFont& TextFont() const { return textFont_; }
    const LGuiFont& LinkFont() const { return linkFont_; }
    const LGuiFont& TitleFont() const { return titleFont_; }

    void Paint(LPaintContext& context) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnMouseLeave() override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;

private:
    void Hover(int row);
    void Redraw(int row);
    bool Dark() const;
    std::int32_t Round(double value) const { return static_cast<std::int32_t>(value + 0.5); }

    LWindow* window_ = nullptr;
    std::int32_t id_ = 0;
    double h_ = 8, v_ = 17;
    std::vector<Row> rows_;
    std::int32_t headingHeight_ = 0;
    int hovered_ = -1;
    EventSink onEvent_;
    std::function<void()> onLaunchMenu_;
    std::string tooltip_;
    bool handShown_ = false;
    LGuiImage icon_;
    // The panel's fonts: task texts, the "Open App" links, the heading.
    LGuiFont textFont_, linkFont_, titleFont_;
};
