// The control operations of LWindow by control id.
#include <cstring>
#include <string>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

namespace {

std::string ControlText(LWindow* window, std::int32_t id) {
    char buffer[260] = {};
    window->GetControlText(id, buffer);
    return buffer;
}

}  // namespace

void LWindow::SetStaticText(std::int32_t id, const char* text) { SetControlText(id, text); }

void LWindow::SetControlPrompt(std::int32_t id, const char* text) { LControlSetPrompt(this, id, text); }

void LWindow::SetButtonText(std::int32_t id, const char* text) { SetControlText(id, text); }

void LWindow::SelectAllText(std::int32_t id) { LControlSelectAllText(this, id); }

std::int32_t LWindow::MeasureControlText(std::int32_t id) {
    const std::string text = ControlText(this, id);
    if (text.empty()) return 0;
    return LControlMeasureText(this, id, text.c_str());
}

std::int32_t LWindow::MeasureLabelText(const char* text) { return LControlMeasureText(this, -1, text); }

std::int32_t LWindow::MeasureTextHeight(std::int32_t id, const char* text, std::int32_t width) {
    return LControlMeasureTextHeight(this, id, text, width);
}

std::int32_t LWindow::GetScrollerWidth() { return LControlScrollerWidth(this); }
