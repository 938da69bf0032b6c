#pragma once
// LCommandLinkButton: a large self-drawn button of a round bullet, a title
// and a smaller note below it, in a rounded frame that lights up under the
// pointer. A press released inside posts the host view's id to the window;
// leaving the button cancels the press. Sizes follow the window's dialog
// units, so the button scales with the dialog font. The host view owns the
// button (LCommandLinkCreate).

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGuiImage.h"
#include "ui/framework/LNativeTypes.h"
#include "ui/framework/LPaintControl.h"

class LWindow;

class LCommandLinkButton : public LPaintControl {
public:
    LCommandLinkButton();

    // Copies both texts ("&&" shows one "&", a single "&" is dropped, at
    // most 4,095 bytes) and binds to the host view with the id.
    bool Init(LWindow* window, std::int32_t id, const char* title, const char* note);
    // The pixel size that shows both texts; 0 x 0 without a window.
    void GetIdealSize(std::int32_t* width, std::int32_t* height) const;

    const char* Title() const { return title_; }
    const char* Note() const { return note_; }
    bool IsHovered() const { return hover_; }
    bool IsPressed() const { return pressed_; }

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void Paint(LPaintContext& context) override;

private:
    void Redraw();

    bool hover_ = false;
    bool pressed_ = false;
    char title_[kLShortStringSize] = {};
    char note_[kLShortStringSize] = {};
    LGuiIcon icon_;  // carried, not drawn
};

// The text as a command link shows it, into a 4,096-byte field.
void LCommandLinkCopyText(char* field, const char* source);

// Makes the host view with the id in the window's view (points) and its
// button; answers the view (null without a window view).
LNativeView* LCommandLinkCreate(LWindow* window, std::int32_t id, const char* title, const char* note,
                                std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// The button a host view owns, or null.
LCommandLinkButton* LCommandLinkOf(LNativeView* view);
// Return and Enter in the window choose the command link with the id, as a
// click does (the default choice of a box of command links).
void LCommandLinkSetDefault(LWindow* window, std::int32_t id);
