#pragma once
// QXWatermarkPaintControl: the faint picture the main window shows in the
// free corner of its folder tree's pane, below the folders. It lets the mouse
// through to the tree, and is sized to the union of all screens so that it
// keeps its size when the window moves between screens.

#include <cstdint>

#include "graphics/LGuiImage.h"
#include "ui/framework/LPaintControl.h"

class LWindow;

class QXWatermarkPaintControl : public LPaintControl {
public:
    // Binds to the paint control with the id and sizes its picture for the
    // screens; the picture (400 in the dark theme, else 353) is decoded at
    // that size when first drawn.
    bool Attach(LWindow* window, std::int32_t id) override;
    // Draws the picture alone: the tree's own field shows round its lines
    // in either look.
    void Paint(LPaintContext& context) override;
    // The look changed: the picture of the new look.
    void OnDarkThemeChanged() override;

    // The picture's size in pixels for a window's units and the union of the
    // screens: at least 8.33 x 2.75 units, else a share of the screens.
    static void PictureSize(float unitX, float unitY, std::int32_t screensWidth, std::int32_t screensHeight,
                            std::int32_t* width, std::int32_t* height);

    LGuiJPG picture;
    std::int32_t width = 0;
    std::int32_t height = 0;

private:
    void LoadPicture();
    bool pictureLoaded_ = false;
};

// Whether a picture fits the folder tree's pane below its items: the pane is
// taller than the picture and a line, the items (one line each, and one line
// more) and the picture fit its height, and its width less a margin exceeds
// the picture's.
bool LWatermarkFits(std::int32_t paneWidth, std::int32_t paneHeight, int treeItems, std::int32_t pictureWidth,
                    std::int32_t pictureHeight, float fontWidth, float fontHeight);
