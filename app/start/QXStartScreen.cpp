/*
 * Draws a six-tile menu with a check box, tracks the mouse over it and turns a click into a
 * command for the main window. Painting computes the rectangles that the mouse handlers then test,
 * and it also starts the highlight's timer, whose ticks ask for new paints until the growth is
 * over. A click goes to the owning window, which looks the control id up in the tile table, closes
 * itself and only then sends the command on.
 */
#include "app/start/QXStartScreen.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>

#include "foundation/settings/Settings.h"
#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// One entry of the menu. It has two numbers because the click is first reported to the start
// screen's own window, and only there translated into the main window's command.
struct Tile {
    const char* title;
    const char* description;
    const char* picture;
    std::int32_t control;  // what the control reports to its window
    std::int32_t command;  // what the window sends to the main window
    std::int32_t kind;     // 1: the command opens an archive first
};

// The order is the layout: entry i sits in column i % 2 and row i / 2, so Convert (2) opens the
// second row. The same index picks the picture and the rectangle, and the check box's hover
// number, 6, must stay outside these indices.
constexpr Tile kTiles[kStartScreenTileCount] = {
    {"Extract", "Open and unzip an archive file", "359", 105, 3035, 1},
    {"Compress", "Create a zipped archive from existing files", "356", 106, 3156, 2},
    {"Convert", "Convert current archive to another type", "357", 107, 3151, 1},
    {"Encrypt", "Add password protection to your archive", "358", 108, 3152, 1},
    {"Help", "Open Tessary help page", "360", 109, 3044, 2},
    {"Split", "Open and split an archive file", "362", 111, 3159, 1},
};
constexpr std::int32_t kCloseCommand = 9995;
constexpr std::int32_t kCreatedNotice = 3157;

// Keeps the low 32 bits of the milliseconds, which wrap after about 49.7 days; the unsigned
// subtraction of hoverStart still gives the right elapsed time across a wrap.
std::uint32_t NowMs() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u + now.tv_usec / 1000);
}

// The font size is in pixels, so callers pass heights already scaled to the window. Raising width
// and height to 1 keeps the rectangle from being inverted when little room is left.
void DrawLine(LPaintContext& context, const char* text, float pixels, bool bold, const LGuiColorAlpha& colour,
              std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, int vertical) {
    LFontDescription font;
    font.size = pixels;
    font.sizeUnit = kLFontUnitLinePixels;
    font.style = bold ? kLFontBold : 0;
    context.SetFont(font);
    char16_t units[kLShortStringSize];
    Utf8ToUtf16(units, text, kLShortStringSize);
    LGuiSolidBrush ink(colour);
    context.DrawTextInRect(units,
                           LBoundingBox2T<float>{float(x), float(y), float(x + std::max(width, 1)),
                                                 float(y + std::max(height, 1))},
                           0, vertical, 0, 3, &ink);
}

}  // namespace

// A cubic that starts fast and settles: for 34 at 150 ms, t is -0.5, the factor 0.875 and the
// result 30 (29.75 rounded). The early return keeps t from passing 0, beyond which the result
// would overshoot value.
std::int32_t LStartScreenEaseOut(std::int32_t value, std::uint32_t elapsedMs) {
    if (elapsedMs >= kStartScreenAnimationMs) return value;
    const double t = double(elapsedMs) / kStartScreenAnimationMs - 1.0;
    return static_cast<std::int32_t>(std::round(value * (t * t * t + 1.0)));
}

// ---- The control -------------------------------------------------------------------

QXStartScreen::QXStartScreen() : clock(NowMs) {}

QXStartScreen::~QXStartScreen() { KillAllTimers(); }

std::int32_t QXStartScreen::VerticalUnits(float units) const {
    return LRoundToPixels(units * (ownerWindow ? ownerWindow->dialogUnitY : 17.0f));
}

std::int32_t QXStartScreen::HorizontalUnits(float units) const {
    return LRoundToPixels(units * (ownerWindow ? ownerWindow->dialogUnitX : 8.0f));
}

