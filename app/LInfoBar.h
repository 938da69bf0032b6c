#pragma once
// LInfoBar: the notice strip of the main window (control 9599) above its
// status bar: a message, up to three buttons and a close box, each sending
// its command to the window when clicked. Hidden until a notice is shown;
// the window's layout makes room for it while it is shown. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"
#include "ui/framework/LPaintControl.h"

class LWindow;

struct LInfoBarButton {
    char text[kLShortStringSize] = {};
    std::int32_t command = -1;
    bool pressed = false;
    LRectangle rect;
};

struct LInfoBarCloseButton {
    std::int32_t command = 0;
    LRectangle rect;
};

class LInfoBarBase : public LPaintControl {
public:
    static constexpr std::int32_t kId = 9599;

    // Makes the strip's view in the window, hidden.
    bool Create(LWindow* window);
    // Shows a notice: every button reset, the message and given button texts
    // copied (259 bytes at most), each button's command set (also for a
    // button without text), the close box's command (-1 gives 0). A strip
    // that was hidden is shown and the window laid out again; one already
    // shown only changes its texts and commands.
    void Show(const char* message, const char* text1, std::int32_t command1, const char* text2,
              std::int32_t command2, const char* text3, std::int32_t command3, std::int32_t closeCommand);
    void Hide();
    // The strip's height in pixels (30 points), and its place.
    std::int32_t Height() const;
    void Layout(std::int32_t x, std::int32_t y, std::int32_t width);

    void Paint(LPaintContext& context) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;

    bool shown = false;
    char message[kLShortStringSize] = {};
    LInfoBarButton buttons[3];
    LInfoBarCloseButton closeButton;
    LWindow* mainWindow = nullptr;
    LString tooltip;

protected:
    // Lays the window out again after the strip came or went.
    virtual void Relayout() = 0;
};

// The strip of a main window class, which lays it out in its resize pass.
template <class Window>
class LInfoBar : public LInfoBarBase {
public:
    explicit LInfoBar(Window* window) : owner_(window) {}

protected:
    void Relayout() override { owner_->RelayoutForInfoBar(); }

private:
    Window* owner_;
};
