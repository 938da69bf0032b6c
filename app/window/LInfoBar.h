#pragma once
// LInfoBar: the information bar of the main window (control 9599): a yellow
// strip along the bottom of the content area with one message, up to three
// push buttons and a close cross, all drawn here. Message and buttons are
// centred together between the left edge and the close area.
//
// Geometry in pixels of the bar, from the window's dialog units hu and vu:
// the bar is R(2.375 vu) high; a button at least R(15 hu) wide, its frame
// R(1.23 vu) high around the middle (one pixel right and down while
// pressed); the close area the last R(2 hu) x 3 pixels, the cross 8s wide
// with s = R(1.5 hu) / 6.
//
// Showing or hiding the bar lays the window out again. A click on a button or
// the cross (press and release on the same element) hides the bar first and
// then sends the element's command to the window (none when it is 0 or
// less); the bar gives commands no meaning of its own. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiFont.h"
#include "ui/framework/LPaintControl.h"

class LWindow;

struct LInfoBarButton {
    char text[kLShortStringSize] = {};  // empty: no button
    std::int32_t command = 0;
    LRectangle rect;  // set when painted
};

struct LInfoBarCloseButton {
    std::int32_t command = 0;
    LRectangle rect;
};

class LInfoBarBase : public LPaintControl {
public:
    static constexpr std::int32_t kId = 9599;

    // Makes the bar's view in the window, hidden.
    bool Create(LWindow* window);
    // Shows a notice: every button cleared (command -1), the message and the
    // given labels copied (4,095 bytes at most; a null label leaves none), each
    // command stored (also for a button without a label), the close command
    // (-1 gives 0). A hidden bar is shown and the window laid out again; one
    // already shown only changes its content. Hover and pressed stay.
    void Show(const char* message, const char* text1, std::int32_t command1, const char* text2,
              std::int32_t command2, const char* text3, std::int32_t command3, std::int32_t closeCommand);
    // Hides the bar and lays the window out again; nothing when hidden.
    void Hide();
    // The layout pass: while shown, the bar takes its height from the bottom
    // of the free area (x, y and width unchanged, height lowered).
    void Layout(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height);
    // The bar's height in pixels: R(2.375 vu).
    std::int32_t BarHeight() const;

    void Paint(LPaintContext& context) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnMouseLeave() override;
    void OnBackingScaleChanged(double scale) override;

    // The command of the element at the point, -1 for none.
    std::int32_t HitTest(std::int32_t x, std::int32_t y) const;

    bool shown = false;
    char message[kLShortStringSize] = {};
    LInfoBarButton buttons[3];
    LInfoBarCloseButton closeButton;
    std::int32_t hoverCommand = -1;
    std::int32_t pressedCommand = -1;
    LWindow* mainWindow = nullptr;

protected:
    // Lays the window out again after the bar came or went.
    virtual void Relayout() = 0;

private:
    float Hu() const;
    float Vu() const;
    void CreateFont();
    void PaintButton(LPaintContext& context, LInfoBarButton& button, std::int32_t left, std::int32_t width);
    std::int32_t PaintClose(LPaintContext& context, std::int32_t width);

    LGuiFont font_;
};

// The bar of a main window class, which lays it out in its resize pass.
template <class Window>
class LInfoBar : public LInfoBarBase {
public:
    explicit LInfoBar(Window* window) : owner_(window) {}

protected:
    void Relayout() override { owner_->RelayoutForInfoBar(); }

private:
    Window* owner_;
};
