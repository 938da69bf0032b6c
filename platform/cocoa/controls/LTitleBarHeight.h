#pragma once
// The rule of LGetTitleBarHeight (LWindowFunctions.h) on what it reads of a
// window: without a window record 0; a record holding a scroll view 0 unless
// its second flag (top level) is set; else trunc(frame x scale + 0.5) -
// trunc(content x scale + 0.5), heights in points.

#include <cstdint>

struct LTitleBarFacts {
    bool hasRecord = false;
    bool holdsScrollView = false;
    bool topLevel = false;
    double frameHeight = 0;
    double contentHeight = 0;
    double scale = 1;
};
std::int32_t LTitleBarHeightOf(const LTitleBarFacts& facts);
