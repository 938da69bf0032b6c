#pragma once
// Pure geometry of screens and window frames: the conversions between screen
// frames (points, bottom-left origin, see LScreens.h) and framework pixel
// rectangles, keeping a frame on a screen, and which window edge a resize
// moved. Every function takes the screen list, so each can be tested on any
// arrangement of screens.
//
// A screen wholly to the right of the primary (its x at or beyond the
// primary's width) has its pixels placed after the primary's pixel width; one
// wholly below it (its top at or below 0) after the primary's pixel height;
// any other screen converts as if it were the primary.

#include <vector>

#include "platform/qt/LScreens.h"
#include "ui/framework/LNativeTypes.h"

// NSRect helpers.
bool LScreenRectContainsPoint(const LScreenRect& rect, double x, double y);
bool LScreenRectContainsRect(const LScreenRect& outer, const LScreenRect& inner);
LScreenRect LScreenRectIntersection(const LScreenRect& a, const LScreenRect& b);

// The pixel rectangle of a frame, converted on the given screen (-1: the first
// screen holding the frame's origin, else the primary). Zero without screens.
LPixelRect LScreenFrameToPixelRect(const std::vector<LScreenInfo>& screens, int screenIndex,
                                   const LScreenRect& frame);
// The frame of a pixel rectangle and the screen holding it: the screen that
// contains it, else the one with the larger overlap (ties to the earlier
// screen), else the primary.
LScreenRect LPixelRectToScreenFrame(const std::vector<LScreenInfo>& screens, const LPixelRect& rect,
                                    int* screenIndex);
// The position of a window frame by the placement rules: converted on the
// window's screen (the primary when there is only one), truncated.
void LScreenFramePosition(const std::vector<LScreenInfo>& screens, int screenIndex, const LScreenRect& frame,
                          int* x, int* y);
// The screen whose frame holds most of the frame (ties to the earlier; -1
// without screens; the primary when none overlaps).
int LScreenIndexForFrame(const std::vector<LScreenInfo>& screens, const LScreenRect& frame);

// The pixel rectangle of the screen with the index; for index 0 with more
// than one screen, the union of every screen that mirrors no earlier one (a
// mirror has the frame of an earlier screen). All zero for a negative index,
// no screens or an index past the end.
LPixelRect LScreensUnionRectOf(const std::vector<LScreenInfo>& screens, int index);

// Keeps a frame on a screen frame: a frame not wholly inside is cut to the
// screen's size and moved inside it.
LScreenRect LKeepFrameOnScreen(const LScreenRect& frame, const LScreenRect& screen);

// Which edge a live resize moved, from the frame before and after:
// 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left,
// 8 bottom-right, 0 no single edge.
int LDraggedEdgeCode(const LScreenRect& now, const LScreenRect& before);

// The frame aligned to backing pixels of the scale: edges to the nearest
// pixel, or inward.
LScreenRect LBackingAlignNearest(const LScreenRect& rect, double scale);
LScreenRect LBackingAlignInward(const LScreenRect& rect, double scale);
