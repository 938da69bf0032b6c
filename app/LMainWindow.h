#pragma once
// LMainWindow: the base of the program's main window. Its menu operations act
// on the application's main menu by command id.

#include <cstdint>

#include "ui/framework/LWindow.h"

class LTabbedToolBar;

class LMainWindow : public LWindow {
public:
    void EnableMenuItem(std::int32_t command, bool enabled) override;
    // A list of command ids ended by 0.
    void EnableMenuItems(const std::int32_t* commands, bool enabled) override;
    // Every command from first to last; nothing when first > last.
    void EnableMenuItemRange(std::int32_t first, std::int32_t last, bool enabled) override;
    void CheckMenuItem(std::int32_t command, bool checked) override;
    // Unchecks first to last, then checks the command.
    void CheckMenuRadioItem(std::int32_t first, std::int32_t last, std::int32_t command) override;
    void SetMenuItemTitle(std::int32_t command, const char* title) override;
    void RemoveMenuItem(std::int32_t command) override;
    void InsertMenuSeparator(std::int32_t beforeCommand) override;

    // The share commands: 9301 hides the tool bar's share icons, 9302 and
    // 9303 show them, 9310, 9311, 9316 and 9320 open their share links.
    // Answers 0 for a command it does not handle.
    int OnShareCommand(std::int32_t command);
    // Opens the Twitter status link for a percent-encoded web address.
    bool ShareOnTwitter(const char* encodedWebAddress);

    LTabbedToolBar* toolBar = nullptr;  // the window's tool bar, if it has one
};