// The owner is stored first because the unit conversions below read its dialog units. A picture
// that stays empty does not fail the call; Paint merely leaves its place blank.
bool QXStartScreen::Attach(LWindow* window, std::int32_t id) {
    ownerWindow = window;
    if (!LPaintControl::Attach(window, id)) return false;
    // The pictures are decoded when the screen is first put up, not with
    // every main window (most starts never show it).
    if (largePicture.IsEmpty()) largePicture.LoadResource("355");
    for (int i = 0; i < kStartScreenTileCount; ++i) {
        if (tilePictures[i].IsEmpty()) tilePictures[i].LoadResource(kTiles[i].picture);
    }
    if (!largePicture.IsEmpty()) largePicture.ResizeTo(VerticalUnits(9), VerticalUnits(5.5f));
    for (LGuiJPG& picture : tilePictures)
        if (!picture.IsEmpty()) picture.ResizeTo(VerticalUnits(1.5f), VerticalUnits(1.5f));
    return true;
}

std::int32_t QXStartScreen::EaseOut(std::int32_t value) const {
    return LStartScreenEaseOut(value, clock() - hoverStart);
}

// Worked for 1330 by 600 with units of 10 across and 20 down: the header is 120, the check row 40
// and a tile row (600 - 120 - 40 - 10) / 3 = 143. The columns start at 100 and 532, and the tiles
// are 412 by 68 with tops at 130, 273 and 416.
void QXStartScreen::LayOut(std::int32_t width, std::int32_t height) {
    // Two columns (the left at 10 units, the right at 2W/5) and three rows
    // between the header band and the check box's row.
    const std::int32_t header = height / 5;
    const std::int32_t checkRow = VerticalUnits(2);
    // At least 1, so a very low control cannot yield a zero or negative row step.
    const std::int32_t rowHeight = std::max((height - header - checkRow - VerticalUnits(0.5f)) / 3, 1);
    const std::int32_t columns[2] = {HorizontalUnits(10), 2 * width / 5};
    const std::int32_t tileWidth = columns[1] - columns[0] - HorizontalUnits(2);
    const std::int32_t tileHeight = std::min(rowHeight - VerticalUnits(0.4f), VerticalUnits(3.4f));
    for (int i = 0; i < kStartScreenTileCount; ++i) {
        const std::int32_t left = columns[i % 2];
        const std::int32_t top = header + VerticalUnits(0.5f) + (i / 2) * rowHeight;
        tiles[i] = LPixelBox{left, top, left + tileWidth, top + tileHeight};
    }
    const std::int32_t box = VerticalUnits(0.8f);
    const std::int32_t boxTop = height - checkRow + (checkRow - box) / 2;
    checkBox = LPixelBox{columns[0], boxTop, columns[0] + box, boxTop + box};
}

