#pragma once
// The start screen: a small owned window over the main window with six
// painted tiles (Extract, Compress, Convert, Encrypt, Help, Split) and the
// check box "Show this start screen when Tessary launches". A click on a tile
// closes the start screen and sends the tile's command to the main window;
// the check box's state is written to "ShowStartScreen" when it closes.
//
// The hovered tile's highlight grows with an ease-out over 300 milliseconds,
// redrawn from timer 2000 every 10 milliseconds while it runs. Times come
// from the control's clock, which tests replace.

#include <cstdint>
#include <functional>

#include "foundation/threads/LTimerOwner.h"
#include "graphics/LGuiImage.h"
#include "ui/framework/LOwnedWindow.h"
#include "ui/framework/LPaintControl.h"

inline constexpr std::int32_t kStartScreenControl = 9997;
inline constexpr int kStartScreenAnimationTimer = 2000;
inline constexpr std::uint32_t kStartScreenAnimationMs = 300;
inline constexpr int kStartScreenTileCount = 6;
inline constexpr int kStartScreenCheckBoxHover = 6;
inline constexpr const char* kStartScreenCheckBoxText = "Show this start screen when Tessary launches";

// v x (t^3 + 1) with t = elapsed / 300 - 1, rounded half away from zero; v
// itself from 300 milliseconds on.
std::int32_t LStartScreenEaseOut(std::int32_t value, std::uint32_t elapsedMs);

struct LPixelBox {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Strictly inside: the edges are not.
    bool StrictlyContains(std::int32_t x, std::int32_t y) const {
        return left < x && x < right && top < y && y < bottom;
    }
};

class QXStartScreen : public LPaintControl, public LTimerOwner {
public:
    // Loads the pictures (a missing one stays empty).
    QXStartScreen();
    ~QXStartScreen() override;

    // Binds to the paint control and sizes the pictures for the window.
    bool Attach(LWindow* window, std::int32_t id) override;
    void Paint(LPaintContext& context) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override { OnClick(x, y); }
    void OnMouseLeave() override;
    void OnTimer(int id) override;
    void OnClick(std::int32_t x, std::int32_t y);
    // The highlight's eased size for the hover that is under way.
    std::int32_t EaseOut(std::int32_t value) const;
    // Computes the tile and check-box rectangles for the control's size (the
    // painting does so too).
    void LayOut(std::int32_t width, std::int32_t height);
    // Timer 2000 is running.
    bool Animating() const { return animating_; }

    LWindow* ownerWindow = nullptr;
    std::int32_t hoverIndex = -1;
    std::uint32_t hoverStart = 0;
    std::uint32_t lastFrame = 0;
    LGuiJPG largePicture;
    LGuiJPG tilePictures[kStartScreenTileCount];
    LPixelBox tiles[kStartScreenTileCount];
    LPixelBox checkBox;
    bool checked = true;
    // Milliseconds of a steady clock; tests replace it.
    std::function<std::uint32_t()> clock;

private:
    std::int32_t VerticalUnits(float units) const;
    std::int32_t HorizontalUnits(float units) const;
    bool animating_ = false;
};

class QXStartScreenWindow : public LOwnedWindow {
public:
    // 0 none, 1 a command that opens an archive first, 2 another.
    std::int32_t chosenKind = 0;
    QXStartScreen screen;
    LWindow* mainWindow = nullptr;

    // Makes the window over the main window, centred on it, and shows it.
    bool Show(LWindow* main);
    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    // Sends 3157 to the main window when nothing was chosen, closes, and
    // writes the check box to "ShowStartScreen".
    void EndDialog(std::int32_t code) override;
};
