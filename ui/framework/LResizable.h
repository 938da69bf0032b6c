#pragma once
// LResizable: the resize handler of a window that lays out its controls when
// its size changes, names an event for the edge the user drags, and turns the
// zoom, restore and minimise buttons into commands.

#include <cstdint>

class LWindow;

class LResizable {
public:
    explicit LResizable(LWindow* owner = nullptr) : window(owner) {}
    virtual ~LResizable() = default;

    // Lays out the window's controls for its current client size; by default
    // the window's own LayoutControls over its whole client area.
    virtual void LayoutPass(LWindow* target);

    // The smallest size the layout allows (the last two fields).
    void GetSizeLimit(std::int32_t* width, std::int32_t* height) const;

    LWindow* window = nullptr;
    std::int32_t lastWidth = 0;        // client size at the last layout pass, pixels
    std::int32_t lastHeight = 0;
    std::int32_t sizingEventId = -1;   // sent while the user drags an edge; below 0: none
    std::int32_t zoomCommand = 0;      // below 1: none
    std::int32_t restoreCommand = 0;
    std::int32_t minimiseCommand = 0;
    std::int32_t limitWidth = 0;
    std::int32_t limitHeight = 0;
};
