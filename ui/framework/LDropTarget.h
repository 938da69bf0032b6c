#pragma once
// LDropTarget: what a portable window attaches to a view to take drops of one
// flavor. The view hands the drag's events to it: a flavor is chosen when the
// drag enters (ChooseFlavor; failing that, the dragged files are gathered and
// the drag counts as a drop of files), then OnDragEnter, OnDragOver,
// OnDragLeave and OnDrop reach the target with the drag point in window
// pixels. Main thread only.

#include <cstddef>
#include <cstdint>

#include "foundation/text/LStringList.h"

class LPasteboard;
class LWindow;
struct LDragInfo;

// A point in window pixels.
struct LDragPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const LDragPoint&) const = default;
};

// What a drop hands over: the bytes of the chosen flavor, or for files the
// paths sorted without regard to case.
struct LDropData {
    const void* bytes = nullptr;
    std::size_t size = 0;
    const LStringList* files = nullptr;
};

class LDropTarget {
public:
    LDropTarget(LWindow* window, std::uint32_t acceptedFlavor) : window(window), acceptedFlavor(acceptedFlavor) {}
    virtual ~LDropTarget() = default;
    LDropTarget(const LDropTarget&) = delete;
    LDropTarget& operator=(const LDropTarget&) = delete;

    // Whether the target takes this flavor; by default its accepted flavor.
    virtual bool AcceptsFlavor(std::uint32_t flavor) { return flavor == acceptedFlavor; }
    virtual void OnDragEnter(LDragPoint) {}
    virtual void OnDragOver(LDragPoint) {}
    virtual void OnDragLeave() {}
    virtual void OnDrop(std::uint32_t, const LDropData&, LDragPoint) {}

    // Picks the first flavor, item by item and each item's flavors in order,
    // that the target accepts: detectedFlavor and itemIndex are set and the
    // answer is true. False without a pasteboard, without items, on a read
    // failure, or when nothing suits.
    bool ChooseFlavor();
    // The drag location in pixels of the owning window's view: times the
    // backing scale when it is above 1, truncated. (0, 0) without a window.
    LDragPoint GetDragPoint(const LDragInfo& drag) const;
    // Forgets the drag: its pasteboard, the chosen flavor and item, the files.
    void Reset();

    LWindow* window;
    std::uint32_t acceptedFlavor;
    void* object = nullptr;               // the view it is attached to
    LPasteboard* pasteboard = nullptr;    // the drag's pasteboard while a drag is over the view
    std::uint32_t detectedFlavor = 0;
    std::uint64_t itemIndex = 0;          // the item holding the detected flavor, from 1
    LStringList files{256};               // the paths gathered for the drag
};
