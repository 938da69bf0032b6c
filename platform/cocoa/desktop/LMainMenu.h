#pragma once
// The application's main menu, addressed by command id: every item whose
// command id matches, searched depth first through the menu and its
// submenus. Commands that are not in the menu are ignored. Main thread.
//
// While modal runs are up the menu is disabled: each run raises the disable
// count, the first raise disables every top-level item and the last lowering
// enables them again.

#include <cstdint>

class LWindow;

bool LMainMenuExists();
void LMainMenuEnableItem(std::int32_t command, bool enabled);
// Whether the first item of the command is enabled; false without one.
bool LMainMenuIsItemEnabled(std::int32_t command);
// Whether a key of the window may send the command: a key does what
// choosing the command's item in the window's main menu would, so it sends
// nothing when the menu holds items of the command and none is enabled.
// Commands without an item, and windows other than the main menu's, may.
bool LMainMenuAllowsKeyCommand(LWindow* window, std::int32_t command);
// Sets the check mark of the first item of the command.
void LMainMenuCheckItem(std::int32_t command, bool checked);
bool LMainMenuIsItemChecked(std::int32_t command);
// Unchecks the first item of every command from first to last (none when
// first exceeds last), then checks the command's.
void LMainMenuCheckRadioItem(std::int32_t first, std::int32_t last, std::int32_t command);
// Titles are cleaned of access-key markers ("&" dropped, "&&" gives "&") and
// cut at a tab.
void LMainMenuSetItemTitle(std::int32_t command, const char* title);
// Copies the first item's title (at most 4,095 bytes); false without one.
bool LMainMenuGetItemTitle(std::int32_t command, char* titleBuffer);
bool LMainMenuRemoveItem(std::int32_t command);
void LMainMenuInsertSeparatorBefore(std::int32_t command);
void LMainMenuSetItemToolTip(std::int32_t command, const char* text);
// Inserts an item just after the first item of another command, in that
// item's own menu.
void LMainMenuInsertItemAfter(std::int32_t command, std::int32_t afterCommand, const char* title);

void LMainMenuBeginDisable();
void LMainMenuEndDisable();
int LMainMenuDisableCount();

// The menu text without access-key markers, at most 4,095 bytes, cut at a tab.
void LMenuCleanTitle(const char* title, char* outBuffer);