// Lays out again on each paint that has an area, so the rectangles the mouse handlers test match
// what is drawn. Until the first layout they are all zero, and StrictlyContains finds no point in
// them.
void QXStartScreen::Paint(LPaintContext& context) {
    const std::int32_t width = Width();
    const std::int32_t height = Height();
    if (width <= 0 || height <= 0) return;
    LayOut(width, height);
    const std::int32_t header = height / 5;

    context.FillVerticalGradient(LMakeColorAlpha(128, 128, 128), LMakeColorAlpha(32, 32, 32), 0, 0, width, header);
    DrawLine(context, "Tessary", float(VerticalUnits(2.42f)), true, LMakeColorAlpha(255, 255, 255),
             HorizontalUnits(1.5f), 0, width, header, 1);
    context.FillVerticalGradient(LMakeColorAlpha(52, 57, 79), LMakeColorAlpha(18, 20, 32), 0, header, width,
                                 height - header);

    if (!largePicture.IsEmpty()) {
        int pictureWidth = 0, pictureHeight = 0;
        largePicture.GetSize(&pictureWidth, &pictureHeight);
        // Near the bottom-right corner, kept whole inside the control.
        const std::int32_t margin = VerticalUnits(0.3f);
        const std::int32_t x = std::min(width - HorizontalUnits(17), width - pictureWidth - margin);
        const std::int32_t y = std::min(height - VerticalUnits(5), height - pictureHeight - margin);
        largePicture.DrawAlpha(&context, x, y, pictureWidth, pictureHeight, 1.0f);
    }

    const std::int32_t pictureSide = VerticalUnits(1.5f);
    const std::int32_t titleHeight = VerticalUnits(1.81f);
    const std::int32_t gap = HorizontalUnits(1);
    for (int i = 0; i < kStartScreenTileCount; ++i) {
        const LPixelBox& tile = tiles[i];
        // The check box's hover number equals the tile count, so it never matches here; the box
        // shows its hover by a lighter fill instead.
        if (i == hoverIndex) {
            // The highlight grows from the tile's middle to its full size.
            const std::int32_t full = std::min(tile.right - tile.left, tile.bottom - tile.top) / 2;
            // For a 412 by 68 tile, full is 34: at 0 ms the inset is 34 and the frame 344 by 0, at
            // 150 ms the inset is 4, and from 300 ms on it is 0.
            const std::int32_t inset = full - EaseOut(full);
            const float pen = std::max(1.0f, 0.15f * (ownerWindow ? ownerWindow->dialogUnitY : 17.0f));
            LGuiSolidBrush glow(LMakeColorAlpha(255, 255, 255, 28));
            context.FillRect(&glow, float(tile.left + inset), float(tile.top + inset),
                             float(tile.right - tile.left - 2 * inset), float(tile.bottom - tile.top - 2 * inset));
            context.StrokeRectXYWH(LMakeColorAlpha(120, 170, 255), nullptr, float(tile.left + inset),
                                   float(tile.top + inset), float(tile.right - tile.left - 2 * inset),
                                   float(tile.bottom - tile.top - 2 * inset), pen);
        }
        const std::int32_t middle = (tile.top + tile.bottom) / 2;
        if (!tilePictures[i].IsEmpty())
            tilePictures[i].DrawAlpha(&context, tile.left + gap, middle - pictureSide / 2, pictureSide, pictureSide,
                                      1.0f);
        const std::int32_t textLeft = tile.left + 2 * gap + pictureSide;
        const std::int32_t textWidth = tile.right - textLeft - gap;
        const std::int32_t lineHeight = VerticalUnits(1.0f);
        // Title and description are centred as one block on the tile's middle, the line the
        // picture is centred on too.
        const std::int32_t textTop = middle - (titleHeight + lineHeight) / 2;
        DrawLine(context, kTiles[i].title, float(titleHeight), false, LMakeColorAlpha(255, 255, 255), textLeft, textTop,
                 textWidth, titleHeight, 1);
        DrawLine(context, kTiles[i].description, float(lineHeight * 0.8f), false, LMakeColorAlpha(190, 196, 214),
                 textLeft, textTop + titleHeight, textWidth, lineHeight, 1);
    }

    // The check box: a drawn box with its tick, and its label beside it.
    const std::int32_t side = checkBox.right - checkBox.left;
    LGuiSolidBrush boxFill(hoverIndex == kStartScreenCheckBoxHover ? LMakeColorAlpha(70, 76, 102)
                                                                   : LMakeColorAlpha(40, 44, 62));
    context.FillRect(&boxFill, float(checkBox.left), float(checkBox.top), float(side), float(side));
    context.StrokeRectXYWH(LMakeColorAlpha(200, 204, 220), nullptr, float(checkBox.left), float(checkBox.top),
                           float(side), float(side), 1.0f);
    if (checked) {
        const float s = float(side);
        const float x = float(checkBox.left), y = float(checkBox.top);
        const float pen = std::max(1.5f, s / 7);
        context.StrokeLine(LMakeColorAlpha(255, 255, 255), nullptr, x + s * 0.2f, y + s * 0.52f, x + s * 0.42f,
                           y + s * 0.75f, pen);
        context.StrokeLine(LMakeColorAlpha(255, 255, 255), nullptr, x + s * 0.42f, y + s * 0.75f, x + s * 0.82f,
                           y + s * 0.25f, pen);
    }
    const std::int32_t labelLeft = checkBox.right + gap;
    // The label's rectangle starts one side above the box and is three sides high, so both share
    // the same middle.
    DrawLine(context, kStartScreenCheckBoxText, float(VerticalUnits(0.9f)), false, LMakeColorAlpha(220, 224, 236),
             labelLeft, checkBox.top - side, width - labelLeft, 3 * side, 1);

    // Only a paint starts the timer. animating_ keeps the frames it triggers from starting it
    // again, and a move to another tile during the run just resets hoverStart while the same timer
    // goes on.
    if (hoverIndex >= 0 && hoverIndex < kStartScreenTileCount && clock() - hoverStart < kStartScreenAnimationMs &&
        !animating_) {
        animating_ = true;
        SetTimer(kStartScreenAnimationTimer, 10);
    }
    lastFrame = clock();
}

