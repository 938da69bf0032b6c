#pragma once
// Vector paths: a list of elements (moves, lines, curves, polylines, Bézier
// runs, text runs, closings) turned into one drawable path on demand and
// cached until an element is added.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiFont.h"

struct LPathHandle;

enum : std::uint32_t {
    kLPathMoveTo = 0,     // exactly 1 point
    kLPathLineTo = 1,     // exactly 1 point
    kLPathCurveTo = 3,    // control 1, control 2, end
    kLPathPolyline = 17,  // a line to each point
    kLPathBezierRun = 19, // a curve for each group of three points
    kLPathText = 20,      // a text run anchored at its point
    kLPathClose = 128,
};

class LGuiPathElement {
public:
    LGuiPathElement* next = nullptr;
    std::uint32_t kind = kLPathMoveTo;
    float* points = nullptr;  // owned (x, y) pairs
    std::uint64_t pointCount = 0;
    // Text runs only.
    LStringLongTemplate<char> text;  // UTF-8
    int alignment = 0;               // 0 left, 1 centre, 2 right
    LFontDescription font;           // size in pixels, style bits
    LPathHandle* outlinePath = nullptr;     // owned cache: the glyph outlines
    LPathHandle* decorationPath = nullptr;  // owned cache: underline and strike-through

    explicit LGuiPathElement(std::uint32_t elementKind = kLPathMoveTo) : kind(elementKind) {}
    virtual ~LGuiPathElement();
    LGuiPathElement(const LGuiPathElement&) = delete;
    LGuiPathElement& operator=(const LGuiPathElement&) = delete;

    // Stores the points the kind takes: move, line and text keep exactly the
    // first (true when exactly one was given); curves and Bézier runs keep a
    // multiple of 3 (true when none was dropped); polylines keep all. Nothing
    // is stored (false) without points, for a count of 0 or another kind.
    bool SetPoints(const float* pairs, std::uint64_t count);
    // Copies of the text's outline and decoration paths (built once); both
    // none for an empty text. The caller deletes them (LPathHandleDelete).
    void GetTextPaths(LPathHandle** outline, LPathHandle** decoration);
};

class LGuiPath {
public:
    bool winding = true;  // true: non-zero fill rule; false: even-odd
    LGuiPathElement* first = nullptr;
    LListableMatrix<float> matrix;     // applied to the text elements
    LPathHandle* cachedPath = nullptr;  // owned; none until built

    LGuiPath() = default;
    virtual ~LGuiPath();
    LGuiPath(const LGuiPath&) = delete;
    LGuiPath& operator=(const LGuiPath&) = delete;

    // Appends an element (owned from now on) and drops the cached path.
    void Append(LGuiPathElement* element);
    // A text run at (x, y).
    void AddText(float x, float y, const char* text, int alignment, const LFontDescription& font);
    // A new drawable path of the elements: text runs add nothing here.
    LPathHandle* BuildCGPath() const;
    // A copy of the cached path (built first when missing); the caller
    // deletes it.
    LPathHandle* CopyCGPath();
    void DropCachedPath();
};

// Builds a path figure by figure.
class LGuiPathBuilder {
public:
    bool figureOpen = false;
    LGuiPathElement** link = nullptr;  // where the next element is appended
    LGuiPath* path = nullptr;

    explicit LGuiPathBuilder(LGuiPath* target);

    // A polyline of the points (2 or more): into the open figure, or after a
    // move to the first point, which opens one.
    void AddLines(const float* pairs, std::uint64_t count);
    // Closes the open figure.
    void CloseFigure();

private:
    void Append(LGuiPathElement* element);
};

// Frees a path handle from CopyCGPath, BuildCGPath or GetTextPaths.
void LPathHandleDelete(LPathHandle* handle);
