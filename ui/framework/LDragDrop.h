#pragma once
// Drags arriving at framework views.
//
// The desktop layer turns each drag event into an LDragInfo: the drag's
// pasteboard, a number that stays the same from the drag's entry to its drop,
// the view under the pointer and the pointer's place in it. The functions
// here turn that into what drop targets and drag-and-drop handlers use: the
// dropped file paths (promised files included, LPromisedFiles.h) and the drag
// point in window pixels. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/text/LStringList.h"
#include "ui/framework/LNativeTypes.h"

class LPasteboard;
class LWindow;

struct LDragInfo {
    LPasteboard* pasteboard = nullptr;
    std::uint64_t drag = 0;         // the drag this event belongs to; never 0 for a real drag
    LNativeView* view = nullptr;    // the view under the pointer
    double x = 0;                   // the pointer in that view: points from its top left
    double y = 0;
    bool fromThisApplication = false;
};

// A window's handler of drops that no drop target takes.
class LDragDropHandler {
public:
    virtual ~LDragDropHandler() = default;
    virtual void PerformDrop(const LDragInfo& drag) = 0;

    // Sets (or clears) the handler of the window's view; a view with a handler
    // takes drags of files.
    static void Attach(LDragDropHandler* handler, LWindow* window);
    static void Detach(LDragDropHandler* handler, LWindow* window);
};

// The drag location in pixels of the view's window, origin at the top left
// of the window's view: each coordinate times the backing scale (at least 1),
// plus 0.5, truncated. (0, 0) when the view has no window.
void LDragGetWindowPoint(const LDragInfo& drag, std::int32_t* x, std::int32_t* y);

// The paths of the dragged files in item order, each a file URL's local path
// of at most 4,095 bytes. An item that carries a promised file hands the whole
// drag to LDropReceivePromisedFiles, whose files become the list (none unless
// it answers Done). Answers Done with the list, else the promised-file answer.
LTaskResult LDropGatherFiles(const LDragInfo& drag, LStringList* paths);

// The file paths of a drop: every item's file URL, sorted without regard to
// case.
void LDropCollectFiles(const LDragInfo& drag, LStringList* paths);
// Sorts dropped paths as a drop hands them over: ascending without regard to
// case, equal ones in their order.
void LDropSortFiles(LStringList* paths);

// Walks the dropped paths: the first is current after construction.
class LDropFileEnumerator {
public:
    explicit LDropFileEnumerator(const LDragInfo& drag);
    // Moves on; while the index is below Count() the current path is the next one.
    void Next();
    const char* Current() const { return current_; }
    std::uint64_t Index() const { return index_; }
    std::uint64_t Count() const { return paths_.count; }

private:
    char current_[kLShortStringSize] = {};
    std::uint64_t index_ = 0;
    LStringList paths_;
};
