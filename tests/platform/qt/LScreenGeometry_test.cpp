// Conversions between screen frames and framework pixels on arrangements of
// screens, and keeping frames on a screen.
#include <gtest/gtest.h>

#include "platform/qt/LScreenGeometry.h"

namespace {

// Frames have their origin at the bottom left of the primary screen.
LScreenInfo Screen(double x, double y, double width, double height, double scale) {
    return LScreenInfo{LScreenRect{x, y, width, height}, LScreenRect{x, y, width, height}, scale};
}

// The test display: 1440x900 at scale 1 and 1280x800 at scale 2 to its right,
// top-aligned.
const std::vector<LScreenInfo> kSideBySide = {Screen(0, 0, 1440, 900, 1), Screen(1440, 100, 1280, 800, 2)};
// A second screen wholly below the primary.
const std::vector<LScreenInfo> kStacked = {Screen(0, 0, 1440, 900, 1), Screen(0, -800, 1280, 800, 2)};

}  // namespace

TEST(ScreenGeometry, FramesBecomePixelsOfTheirScreenAndBackAgain) {
    struct Case {
        const char* name;
        const std::vector<LScreenInfo>* screens;
        LScreenRect frame;
        LPixelRect pixels;
        int screen;
    };
    const Case cases[] = {
        {"primary", &kSideBySide, {100, 500, 400, 300}, {100, 100, 500, 400}, 0},
        {"right, scale 2", &kSideBySide, {1540, 650, 200, 100}, {1640, 300, 2040, 500}, 1},
        {"just past the primary", &kSideBySide, {1440, 800, 100, 100}, {1440, 0, 1640, 200}, 1},
        {"below, scale 2", &kStacked, {100, -300, 200, 100}, {200, 1300, 600, 1500}, 1},
        {"single screen", &kSideBySide, {0, 0, 1440, 900}, {0, 0, 1440, 900}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LScreenFrameToPixelRect(*c.screens, -1, c.frame), c.pixels) << c.name;
        int screen = -1;
        EXPECT_EQ(LPixelRectToScreenFrame(*c.screens, c.pixels, &screen), c.frame) << c.name;
        EXPECT_EQ(screen, c.screen) << c.name;
    }
}

TEST(ScreenGeometry, ARectangleAcrossTwoScreensGoesToTheLargerOverlap) {
    // 100 pixels on the primary and 200 pixels (100 points) on the second.
    int screen = -1;
    LPixelRect across{1340, 300, 1640, 400};
    LScreenRect frame = LPixelRectToScreenFrame(kSideBySide, across, &screen);
    EXPECT_EQ(screen, 0) << "100x100 points on the primary beat 100x50 on the second";

    // Equal overlap: the earlier screen.
    const std::vector<LScreenInfo> equal = {Screen(0, 0, 1000, 800, 1), Screen(1000, 0, 1000, 800, 1)};
    LPixelRect middle{900, 100, 1100, 200};
    frame = LPixelRectToScreenFrame(equal, middle, &screen);
    EXPECT_EQ(screen, 0);
    EXPECT_EQ(frame, (LScreenRect{900, 600, 200, 100}));

    // No screens: zero rectangles.
    EXPECT_EQ(LScreenFrameToPixelRect({}, -1, LScreenRect{1, 2, 3, 4}), LPixelRect{});
    EXPECT_EQ(LPixelRectToScreenFrame({}, middle, &screen), LScreenRect{});
}

TEST(ScreenGeometry, FramesAreKeptOnTheirScreen) {
    const LScreenRect screen{0, 0, 1440, 900};
    struct Case {
        LScreenRect frame, kept;
    };
    const Case cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},
        {{1300, 100, 400, 300}, {1040, 100, 400, 300}},
        {{-50, -20, 400, 300}, {0, 0, 400, 300}},
        {{100, 100, 2000, 300}, {0, 100, 1440, 300}},
    };
    for (const Case& c : cases) EXPECT_EQ(LKeepFrameOnScreen(c.frame, screen), c.kept) << c.frame.x;
}

TEST(ScreenGeometry, TheUnionOfScreensLeavesMirrorsOut) {
    // A mirror shows what the primary shows: it has the primary's frame.
    const std::vector<LScreenInfo> mirrored = {Screen(0, 0, 1440, 900, 1), Screen(0, 0, 1440, 900, 2),
                                               Screen(1440, 100, 1280, 800, 2)};
    struct Case {
        const char* name;
        const std::vector<LScreenInfo>* screens;
        int index;
        LPixelRect rect;
    };
    const std::vector<LScreenInfo> none;
    const std::vector<LScreenInfo> single = {Screen(0, 0, 1440, 900, 1)};
    const Case cases[] = {
        {"side by side", &kSideBySide, 0, {0, 0, 1440 + 2560, 1600}},
        {"the second screen alone", &kSideBySide, 1, {1440, 0, 1440 + 2560, 1600}},
        {"stacked", &kStacked, 0, {0, 0, 2560, 900 + 1600}},
        {"a mirror adds nothing", &mirrored, 0, {0, 0, 1440 + 2560, 1600}},
        {"one screen", &single, 0, {0, 0, 1440, 900}},
        {"past the end", &kSideBySide, 2, {}},
        {"negative", &kSideBySide, -1, {}},
        {"no screens", &none, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LScreensUnionRectOf(*c.screens, c.index), c.rect) << c.name;
}
