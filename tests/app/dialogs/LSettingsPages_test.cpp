// The "Tessary Settings" sheet as the main window's settings command shows
// it: what the pages show from the store, what OK writes (compared as maps),
// refused values keeping the sheet open on their page and writing nothing,
// Cancel, the sheet's width at both backing scales, the links, and what the
// window changes at once.
#include "app/dialogs/LSettingsPages.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>

#include "app/window/MainDialog.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/SettingsValues.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

using Values = std::map<std::string, std::string>;

// What changed from one reading of a section to the next: new or changed
// values with their new text.
Values Changes(const Values& before, const Values& after) {
    // Keys that vanish between the two readings are not reported, since the loop walks the later
    // map. Before {a:1, b:2, c:3} and after {a:1, b:5, d:4} give {b:5, d:4}; the loss of c goes
    // unseen.
    Values changed;
    for (const auto& [name, value] : after) {
        // The end test has to come first: it keeps old->second from being read for a name the
        // earlier map lacks.
        auto old = before.find(name);
        if (old == before.end() || old->second != value) changed[name] = value;
    }
    return changed;
}

std::string Text(LWindow& window, std::int32_t id) {
    // Zeroed at the start, so a control that yields no text reads as an empty string.
    char text[kLShortStringSize] = {};
    window.GetControlText(id, text);
    return text;
}

// Runs the settings command against a real main window with a cleared store. A test first writes
// the settings it needs, then calls Start, then RunSettings, which uses the window Start made.
// Values are read before and after the run and compared as whole maps, so a stray write shows up
// as well as a missing one.
class SettingsSheet : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Leftovers of an earlier test would otherwise pass for defaults or hide a write. This
        // happens before the test body, so values a test seeds itself survive.
        for (const char* section : {"Settings", "Extract", "Endpoints"}) SettingsDeleteKey(kSettingsCurrentUser, section);
        LShortString folder;
        GetDocumentsFolder(folder);
        documents = folder.c_str();
        // The documents folder is the proposed save folder, and OK refuses a save folder that does
        // not exist. The result is ignored because a folder that is already there serves as well.
        mkdir(documents.c_str(), 0700);
    }
    void TearDown() override {
        // The window has to go while the base fixture's environment still stands; left to the
        // member's destructor it would outlive the base's TearDown.
        window.reset();
        WindowTest::TearDown();
    }

    MainDialog& Start() {
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        // The top-level window may not exist yet on the first polls, so it is tested for null
        // before it is asked whether it is visible.
        EXPECT_TRUE(WaitFor([&] { return LTopLevelOf(window.get()) && LTopLevelOf(window.get())->isVisible(); }));
        return *window;
    }

    // Runs the settings command; the action acts on the sheet and its two
    // pages as the user would. Answers whether the sheet was confirmed.
    bool RunSettings(std::function<void(LPropertySheet&, LGeneralSettingsPage&, LOtherSettingsPage&)> action) {
        // The scripted action runs inside the modal loop of RunSettingsDialog and has returned by
        // the time that call does. This is why the tests can capture locals by reference and check
        // them afterwards.
        ScriptedModalResponder responder;
        responder.Then([&](LWindow& shown) {
            auto* sheet = dynamic_cast<LPropertySheet*>(&shown);
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->PageCount(), 2);
            auto* general = dynamic_cast<LGeneralSettingsPage*>(sheet->Page(0));
            auto* other = dynamic_cast<LOtherSettingsPage*>(sheet->Page(1));
            ASSERT_TRUE(general && other);
            action(*sheet, *general, *other);
            // Ends the modal run for actions that leave the sheet open, such as the link and width
            // tests; without it RunSettingsDialog would not return. After an OK that was accepted
            // the sheet is gone and nothing is sent.
            if (shown.IsAlive()) shown.SendCommand(kLCommandCancel);
        });
        const bool confirmed = window->RunSettingsDialog();
        // Comparing the full list of titles also proves that exactly one modal window came up
        // during the command.
        EXPECT_EQ(responder.titles(), std::vector<std::string>{"Tessary Settings"});
        return confirmed;
    }

    std::unique_ptr<MainDialog> window;
    std::string documents;
    ScopedTempDir dir;
};

