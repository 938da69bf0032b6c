/*
 * Passes menu changes on to the application's main menu and carries out the share commands. The
 * menu methods keep no state of their own, so a command id names the same item whichever window
 * makes the call. OnShareCommand either switches the tool bar's share strip or opens a link, and
 * ShareOnTwitter builds its link from an address that is already encoded.
 */
#include "app/LMainWindow.h"

#include "foundation/files/LOpenURL.h"
#include "services/LShareLinks.h"
#include "ui/drawn/LTabbedToolBar.h"

#include "platform/cocoa/desktop/LMainMenu.h"

void LMainWindow::EnableMenuItem(std::int32_t command, bool enabled) { LMainMenuEnableItem(command, enabled); }

void LMainWindow::EnableMenuItems(const std::int32_t* commands, bool enabled) {
    // A null list does nothing. Since 0 ends the list, it cannot be used as a command: {9301,
    // 9302, 0} changes two items.
    for (const std::int32_t* command = commands; command && *command != 0; ++command) {
        LMainMenuEnableItem(*command, enabled);
    }
}

void LMainWindow::EnableMenuItemRange(std::int32_t first, std::int32_t last, bool enabled) {
    // The counter is 64 bits wide so that it can step past last even when last is the largest
    // 32-bit value; a 32-bit counter would overflow there.
    for (std::int64_t command = first; command <= last; ++command) {
        LMainMenuEnableItem(static_cast<std::int32_t>(command), enabled);
    }
}

void LMainWindow::CheckMenuItem(std::int32_t command, bool checked) { LMainMenuCheckItem(command, checked); }

void LMainWindow::CheckMenuRadioItem(std::int32_t first, std::int32_t last, std::int32_t command) {
    LMainMenuCheckRadioItem(first, last, command);
}

void LMainWindow::SetMenuItemTitle(std::int32_t command, const char* title) { LMainMenuSetItemTitle(command, title); }

void LMainWindow::RemoveMenuItem(std::int32_t command) { LMainMenuRemoveItem(command); }

void LMainWindow::InsertMenuSeparator(std::int32_t beforeCommand) { LMainMenuInsertSeparatorBefore(beforeCommand); }

// The answer 1 means that the command belongs here, not that it worked: it is also given without a
// tool bar or when no link could be opened.
int LMainWindow::OnShareCommand(std::int32_t command) {
    switch (command) {
        case kLShareHideIcons:
            if (toolBar && toolBar->impl) toolBar->impl->HideShareStrip();
            return 1;
        case kLShareShowIcons:
        case kLShareShowIconsToo:
            if (toolBar && toolBar->impl) toolBar->impl->ShowShareStrip();
            return 1;
        case kLShareOnTwitter: {
            LString web;
            if (LEncodedProductPageAddress(web)) ShareOnTwitter(web.c_str());
            return 1;
        }
        case kLShareOnFacebook:
        case kLShareOnLinkedIn:
        case kLShareLikeMaker:
            LOpenShareLink(static_cast<std::uint32_t>(command));
            return 1;
        default:
            return 0;
    }
}

bool LMainWindow::ShareOnTwitter(const char* encodedWebAddress) {
    LString link;
    // A null address counts as an empty one. The link is opened only if it could be built, and the
    // result is true only when both steps succeed.
    return LBuildTwitterLink(encodedWebAddress ? encodedWebAddress : "", link) && OpenURL(link.c_str());
}
