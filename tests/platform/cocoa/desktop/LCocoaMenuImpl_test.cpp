// Menus addressed by command id and the main menu's disable count.
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <string>

#include "foundation/text/LString.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"

TEST(MenuTitles, AccessKeyMarkersAreDroppedAndTabsCutTheTitle) {
    struct Case {
        const char* title;
        const char* cleaned;
    };
    // In "&&&A" the first two markers give one "&" and the third is dropped as the marker of the
    // A, leaving "&A".
    const Case cases[] = {{"&Open", "Open"}, {"Save && Close", "Save & Close"}, {"E&xtract\tCtrl+E", "Extract"},
                          {"", ""},           {"&&&A", "&A"}};
    for (const Case& c : cases) {
        char out[kLShortStringSize];
        LMenuCleanTitle(c.title, out);
        EXPECT_STREQ(out, c.cleaned) << c.title;
    }
    // The two-byte character takes bytes 4094 and 4095. Keeping its first byte alone would give
    // 4095 bytes of broken UTF-8, so the whole character goes and 4094 remain.
    std::string longTitle(4200, 'x');
    longTitle[4094] = '\xC3';  // a two-byte character across the limit
    longTitle[4095] = '\xA9';
    char out[kLShortStringSize];
    LMenuCleanTitle(longTitle.c_str(), out);
    EXPECT_EQ(std::string(out).size(), 4094u) << "no cut character at the end";
}

TEST(MainMenu, ModalRunsDisableTheMenuOnceAndTheLastEndEnablesIt) {
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    LCocoaMenuImpl::AddItem(file, 3001, "&Open");
    LCocoaMenuImpl::SetMainMenu(&bar);
    EXPECT_TRUE(LMainMenuExists());

    LMainMenuEndDisable();  // at 0: nothing
    EXPECT_EQ(LMainMenuDisableCount(), 0);
    // The count goes to 2, so the first end below brings it to 1 and the menu stays disabled until
    // the second.
    LMainMenuBeginDisable();
    LMainMenuBeginDisable();
    EXPECT_FALSE(file->menuAction()->isEnabled());
    LMainMenuEndDisable();
    EXPECT_FALSE(file->menuAction()->isEnabled()) << "the outer run is still up";
    LMainMenuEndDisable();
    EXPECT_TRUE(file->menuAction()->isEnabled());
    // The bar is a local of this test, so it's taken out as the main menu before it is destroyed.
    LCocoaMenuImpl::SetMainMenu(nullptr);
    EXPECT_FALSE(LMainMenuExists());
}
