// The main window's menu bar: the application menu, the derived window's
// menus, and the Window and Help menus that always end the bar.
#include <iterator>

#include "app/window/LMainWindow.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "ui/framework/LKey.h"

namespace {

// Builds the bar from constant item tables, in which a record without a title stands for a
// separator. BuildMenuBar puts up the application menu with Window and Help behind it; BuildMenus
// later adds the derived window's table, then takes Window and Help out and adds them again so
// that they stay last. The two social-page pictures are members of the window, so they outlast
// each rebuilding of the Help menu.
constexpr LMenuBarItem kSeparator{};

// The application menu, titled with the program's name (the desktop has no
// services menu).
const LMenuBarItem kApplicationMenu[] = {
    {kLCommandAbout, "About Tessary", 0},
    kSeparator,
    {kLCommandSettings, "Settings...", kLKeyCommand | ','},
    kSeparator,
    {kLCommandHideApp, "Hide Tessary", kLKeyCommand | 'H'},
    {kLCommandHideOthers, "Hide Others", kLKeyCommand | kLKeyOption | 'H'},
    {kLCommandShowAll, "Show All", 0},
    kSeparator,
    {kLCommandQuit, "Quit Tessary", kLKeyCommand | 'Q'},
};

const LMenuBarItem kWindowMenu[] = {
    kSeparator,
    {kLCommandMaximize, "Maximize", 0},
    {kLCommandMinimize, "Minimize", kLKeyCommand | 'M'},
    {kLCommandMinimizeAll, "Minimize All", kLKeyCommand | kLKeyOption | 'M'},
    kSeparator,
    {kLCommandBringAllToFront, "Bring All to Front", 0},
    {kLCommandArrangeInFront, "Arrange in Front", 0},
};

// Shift with "/" types "?" on a US keyboard, so this is Command-?, the usual Mac help shortcut.
constexpr std::uint32_t kHelpKey = kLKeyCommand | kLKeyShift | '/';

const LMenuBarItem kHelpMenu[] = {
    {kLCommandProgramHelp, "Tessary File Compression Help", kHelpKey},
    kSeparator,
    {kLCommandHomePage, "Tessary Home Page", 0},
    {kLCommandSupportPage, "Technical Support Page", 0},
    {kLCommandSuggestion, "Send Improvement Suggestion or Feedback", 0},
    {kLCommandBugReport, "Send Bug Report", 0},
    {kLCommandNewsletter, "Sign up to Newsletter", 0},
    kSeparator,
    {kLCommandFacebookPage, "Like Orvel Software on Facebook", 0},
    {kLCommandTwitterPage, "Follow Orvel Software on Twitter", 0},
    {kLCommandRelatedTools, "Install Related Tools...", 0},
    kSeparator,
    {kLCommandMakerHomePage, "Orvel Software Home Page", 0},
    {kLCommandPrivacyPage, "Orvel Privacy Policy", 0},
    kSeparator,
    {kLCommandCheckForNewVersion, "Check for New Version", 0},
};

}  // namespace

void LMainWindow::BuildMenuBar() {
    // Without a bar nothing is added, and the two pictures stay unloaded.
    if (!LMainMenuBarCreate(this)) return;
    LMainMenuBarAddApplicationMenu(kLProductName, kApplicationMenu, static_cast<int>(std::size(kApplicationMenu)));
    AddWindowAndHelpMenus();
}

void LMainWindow::BuildMenus(const LMenuBarItem* table, int count) {
    LMainMenuBarAddMenus(table, count);
    RemoveWindowAndHelpMenus();
    AddWindowAndHelpMenus();
}

// Finds the menus by title, so both texts must match those in AddWindowAndHelpMenus; otherwise
// BuildMenus would leave the old menus in place and add second ones.
void LMainWindow::RemoveWindowAndHelpMenus() {
    LMainMenuBarRemoveMenu("Window");
    LMainMenuBarRemoveMenu("Help");
}

void LMainWindow::AddWindowAndHelpMenus() {
    LMainMenuBarAddMenu("Window", kWindowMenu, static_cast<int>(std::size(kWindowMenu)));
    LMainMenuBarAddMenu("Help", kHelpMenu, static_cast<int>(std::size(kHelpMenu)));
    // This runs again on every BuildMenus call; the check keeps a picture that is already loaded.
    if (likePicture.IsEmpty()) likePicture.LoadResource("343");
    if (followPicture.IsEmpty()) followPicture.LoadResource("344");
    // Items are found by command, so the Help menu must be in the bar first. Its items are new
    // after each removal and need their pictures set again.
    LMainMenuBarSetItemImage(kLCommandFacebookPage, likePicture);
    LMainMenuBarSetItemImage(kLCommandTwitterPage, followPicture);
}
