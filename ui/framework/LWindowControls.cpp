// The control operations of LWindow by control id.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"


void LWindow::SetStaticText(std::int32_t id, const char* text) { SetControlText(id, text); }

void LWindow::SetControlPrompt(std::int32_t id, const char* text) { LControlSetPrompt(this, id, text); }

void LWindow::SetButtonText(std::int32_t id, const char* text) { SetControlText(id, text); }

void LWindow::SelectAllText(std::int32_t id) { LControlSelectAllText(this, id); }

std::int32_t LWindow::MeasureControlText(std::int32_t id) {
    // The caption of a label, link or button, in the control's own font.
    // Read whole: a caption may hold a name longer than the short buffer.
    LString caption;
    LControlGetCaptionLong(this, id, &caption);
    if (caption.IsEmpty()) return 0;
    return LControlGetTextWidth(this, id, caption.c_str());
}

std::int32_t LWindow::MeasureLabelText(const char* text) { return LControlMeasureText(this, -1, text); }

std::int32_t LWindow::MeasureTextHeight(std::int32_t id, const char* text, std::int32_t width) {
    return LControlMeasureTextHeight(this, id, text, width);
}

std::int32_t LWindow::GetControlTextHeight(std::int32_t id, std::int32_t width) {
    LStringLongTemplate<char> text;
    LControlGetTextLong(this, id, &text);
    return LControlMeasureTextHeight(this, id, text.c_str(), width);
}

void LWindow::GetControlFontMetrics(std::int32_t id, std::int32_t* ascent, std::int32_t* descent) {
    LControlGetFontMetrics(this, id, ascent, descent);
}

void LWindow::SetClientSize(std::int32_t width, std::int32_t height) {
    if (!topLevel && nativeWindow == nullptr) {
        LEmbeddedWindowSetSize(this, width, height);
    } else {
        // The native size counts the frame's side borders.
        std::int32_t frameWidth = 0, frameHeight = 0, clientWidth = 0, clientHeight = 0;
        GetWindowSize(&frameWidth, &frameHeight);
        LWindowGetSize(this, &clientWidth, &clientHeight);
        LWindowSetSize(this, width + std::max(frameWidth - clientWidth, 0), height, false);
    }
}

std::int32_t LWindow::GetScrollerWidth() { return LControlScrollerWidth(this); }
