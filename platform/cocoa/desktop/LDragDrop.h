#pragma once
// The drag-and-drop objects a portable window attaches to a framework view
// (LViewSetDropTarget, LViewSetDragSource, LViewSetDragDropHandler).
//
// A drop target takes drags of one flavour kind: kind "hfs " (files) takes
// drags from other applications and from this one, any other kind only drags
// that started in this application. When the drag offers no flavour the
// target chooses, the dragged items' file paths are gathered and the drop
// arrives as flavour "hfs ": a list of paths sorted without regard to case.
// Points are pixels of the target's window view.

#include <cstdint>
#include <vector>

#include "foundation/text/LFourCC.h"
#include "foundation/text/LStringList.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;
// What is being dragged (the drag's pasteboard); defined by the desktop layer.
struct LDragPasteboard;

inline constexpr std::uint32_t kLFlavorFiles = LFourCC("hfs ");

// A dropped file: the path of at most 259 bytes.
struct LDroppedFile {
    LDroppedFile* next = nullptr;
    char path[260] = {};
};

// The dropped data: the bytes of a chosen flavour, or the files of "hfs ".
struct LDropData {
    const std::uint8_t* bytes = nullptr;
    std::uint64_t size = 0;
    const LDroppedFile* files = nullptr;
};

class LDropTarget {
public:
    explicit LDropTarget(std::uint32_t kind = kLFlavorFiles) : flavorKind(kind) {}
    virtual ~LDropTarget();
    LDropTarget(const LDropTarget&) = delete;
    LDropTarget& operator=(const LDropTarget&) = delete;

    virtual bool AcceptsFlavor(std::uint32_t) { return false; }
    virtual void OnDragEnter(std::int32_t, std::int32_t) {}
    virtual void OnDragOver(std::int32_t, std::int32_t) {}
    virtual void OnDragLeave() {}
    virtual void OnDrop(std::uint32_t, const LDropData&, std::int32_t, std::int32_t) {}

    // Picks currentFlavor and itemId among what the drag offers; false when
    // none suits. The base class chooses none.
    virtual bool ChooseFlavor(const LDragPasteboard*) { return false; }
    // The bytes of the chosen flavour of the chosen item; false when the drag
    // does not hold it. The base class reads none.
    virtual bool ReadFlavorData(const LDragPasteboard*, std::uint32_t, std::uint64_t, std::vector<std::uint8_t>*) {
        return false;
    }

    // Whether the target takes a drag (from this application or another).
    bool TakesDrag(bool fromThisApplication) const {
        return flavorKind == kLFlavorFiles || fromThisApplication;
    }
    // Forgets the drag: pasteboard, flavour, item and files.
    void Reset();

    std::uint32_t flavorKind;
    LWindow* window = nullptr;
    LNativeView* view = nullptr;
    const LDragPasteboard* pasteboard = nullptr;  // while a drag is over the view
    std::uint32_t currentFlavor = 0;
    std::uint64_t itemId = 0;
    LStringList fileList;
};

class LDragSource {
public:
    virtual ~LDragSource() = default;

    LWindow* window = nullptr;
    LNativeView* view = nullptr;
    const void* session = nullptr;  // the drag under way, or null
};

// What a drag-drop handler gets: the drag and the view it was dropped on.
struct LDraggingInfo {
    const LDragPasteboard* pasteboard = nullptr;
    LNativeView* view = nullptr;
};

class LDragDropHandler {
public:
    virtual ~LDragDropHandler() = default;
    virtual void PerformDrop(const LDraggingInfo& info) = 0;
};