void QXStartScreen::OnMouseMove(std::int32_t x, std::int32_t y) {
    int hovered = -1;
    for (int i = 0; i < kStartScreenTileCount && hovered < 0; ++i)
        if (tiles[i].StrictlyContains(x, y)) hovered = i;
    if (hovered < 0) {
        if (!checkBox.StrictlyContains(x, y)) {
            if (hoverIndex != -1) {
                hoverIndex = -1;
                Invalidate();
            }
            return;
        }
        hovered = kStartScreenCheckBoxHover;
    }
    // The start time is reset only when the hovered item changes; otherwise each small move within
    // a tile would restart the growth.
    if (hovered != hoverIndex) {
        hoverIndex = hovered;
        hoverStart = clock();
        Invalidate();
    }
    LSetPointingHandCursor();
}

void QXStartScreen::OnClick(std::int32_t x, std::int32_t y) {
    for (int i = 0; i < kStartScreenTileCount; ++i) {
        if (tiles[i].StrictlyContains(x, y)) {
            // The window closes and detaches this control during the call, so the loop must end
            // right after it.
            if (ownerWindow) ownerWindow->OnCommand(kTiles[i].control, 0);
            return;
        }
    }
    if (checkBox.StrictlyContains(x, y)) {
        checked = !checked;
        Invalidate();
    }
}

// A growth under way is not stopped here: the next tick finds no hovered tile and ends the timer.
void QXStartScreen::OnMouseLeave() {
    hoverIndex = -1;
    ReleaseCapture();
    LCursorSetArrow();
    Invalidate();
}

void QXStartScreen::OnTimer(int id) {
    if (id != kStartScreenAnimationTimer) return;
    if (hoverIndex >= 0 && hoverIndex < kStartScreenTileCount && clock() - hoverStart < kStartScreenAnimationMs) {
        Invalidate();
        return;  // the timer repeats until the animation is over
    }
    // One last frame at the full size, then the timer stops.
    animating_ = false;
    KillTimer(kStartScreenAnimationTimer);
    Invalidate();
}

// ---- The window --------------------------------------------------------------------

bool QXStartScreenWindow::Show(LWindow* main) {
    if (!main || !main->view || IsAlive()) return false;
    mainWindow = main;
    // Cleared for each showing, since EndDialog takes any other value for a choice and would hold
    // back the notice.
    chosenKind = 0;
    const std::int32_t width = LRoundToPixels(133 * main->dialogUnitX);
    const std::int32_t height = LRoundToPixels(30 * main->dialogUnitY);
    LWindowCreate(this, width, height, kLWindowTitled, false, main->view);
    return Create(main, kLShowCentredOnOwner);
}

void QXStartScreenWindow::OnInitDialog() {
    SetWindowText("Welcome to Tessary");
    const double scale = LViewGetBackingScale(view);
    const std::int32_t width = LRoundToPixels(133 * dialogUnitX);
    const std::int32_t height = LRoundToPixels(30 * dialogUnitY);
    // The control is created under its id before Attach binds to that id. The sizes are divided by
    // the backing scale: 1330 by 600 becomes 665 by 300 at scale 2.
    LPaintControlCreate(this, kStartScreenControl, 0, 0, static_cast<std::int32_t>(width / scale),
                        static_cast<std::int32_t>(height / scale), LPaintControlFlags{});
    screen.Attach(this, kStartScreenControl);
}

void QXStartScreenWindow::OnCommand(std::int32_t id, std::int32_t detail) {
    for (const Tile& tile : kTiles) {
        if (tile.control != id) continue;
        // The start screen goes first, so that what the command opens (a
        // file chooser, the help page) is not shown under it.
        chosenKind = tile.kind;
        // Read before closing, so the send below does not depend on this window's members.
        // chosenKind is already set by now, which stops EndDialog from sending 3157 as well.
        LWindow* main = mainWindow;
        EndDialog(1);
        if (main) main->SendCommand(tile.command);
        return;
    }
    if (id == kCloseCommand) {
        EndDialog(0);
        return;
    }
    LOwnedWindow::OnCommand(id, detail);
}

void QXStartScreenWindow::EndDialog(std::int32_t code) {
    // With no view, or while destruction runs, nothing happens: no setting is written and no
    // notice sent.
    if (!view || destroying) return;
    screen.KillAllTimers();
    screen.Detach();
    // chosenKind decides this, not the code, so the Help tile counts as a choice too.
    const bool nothingChosen = chosenKind == 0;
    LWindow* main = mainWindow;
    LOwnedWindow::EndDialog(code);
    // Reached on a cancel as well as after a choice, so the check box is remembered either way.
    SettingsWriteStringCurrentUser("Settings", "ShowStartScreen", screen.checked ? "1" : "0");
    if (nothingChosen && main) main->SendCommand(kCreatedNotice);
}