TEST_F(SettingsSheet, WithNoSettingsThePagesShowTheDefaultsAndOkWritesThemAll) {
    Start();
    // Read after Start, because the window stores values of its own while it starts. What differs
    // later is then the work of OK alone.
    const Values settingsBefore = SectionValues("Settings");
    const Values extractBefore = SectionValues("Extract");
    std::map<std::int32_t, int> checks;
    std::string name, folder, extract;
    int level = -1;
    bool extractEnabled = true;
    const bool confirmed = RunSettings([&](LPropertySheet& sheet, LGeneralSettingsPage& general,
                                           LOtherSettingsPage& other) {
        name = Text(general, kGeneralZipName);
        folder = Text(general, kGeneralSaveFolder);
        extract = Text(general, kGeneralExtractFolder);
        level = LPullDownListGetSelection(&general, kGeneralLevel);
        extractEnabled = LControlIsEnabled(&general, kGeneralExtractFolder);
        for (std::int32_t id : {kGeneralExtractSame, kGeneralExtractCustom, kGeneralQuickZipNoPrompt,
                                kGeneralQuickZipNew, kGeneralQuickZipAppend, kGeneralHiddenFiles,
                                kGeneralHideExtensions})
            checks[id] = LButtonIsChecked(&general, id);
        // The second tab is in front when OK is sent, yet the values of both pages are expected in
        // the store: OK gathers them whichever page is showing.
        LTabViewSelect(&sheet, kLSheetTabViewId, 1);
        for (const LOtherSettingsBox& box : kOtherSettingsBoxes) checks[box.id] = LButtonIsChecked(&other, box.id);
        sheet.SendCommand(kLCommandOK);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(name, "New");
    EXPECT_EQ(folder, documents);
    // The window keeps an extract folder of its own from the start; the page
    // shows the stored one.
    EXPECT_EQ(extract, extractBefore.count("DefExtractFolder") ? extractBefore.at("DefExtractFolder") : "");
    EXPECT_EQ(level, 2) << "Normal";
    EXPECT_TRUE(extractEnabled) << "Custom is chosen";
    // The whole map is compared, so a box added to kOtherSettingsBoxes fails here until its
    // default is listed.
    EXPECT_EQ(checks, (std::map<std::int32_t, int>{{kGeneralExtractSame, 0}, {kGeneralExtractCustom, 1},
                                                   {kGeneralQuickZipNoPrompt, 0}, {kGeneralQuickZipNew, 1},
                                                   {kGeneralQuickZipAppend, 0}, {kGeneralHiddenFiles, 0},
                                                   {kGeneralHideExtensions, 0}, {13600, 1}, {13601, 1}, {13602, 1},
                                                   {13605, 1}, {13608, 1}, {13611, 1}, {13614, 1}, {13617, 1}}));

    // LastCompressionLevel is left out on purpose. OK stores it too, but the window had already
    // stored the same text, so Changes does not report it; it is checked by itself below.
    Values expected = {{"DefaultSaveName", "New"}, {"DefaultSavePath", documents}, {"ZelvoDontPrompt", "0"},
                       {"ZelvoCreateNew", "1"},    {"HiddenFiles", "0"},           {"HideExtensions", "0"},
                       {"ExtractSameFolder", "0"}};
    for (const char* key : {"ShowLaunchWizard", "ShowExtractFolder", "ShowExtractionSuccessful", "AllowPromoteForVideo",
                            "AllowPromoteForSound", "AllowPromoteForRip", "AllowPromoteForImage", "ShowStartScreen"})
        expected[key] = "1";
    Values settings = SectionValues("Settings");
    EXPECT_EQ(Changes(settingsBefore, settings), expected);
    // The stored number is 3023 plus the list index: index 2 gives 3025 here, and index 4 gives
    // 3027 in the next test.
    EXPECT_EQ(settings["LastCompressionLevel"], "3025");
    // Not const, because operator[] is used for reading. A missing key then compares as an empty
    // string, and the entry this adds does no harm, as both keys are erased before the maps are
    // compared.
    Values extractAfter = SectionValues("Extract");
    EXPECT_EQ(extractAfter["DefExtractFolder"], extract) << "kept as it was";
    EXPECT_EQ(extractAfter["Separate"], "1");
    extractAfter.erase("DefExtractFolder");
    extractAfter.erase("Separate");
    // Separate is taken out of the later map only, so the comparison also requires that it was
    // absent before OK wrote it.
    Values extractOthers = extractBefore;
    extractOthers.erase("DefExtractFolder");
    EXPECT_EQ(extractAfter, extractOthers) << "nothing else written";
}

TEST_F(SettingsSheet, ChangedValuesAreWrittenAndTakeEffectInTheWindowAtOnce) {
    // Both values have to be stored before Start, so that the window and the sheet meet them as
    // settings kept from an earlier run.
    SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", dir.path().c_str());
    // With "0" the page checks the append choice, where the default "1" checks the new-archive
    // choice.
    SettingsWriteStringCurrentUser("Settings", "ZelvoCreateNew", "0");
    MainDialog& main = Start();
    const std::string saveTo = dir / "archives";
    const std::string extractTo = dir / "out";
    // Both folders must exist before OK, since a missing one is refused and the sheet would stay
    // open.
    mkdir(saveTo.c_str(), 0700);
    mkdir(extractTo.c_str(), 0700);
    std::string shownExtract;
    bool appendShown = false;
    ScriptedPanelRunner panels;
    // The answer is queued ahead of time: the Browse command below opens the folder panel while
    // the sheet is running, and this path lands in the extract field.
    panels.Choose({extractTo});
    const bool confirmed = RunSettings([&](LPropertySheet& sheet, LGeneralSettingsPage& general,
                                           LOtherSettingsPage& other) {
        shownExtract = Text(general, kGeneralExtractFolder);
        appendShown = LButtonIsChecked(&general, kGeneralQuickZipAppend);
        general.SetControlText(kGeneralZipName, "Backup");
        general.SetControlText(kGeneralSaveFolder, saveTo.c_str());
        general.SendCommand(kGeneralExtractBrowse);
        LPullDownListSelect(&general, kGeneralLevel, 4);
        LButtonSetCheck(&general, kGeneralHiddenFiles, 1);
        LTabViewSelect(&sheet, kLSheetTabViewId, 1);
        // Box 13617 belongs to ShowStartScreen, whose stored value is expected to turn to "0".
        LButtonSetCheck(&other, 13617, 0);
        sheet.SendCommand(kLCommandOK);
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(shownExtract, dir.path()) << "the stored extract folder is shown, not emptied";
    EXPECT_TRUE(appendShown);
    // Must stop the test on failure, as the next lines index the first request.
    ASSERT_EQ(panels.requests().size(), 1u);
    EXPECT_EQ(panels.requests()[0].title, "Default Extract Location");
    EXPECT_EQ(panels.requests()[0].prompt, "Make Default");

    Values settings = SectionValues("Settings");
    EXPECT_EQ(settings["DefaultSaveName"], "Backup");
    EXPECT_EQ(settings["DefaultSavePath"], saveTo);
    EXPECT_EQ(settings["LastCompressionLevel"], "3027");
    EXPECT_EQ(settings["HiddenFiles"], "1");
    // The quick zip choice was not touched, so OK writes back the "0" it was shown with and not
    // the default "1".
    EXPECT_EQ(settings["ZelvoCreateNew"], "0");
    EXPECT_EQ(settings["ShowStartScreen"], "0");
    EXPECT_EQ(SectionValues("Extract")["DefExtractFolder"], extractTo);

    // The window follows without a restart: the unsaved new archive takes
    // the new name and folder, the extract field the new folder.
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), saveTo + "/Backup.zip");
    EXPECT_NE(std::string(main.title.c_str()).find("Backup.zip"), std::string::npos) << main.title.c_str();
    EXPECT_EQ(Text(main, kMainExtractToField), extractTo);
}

TEST_F(SettingsSheet, ARefusedValueKeepsTheSheetOnItsPageAndNothingIsWritten) {
    struct Case {
        // Names both the control that gets the bad value and the control the bubble must point at.
        std::int32_t field;
        std::string value;
        const char* message;
    };
    // A name is refused when empty, with a leading blank or with a colon. A relative folder gets
    // the same message as a missing one, while /proc exists and so gets as far as the write check.
    // The extract folder is checked for existence like the save folder.
    const Case cases[] = {
        {kGeneralZipName, "", kInvalidZipNameMessage},
        {kGeneralZipName, " leading blank", kInvalidZipNameMessage},
        {kGeneralZipName, "a:b", kInvalidZipNameMessage},
        {kGeneralSaveFolder, dir / "missing", kMissingFolderMessage},
        {kGeneralSaveFolder, "relative/folder", kMissingFolderMessage},
        // Not writable even for the superuser.
        {kGeneralSaveFolder, "/proc", kReadOnlyFolderMessage},
        {kGeneralExtractFolder, dir / "missing", kMissingFolderMessage},
    };
    // One window serves all the cases, since a refusal followed by Cancel must leave nothing
    // behind. The readings and the bubble recorder are still made anew for each case, so a failure
    // stays with its own value.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Values settingsBefore = SectionValues("Settings");
        const Values extractBefore = SectionValues("Extract");
        BubbleRecorder bubbles;
        bool stayedOpen = false;
        int selected = -1;
        const bool confirmed = RunSettings([&](LPropertySheet& sheet, LGeneralSettingsPage& general,
                                               LOtherSettingsPage& other) {
            general.SetControlText(c.field, c.value.c_str());
            // Valid changes are made on both pages besides the bad one. Without them the unchanged
            // store would not show that one refused field holds back everything else.
            LButtonSetCheck(&general, kGeneralHiddenFiles, 1);
            // OK is sent with the second page in front, so a selected index of 0 afterwards means
            // the sheet itself turned back to the page with the bad field.
            LTabViewSelect(&sheet, kLSheetTabViewId, 1);
            LButtonSetCheck(&other, 13600, 0);
            sheet.SendCommand(kLCommandOK);
            // Both readings have to be taken between OK and Cancel, as Cancel closes the sheet.
            stayedOpen = sheet.IsAlive();
            selected = LTabViewGetSelected(&sheet, kLSheetTabViewId);
            sheet.SendCommand(kLCommandCancel);
        });
        EXPECT_FALSE(confirmed);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(selected, 0) << "the refusing page is shown";
        EXPECT_EQ(bubbles.Lines(), std::vector<std::string>{std::to_string(c.field) + ":" + c.message});
        EXPECT_EQ(SectionValues("Settings"), settingsBefore);
        EXPECT_EQ(SectionValues("Extract"), extractBefore);
    }
}

TEST_F(SettingsSheet, TheRadioChoicesGateTheExtractFolderAndCancelWritesNothing) {
    // With this choice stored the extract folder field starts out disabled; the custom choice
    // enables it together with its Browse button.
    SettingsWriteStringCurrentUser("Settings", "ExtractSameFolder", "1");
    Start();
    const Values before = SectionValues("Settings");
    const Values extractBefore = SectionValues("Extract");
    bool enabledAtFirst = true, enabledAfterCustom = false;
    EXPECT_FALSE(RunSettings([&](LPropertySheet& sheet, LGeneralSettingsPage& general, LOtherSettingsPage&) {
        enabledAtFirst = LControlIsEnabled(&general, kGeneralExtractFolder);
        // The two halves of a click: the button's state first, then the command that lets the page
        // react to it.
        LButtonSetCheck(&general, kGeneralExtractCustom, 1);
        general.SendCommand(kGeneralExtractCustom);
        enabledAfterCustom = LControlIsEnabled(&general, kGeneralExtractFolder) &&
                             LControlIsEnabled(&general, kGeneralExtractBrowse);
        // Gives Cancel a real edit to throw away; otherwise an unchanged store would prove little.
        general.SetControlText(kGeneralZipName, "Changed");
        sheet.SendCommand(kLCommandCancel);
    }));
    EXPECT_FALSE(enabledAtFirst);
    EXPECT_TRUE(enabledAfterCustom);
    EXPECT_EQ(SectionValues("Settings"), before);
    EXPECT_EQ(SectionValues("Extract"), extractBefore);
}

TEST_F(SettingsSheet, TheLinksOpenTheSiblingProgramsPages) {
    SettingsWriteStringCurrentUser("Endpoints", "web", "www.example.test");
    Start();
    UrlOpenRecorder opened;
    RunSettings([&](LPropertySheet& sheet, LGeneralSettingsPage&, LOtherSettingsPage& other) {
        LTabViewSelect(&sheet, kLSheetTabViewId, 1);
        // Each link's id is one above that of a box on the same page, for example box 13605 and
        // link 13606. The order here is the order of the addresses expected below.
        for (std::int32_t link : {13606, 13609, 13612, 13615}) other.SendCommand(link);
    });
    EXPECT_EQ(opened.opened(), (std::vector<std::string>{"https://www.example.test/vidmorrow/index.html",
                                                         "https://www.example.test/tonevault/index.html",
                                                         "https://www.example.test/cd-ripper/index.html",
                                                         "https://www.example.test/lumbrant/index.html"}));
}

TEST_F(SettingsSheet, TheSheetIsAsWideAsItsWidestPageOrItsTabsAtBothScales) {
    Start();
    struct Seen {
        double scale = 0;
        std::int32_t width = 0, expected = 0, tabs = 0;
    };
    std::vector<Seen> seen;
    RunSettings([&](LPropertySheet& sheet, LGeneralSettingsPage&, LOtherSettingsPage&) {
        for (int screen = 0; screen < 2; ++screen) {
            // On the second screen (backing scale 2) a change of tab sizes
            // the sheet again.
            if (screen == 1) {
                // The first screen is 1440 wide, so a left edge of 1480 puts the sheet 40 into the
                // second one.
                LWindowSetRect(&sheet, 1440 + 40, 40, 400, 300, false);
                // The new backing scale arrives some time after the move, so it is waited for;
                // measuring earlier would repeat the first screen's figures.
                ASSERT_TRUE(WaitFor([&] { return LViewGetBackingScale(sheet.view) == 2.0; }));
                // Going to the other tab and back makes a real change of tab and still ends on the
                // page the sheet began with.
                LTabViewSelect(&sheet, kLSheetTabViewId, 1);
                LTabViewSelect(&sheet, kLSheetTabViewId, 0);
            }
            Seen now;
            now.scale = LViewGetBackingScale(sheet.view);
            // The frame is measured in points, the sheet sizes itself in pixels.
            now.width = static_cast<std::int32_t>(LTopLevelOf(&sheet)->FrameRect().width() * now.scale);
            // Label widths are in points, so the 24 for each tab is added before scaling: a label
            // 60 wide counts as (60 + 24) * 2 = 168 pixels at scale 2.
            for (int i = 0; i < 2; ++i)
                now.tabs += static_cast<std::int32_t>((LTabViewGetLabelWidth(&sheet, kLSheetTabViewId, i) + 24) * now.scale);
            // Two dialog units, rounded to the nearest whole: a unit of 1.75 gives 3.5, and so 4.
            // It is not multiplied by the scale, unlike the page width.
            const std::int32_t side = static_cast<std::int32_t>(2 * sheet.dialogUnitX + 0.5f);
            // With tabs of 336 pixels, a page of 500 points at scale 2 and a side of 4, the result
            // is max(336, 1000) + 8 = 1008.
            now.expected = std::max(now.tabs, static_cast<std::int32_t>(kGeneralPageWidth * now.scale)) + 2 * side;
            seen.push_back(now);
        }
    });
    // A failed wait inside the action leaves only the action, with one entry recorded. Stopping
    // here keeps seen[1] below from being read out of range.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& one : seen) {
        SCOPED_TRACE(one.scale);
        EXPECT_GT(one.tabs, 0);
        EXPECT_EQ(one.width, one.expected);
    }
    EXPECT_EQ(seen[0].scale, 1.0);
    EXPECT_EQ(seen[1].scale, 2.0);
}

}  // namespace
}  // namespace tessary::test
