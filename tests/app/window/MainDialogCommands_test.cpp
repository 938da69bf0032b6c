// The main window's commands in detail: the guards' notices in the info bar with their help buttons, the links, and
// the small commands that only change settings or view state.
#include "app/window/MainDialogCommands.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "platform/qt/LQtViews.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LHelpTopic.h"

namespace tessary::test {
namespace {

// Sends the main window single commands, or real Qt key presses and clicks, and checks the
// notices, settings, menus, panes, folder history and clipboard that result. A test starts the
// window through the fixture, opens an archive made for it, acts, and then reads the window's own
// state. Help topics are gathered in this global list because the opener that fills it is a plain
// function. Boxes go to the fixture's answerer, and several tests end by checking that none came
// up.
std::vector<std::string> gHelpTopics;
void RecordHelpTopic(void*, const char* topic) { gHelpTopics.emplace_back(topic); }

// Adds a recorder for help topics and a scripted answerer to the window fixture. The topics are
// emptied for each test, and the former opener returns before the base TearDown closes things
// down.
class MainDialogCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        gHelpTopics.clear();
        previousOpener_ = LSetHelpTopicOpener(&RecordHelpTopic);
    }
    void TearDown() override {
        LSetHelpTopicOpener(previousOpener_);
        MainWindowFixture::TearDown();
    }
    // Looks at shown first, so a hidden bar reads as empty whatever message it still holds.
    std::string InfoBarText() const { return window->infoBar.shown ? window->infoBar.message : ""; }

    // As a member it is in place before SetUp and for the whole test. A test that expects a box
    // queues the answer with AnswerBox before it sends the command.
    ScriptedAnswerer answerer;

private:
    LHelpTopicOpener previousOpener_ = nullptr;
};

// Sends each command to an archive that cannot serve it, reads the notice, follows the bar's first
// button to its help topic and closes the bar. A case with an empty archive name keeps the new
// archive that Start provides.
TEST_F(MainDialogCommandsTest, GuardsShowTheirNoticeWithTheHelpButtonThatOpensTheTopic) {
    struct Case {
        std::string archive;  // "" for the window's new, empty archive
        std::int32_t command;
        std::string notice;
        std::string button;
        std::int32_t buttonCommand;
        std::string topic;
    };
    const std::vector<Case> cases = {
        {"t.iso", 3007, kNotEditableNotice, "Open help", 3175, "managenew"},
        {"t.iso", 3037, kNotEditableNotice, "Open help", 3175, "managenew"},
        {"t.iso", 3012, kNotEditableNotice, "Open help", 3175, "managenew"},
        {"t.7z", 3022, kNotSplittableNotice, "Open help", 3174, "splitzip"},
        {"t.7z", 3134, kNotSplittableNotice, "Open help", 3174, "splitzip"},
        {"t.iso", 3021, kNotEncryptableNotice, "Open help", 3173, "encryption"},
        {"", 3135, "Open an existing archive to use the Repair tool", "Open Archive", 3001, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + c.archive);
        Start();
        if (!c.archive.empty()) {
            ASSERT_TRUE(Open(MakeArchive(c.archive)));
        }
        window->OnCommand(c.command, 0);
        EXPECT_EQ(InfoBarText(), c.notice);
        EXPECT_STREQ(window->infoBar.buttons[0].text, c.button.c_str());
        EXPECT_EQ(window->infoBar.buttons[0].command, c.buttonCommand);
        // A button command of -1 stands for no button, so the notice offers exactly one.
        EXPECT_EQ(window->infoBar.buttons[1].command, -1);
        // The Repair notice leads to 3001, which opens a file panel and not a topic. No panel is
        // scripted in this test, so that button is only compared and not pressed.
        if (!c.topic.empty()) {
            // Topics of earlier cases are still in the list, since only SetUp empties it.
            gHelpTopics.clear();
            window->OnCommand(c.buttonCommand, 0);
            EXPECT_EQ(gHelpTopics, std::vector<std::string>{c.topic});
        }
        window->OnCommand(3098, 0);  // the info bar's close box
        EXPECT_FALSE(window->infoBar.shown);
        // Each case calls Start again, so its own window is released first.
        window.reset();
    }
    // A guard speaks in the info bar alone; not one of the cases may put up a message box.
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(MainDialogCommandsTest, EditableArchivesPassTheGuardsWithoutANotice) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    // The add commands open their panels; the user cancels each.
    ScriptedPanelRunner panels;
    // Eight cancels for the eight add commands in the loop below, 3007 to 3083. The remaining two,
    // 3022 and 3134, take the two dialog answers instead.
    for (int add = 0; add < 8; ++add) panels.Cancel();
    // The two split commands open the Split Zip dialog, which is cancelled.
    ScriptedModalResponder responder;
    for (int split = 0; split < 2; ++split)
        responder.Then([](LWindow& dialog) { dialog.SendCommand(kLCommandCancel); });
    for (std::int32_t command : {3007, 3006, 3036, 3037, 3073, 3074, 3082, 3083, 3022, 3134}) {
        window->OnCommand(command, 0);
        EXPECT_FALSE(window->infoBar.shown) << command << ": " << InfoBarText();
    }
    // Two titles show that both split commands got past the guard and as far as the dialog; a
    // hidden info bar alone would not tell that.
    EXPECT_EQ(responder.titles(), (std::vector<std::string>{"Split Zip Archive", "Split Zip Archive"}));
}

TEST_F(MainDialogCommandsTest, HelpMenuPagesOpenThroughTheOneTableOfPages) {
    Start();
    UrlOpenRecorder opened;
    // The ids 9021-9039 open the Help menu's pages of the base window's
    // table (here the maker's page on the social network); the others of
    // that range open nothing.
    SettingsWriteStringCurrentUser("Endpoints", "twitter", "social.example");
    window->OnCommand(9031, 0);
    ASSERT_EQ(opened.opened().size(), 1u);
    EXPECT_EQ(opened.opened().back(), "https://social.example/orvelsoftware");
    for (std::int32_t id = 9021; id <= 9039; ++id) {
        // 9030 and 9031 are left out. Every other id from 9021 to 9039 must leave the count at the
        // one page opened above.
        if (id != 9030 && id != 9031) window->OnCommand(id, 0);
    }
    EXPECT_EQ(opened.opened().size(), 1u);
    // The stored host would otherwise remain for later tests in the same process.
    SettingsDeleteValue(kSettingsCurrentUser, "Endpoints", "twitter");
    // 'ok  ' does nothing at all.
    window->OnCommand(kLCommandOK, 0);
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_FALSE(window->infoBar.shown);
}

// A hint for a tool appears in one place at most. With no archive, 3021 gives a bubble on the Home
// tab and an info-bar notice on the Tools tab, and 3031 on the Tools tab gives neither.
TEST_F(MainDialogCommandsTest, ToolHintsSpeakInTheInfoBarOrPointAtTheButtonOfTheActiveTab) {
    Start();
    const std::string zip = MakeArchive("t.zip");
    struct Case {
        std::int32_t id;
        int tab;           // 1 Home, 2 Tools
        bool open;         // t.zip open (else the new, empty archive)
        std::string info;  // the info bar's text, or empty
        std::string bubble;
    };
    const std::vector<Case> cases = {
        {3021, 1, false, "", "Open an existing archive to use the Encrypt tool"},
        {3021, 2, false, "Can't encrypt empty archive. Please make sure to add file(s)/folder(s)", ""},
        {3043, 1, false, "", "Open an existing archive to use the Email tool"},
        {3043, 2, false, "Open an archive or add files to the empty archive to use the Email tool", ""},
        {3134, 2, false, "Open an archive or add files to the empty archive to use the Split tool", ""},
        {3135, 2, false, "Open an existing archive to use the Repair tool", ""},
        {3031, 1, false, "", "Open an existing archive to use the Extract tool"},
        {3031, 2, false, "", ""},  // the Extract button is not on the Tools tab
        {3072, 1, true, "", "Select a file in the archive to use the Open File tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " tab " + std::to_string(c.tab));
        // Both places are cleared for each case, since a text left by the one before would be read
        // as this one's, above all where neither may speak.
        window->infoBar.Hide();
        LTooltipSetText(window.get(), LWindowBubbleTip(window.get()), "");
        // Once opened, t.zip stays open for the rest of the loop, so the cases that need the new,
        // empty archive have to stand before this one.
        if (c.open) {
            ASSERT_TRUE(Open(zip));
        }
        // The tab is chosen before the hint is asked for, because the hint depends on which tab is
        // active.
        window->toolBar->impl->SelectTab(c.tab);
        window->ShowToolHint(c.id);
        EXPECT_EQ(InfoBarText(), c.info);
        // There may be no tooltip yet; that reads as an empty bubble text, the same as a cleared
        // one.
        LCocoaTooltipImpl* tip = LWindowBubbleTip(window.get())->ExistingTooltip();
        EXPECT_EQ(tip != nullptr ? tip->Text().toStdString() : "", c.bubble);
    }
}

TEST_F(MainDialogCommandsTest, HelpCommandsOpenTheirTopics) {
    Start();
    for (std::int32_t command : {3044, 3173, 3174, 3175}) window->OnCommand(command, 0);
    EXPECT_EQ(gHelpTopics, (std::vector<std::string>{"index", "encryption", "splitzip", "managenew"}));
}

// The ids 3115-3117 and 3136-3138 store the same three values, and each of them writes to both the
// Extract and the Convert section.
TEST_F(MainDialogCommandsTest, OverwriteChoicesAreStoredForExtractAndConvert) {
    Start();
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {3115, "3"}, {3116, "0"}, {3117, "2"}, {3136, "3"}, {3137, "0"}, {3138, "2"}};
    // The store is not cleared between cases, but no two neighbours share a value (3, 0, 2, 3, 0,
    // 2). A command that stored nothing would leave the one before it and fail.
    for (const auto& [command, value] : cases) {
        window->OnCommand(command, 0);
        char extract[kSettingsTextSize] = {}, convert[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Extract", "Overwrite", "", extract);
        SettingsReadStringCurrentUser("Convert", "Overwrite", "", convert);
        EXPECT_EQ(extract, value) << command;
        EXPECT_EQ(convert, value) << command;
    }
}

TEST_F(MainDialogCommandsTest, EncryptingAnEmptyArchiveFileSaysItIsEmpty) {
    Start();
    const std::string empty = dir / "empty.zip";
    ASSERT_TRUE(WriteFile(empty, ""));
    // The path is set directly instead of opening the file, so the command meets a current archive
    // whose file holds 0 bytes.
    window->currentArchivePath.Set(empty.c_str());
    answerer.AnswerBox(1);
    window->OnCommand(3021, 0);
    // Here the sentence comes as a message box with a headline, while ShowToolHint puts the same
    // words into the info bar.
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "Can't encrypt empty archive. Please make sure to add file(s)/folder(s)");
    EXPECT_EQ(answerer.boxes()[0].headline, "Empty Archive.");
}

TEST_F(MainDialogCommandsTest, ExtractWithoutAnArchiveSpeaksOfExtraction) {
    Start();
    // Extract All and Extract Selected need contents; the navigation pane's
    // buttons reach the command and hear why nothing happens.
    window->OnCommand(3032, 0);
    window->OnCommand(3033, 0);
    // Neither command may have asked anything, so the one box counted below belongs to 3113.
    EXPECT_TRUE(answerer.boxes().empty());
    answerer.AnswerBox(1);
    window->OnCommand(3113, 0);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Empty Archive.");
    EXPECT_EQ(answerer.boxes()[0].text, "There is nothing to extract.  Open an archive, or add files to this one first.");
    EXPECT_EQ(answerer.boxes()[0].text.find("self extracting"), std::string::npos);
}

// Goes through the commands that move the active pane, and then checks that 3011 also drops the
// selection.
TEST_F(MainDialogCommandsTest, PaneCommandsFollowTheUsersAttention) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {3046, kMainFileList}, {3060, kMainFolderTree}, {3011, kMainFileList}, {3035, 3047}};
    ScriptedPanelRunner panels;
    panels.Cancel();  // the open panel of 3035: nothing else runs
    // The order makes each move visible: 3060 goes to the tree, 3011 has to bring the attention
    // back to the list, and 3035 leaves the list for 3047.
    for (const auto& [command, pane] : cases) {
        window->OnCommand(command, 0);
        EXPECT_EQ(window->activePane, pane) << command;
    }
    EXPECT_EQ(panels.requests().at(0).title, "Select Archive");
    // 3011 leaves no row selected.
    window->OnCommand(3009, 0);
    // The archive's top has three rows: docs, top.txt and zeta.bin.
    EXPECT_EQ(LListViewGetSelectedCount(window.get(), kMainFileList), 3);
    window->OnCommand(3011, 0);
    EXPECT_EQ(LListViewGetSelectedCount(window.get(), kMainFileList), 0);
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

// Back and Forward by their keys, Alt+Left and Alt+Right, pressed in the
// folder tree or the file list: each leaves the side arrows with Alt to the
// window.
TEST_F(MainDialogCommandsTest, BackAndForwardByTheirKeysInTheTreeOrTheListReselectTheFoldersVisited) {
    // The whole walk runs once for each pane, with a new window and so a new history each time.
    for (const std::int32_t pane : {kMainFolderTree, kMainFileList}) {
        SCOPED_TRACE(pane == kMainFolderTree ? "the tree focused" : "the file list focused");
        Start();
        ASSERT_TRUE(Open(MakeArchive("t.zip")));
        QWidget* paneWidget = LQtWidget(LFindControlView(window->view, pane));
        ASSERT_NE(paneWidget, nullptr);
        // Real key presses on the focused pane, as the user types them.
        auto press = [&](Qt::Key key) {
            // The focus may arrive late, and on a child of the pane's widget instead of the widget
            // itself. A key sent before that would go to whatever had the focus until then.
            LWindowMakeFirstResponder(window.get(), LFindControlView(window->view, pane));
            ASSERT_TRUE(WaitFor([&] {
                QWidget* focus = Top()->focusWidget();
                return focus != nullptr && (focus == paneWidget || paneWidget->isAncestorOf(focus));
            }));
            QTest::keyClick(Top()->focusWidget(), key, Qt::AltModifier);
        };
        // Reads the name of the folder selected in the tree. The root carries the archive's file
        // name, so the top level reads "t.zip".
        auto selectedText = [&] {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(window.get(), kMainFolderTree, LTreeViewGetSelection(window.get(), kMainFolderTree),
                                 text);
            return std::string(text);
        };
        LTreeNode* docs = Child(Root(), "docs");
        LTreeViewSelectItem(window.get(), kMainFolderTree, docs);
        // The list may follow the tree with a delay, so each visit is waited for before the next
        // begins; otherwise the steps back would not be certain to match the steps made.
        ASSERT_TRUE(WaitFor([&] { return Rows() == std::vector<std::string>{"sub", "a.txt"}; }));
        LTreeViewSelectItem(window.get(), kMainFolderTree, Child(docs, "sub"));
        ASSERT_TRUE(WaitFor([&] { return Rows() == std::vector<std::string>{"b.txt"}; }));
        // The folders visited so far are t.zip, docs and sub, with sub the current one. Two steps
        // back pass docs and reach t.zip, and one forward returns to docs with sub still ahead.
        press(Qt::Key_Left);
        EXPECT_EQ(selectedText(), "docs");
        EXPECT_EQ(Rows(), (std::vector<std::string>{"sub", "a.txt"}));
        press(Qt::Key_Left);
        EXPECT_EQ(selectedText(), "t.zip");
        press(Qt::Key_Right);
        EXPECT_EQ(selectedText(), "docs");
        EXPECT_EQ(Rows(), (std::vector<std::string>{"sub", "a.txt"}));
        EXPECT_TRUE(window->history.CanGoForward());
        // Opening the folder row "sub" is a visit: the way forward is gone.
        SelectRows({"sub"});
        // 3072 opens the picked row. For a folder that means selecting it in the tree, so no
        // program is started.
        window->OnCommand(3072, 0);
        EXPECT_EQ(selectedText(), "sub");
        EXPECT_FALSE(window->history.CanGoForward());
        EXPECT_TRUE(answerer.boxes().empty());
        window.reset();
    }
}

// Copy while the Extract-To field is the pane in use copies the field's
// selected text as shown, its trailing '/' included, and no files.
TEST_F(MainDialogCommandsTest, CopyInTheExtractToFieldCopiesItsSelectedText) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    // A row stays picked in the list on purpose of the check: a Copy that went by the list would
    // put files on the clipboard, and hasUrls would tell.
    SelectRows({"top.txt"});
    QWidget* field = LQtWidget(LFindControlView(window->view, kMainExtractToField));
    ASSERT_NE(field, nullptr);
    LWindowMakeFirstResponder(window.get(), LFindControlView(window->view, kMainExtractToField));
    ASSERT_TRUE(WaitFor([&] {
        QWidget* focus = Top()->focusWidget();
        return focus != nullptr && (focus == field || field->isAncestorOf(focus));
    }));
    // Keys go to the widget that really has the focus, which may be an editor inside the field's
    // own widget.
    QWidget* editor = Top()->focusWidget();
    const std::string typed = dir / "out/";
    // Select-all and Delete empty the field first; otherwise the typed path would be mixed with
    // the folder already shown there.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, QString::fromStdString(typed));
    // Typing in the field must make it the active pane, since 3089 decides by activePane what it
    // copies.
    ASSERT_TRUE(WaitFor([&] { return window->activePane == kMainExtractToField; }));
    // Typing alone stores the folder, without its closing '/'. The field goes on showing the text
    // as typed, which the end of the test confirms.
    char stored[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", stored);
    EXPECT_EQ(std::string(stored), dir / "out") << "the folder is kept without its '/'";

    QClipboard* clipboard = QGuiApplication::clipboard();
    // Edit > Copy with the whole text selected.
    clipboard->clear();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    window->OnCommand(3089, 0);
    EXPECT_EQ(clipboard->text().toStdString(), typed);
    EXPECT_FALSE(clipboard->mimeData()->hasUrls());
    // The key with the last four characters selected: just those.
    clipboard->clear();
    // End drops the selection and puts the caret behind the text, so four steps left with Shift
    // take exactly "out/".
    QTest::keyClick(editor, Qt::Key_End);
    for (int i = 0; i < 4; ++i) QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text().toStdString(), "out/");
    EXPECT_FALSE(clipboard->mimeData()->hasUrls());
    char shown[kLShortStringSize] = {};
    window->GetControlText(kMainExtractToField, shown);
    EXPECT_EQ(std::string(shown), typed);
    // The list still shows the same rows, so neither the typing nor the two copies touched the
    // archive's view.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));
    EXPECT_TRUE(answerer.boxes().empty());
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

// What a pop-up menu showed: its lines by command.
struct ShownMenu {
    std::vector<LPopupMenuLine> lines;
    // Passes over separators even when their command number matches, and gives null when no line
    // has the command. The pointer leads into lines and is good only while this menu exists
    // unchanged.
    const LPopupMenuLine* Find(std::int32_t command) const {
        for (const LPopupMenuLine& line : lines) {
            if (line.command == command && !line.separator) return &line;
        }
        return nullptr;
    }
    // A line that is missing counts as not enabled. Where a test has to tell a missing line from a
    // disabled one, it asks Find.
    bool Enabled(std::int32_t command) const {
        const LPopupMenuLine* line = Find(command);
        return line != nullptr && line->enabled;
    }
};

// Opens the list's menu for several selections and then the tree's menu, and compares which lines
// are enabled. The responder keeps the lines and chooses nothing, so no menu item is carried out.
TEST_F(MainDialogCommandsTest, TheListMenuFollowsTheSelection) {
    // The extra files must lie in the source folder before MakeArchive packs them by name.
    ASSERT_TRUE(WriteFile(source + "/photo.JPG", "jpeg"));
    ASSERT_TRUE(WriteFile(source + "/song.mp3", "mp3"));
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip", {"docs", "top.txt", "photo.JPG", "song.mp3"})));
    std::vector<ShownMenu> shown;
    // The responder writes into the local vector by reference, so the previous one is put back at
    // the end of the test.
    const LPopupMenuResponder previous = LSetPopupMenuResponder([&](const LPopupMenuRun& run) {
        shown.push_back({run.lines});
        return 0;
    });
    // open serves for both 3072 and 3079, which need exactly one row. image and sound stand for
    // 3126 and 3127: photo.JPG alone enables the first despite its capitals, while photo.JPG
    // together with song.mp3 enables neither.
    const struct {
        std::vector<std::string> rows;
        bool open, extractSelected, image, sound, remove;
    } cases[] = {
        {{"top.txt"}, true, true, false, false, true},
        {{"top.txt", "photo.JPG"}, false, true, false, false, true},
        {{"photo.JPG"}, true, true, true, false, true},
        {{"photo.JPG", "song.mp3"}, false, true, false, false, true},
        {{}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rows));
        SelectRows(c.rows);
        window->OnCommand(3063, 0);
        ASSERT_FALSE(shown.empty());
        // Refers to an element of the vector, so it holds only until the next menu is added by the
        // next command.
        const ShownMenu& menu = shown.back();
        EXPECT_EQ(window->activePane, kMainFileList);
        EXPECT_EQ(menu.Enabled(3072), c.open);
        EXPECT_EQ(menu.Enabled(3079), c.open);
        // Extract All goes by the archive's contents, so it stays enabled with no row selected,
        // unlike 3033 below it.
        EXPECT_TRUE(menu.Enabled(3032));
        EXPECT_EQ(menu.Enabled(3033), c.extractSelected);
        EXPECT_EQ(menu.Enabled(3126), c.image);
        EXPECT_EQ(menu.Enabled(3127), c.sound);
        EXPECT_FALSE(menu.Enabled(3125));
        EXPECT_EQ(menu.Enabled(3076), c.remove);
        EXPECT_TRUE(menu.Enabled(3077));  // not every row is selected
        ASSERT_NE(menu.Find(3033), nullptr);
        // The shortcuts are read through the pointer from Find, which is why a missing line has to
        // stop the test just before.
        EXPECT_EQ(menu.Find(3033)->depth, 1);  // inside "Extract"
        // The shortcuts read as the menu bar's do.
        EXPECT_EQ(menu.Find(3033)->shortcut, "Ctrl+Shift+E");
        EXPECT_EQ(menu.Find(3032)->shortcut, "Ctrl+E");
        EXPECT_EQ(menu.Find(3076)->shortcut, "Del");
        EXPECT_EQ(menu.Find(3090)->shortcut, "Ctrl+C");
    }
    // The tree's menu: the root cannot be removed, a folder can.
    LTreeViewSelectItem(window.get(), kMainFolderTree, Root());
    window->OnCommand(3081, 0);
    EXPECT_EQ(window->activePane, kMainFolderTree);
    EXPECT_FALSE(shown.back().Enabled(3085));
    EXPECT_TRUE(shown.back().Enabled(3084));
    LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
    window->OnCommand(3081, 0);
    EXPECT_TRUE(shown.back().Enabled(3085));
    EXPECT_TRUE(shown.back().Enabled(3090));
    EXPECT_EQ(shown.back().Find(3084)->shortcut, "F2");
    EXPECT_EQ(shown.back().Find(3082)->shortcut, "Ctrl+T");
    // The password item follows the user's split-test variant.
    for (const auto& [variant, item] : std::vector<std::pair<std::string, bool>>{
             {"TESSARYAddpwmenuoff", false}, {"TESSARYAddpwmenuon", true}}) {
        // Written while the window is open: the menu is put together anew for each 3081, so the
        // next one already follows the variant.
        SettingsWriteStringCurrentUser("Software", "SVar", variant.c_str());
        window->OnCommand(3081, 0);
        // With the "off" variant the line is not in the menu at all, which is more than being
        // disabled.
        EXPECT_EQ(shown.back().Find(3021) != nullptr, item) << variant;
        if (item) {
            EXPECT_EQ(shown.back().Find(3021)->title, "Add Password...");
        }
    }
    LSetPopupMenuResponder(previous);
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

// Encrypt (3021): the menu item asks only whether the archive takes a
// password; the tool bar's button also wants contents to protect.
TEST_F(MainDialogCommandsTest, TheEncryptItemFollowsWhetherTheArchiveTakesAPassword) {
    Start();
    // Looks through the buttons of every tab. Should more than one carry 3021, the last one
    // decides; if there is none, the answer is false.
    auto buttonEnabled = [&] {
        bool enabled = false;
        for (const auto& tab : window->toolBar->impl->tabs) {
            for (const auto& button : tab->buttons) {
                if (button->command == 3021) enabled = !button->disabled;
            }
        }
        return enabled;
    };
    const struct Case {
        const char* archive;  // made by its tool; "empty.zip": a zip of no entries
        bool menu, button;
    } cases[] = {
        {"empty.zip", true, false},
        {"t.zip", true, true},
        {"t.7z", true, true},
        {"t.tar.gz", false, false},
        {"t.iso", false, false},
    };
    // One window opens the archives in turn, so each case also has to undo the state that the
    // archive before it produced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        if (std::string(c.archive) == "empty.zip") {
            // The smallest valid zip: the 4-byte signature of the end record and 18 zero bytes, 22
            // in all, which say no entries and no comment. The length 4 is given so that exactly
            // the signature's bytes are taken.
            ASSERT_TRUE(WriteFile(dir / "empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')));
            ASSERT_TRUE(Open(dir / "empty.zip"));
        } else {
            ASSERT_TRUE(Open(MakeArchive(c.archive)));
        }
        // Brings the menu items and the tool bar up to date with the archive just opened before
        // both are read.
        window->UpdateControls();
        EXPECT_EQ(LMainMenuIsItemEnabled(3021), c.menu);
        EXPECT_EQ(buttonEnabled(), c.button);
    }
    EXPECT_TRUE(answerer.boxes().empty());
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

// The start view lies behind the panes; a click on the window's free space
// lands on it and the panes' picks are no longer what the keys act on.
TEST_F(MainDialogCommandsTest, AClickOnTheFreeSpaceTakesTheAttentionFromThePanes) {
    Start();
    const std::string archive = MakeArchive("t.zip");
    ASSERT_TRUE(Open(archive));
    QWidget* start = LQtWidget(LFindControlView(window->view, kMainStartView));
    ASSERT_NE(start, nullptr);
    QWidget* list = LQtWidget(LFindControlView(window->view, kMainFileList));
    // It covers the space below the tool bar, under every other control.
    EXPECT_EQ(start->width(), LQtWidget(window->view)->width());
    // Since the start view covers the same area as the controls, it must lie below them. The loop
    // that follows proves this for each control at its centre.
    EXPECT_TRUE(start->geometry().contains(list->geometry()));
    for (std::int32_t id : {kMainFileList, kMainFolderTree, 3115, 3116, 3117, 3051, 3052, kMainExtractToField,
                            kMainLargeExtract}) {
        QWidget* control = LQtWidget(LFindControlView(window->view, id));
        ASSERT_NE(control, nullptr) << id;
        // childAt gives the topmost widget at a point, which may be a part inside the control.
        // Were it the start view, that view would take the clicks meant for the control.
        QWidget* over = LQtWidget(window->view)->childAt(control->geometry().center());
        EXPECT_TRUE(over == control || control->isAncestorOf(over)) << id << " lies under another view";
    }

    LWindowMakeFirstResponder(window.get(), LFindControlView(window->view, kMainFileList));
    ASSERT_TRUE(WaitFor([&] { return Top()->focusWidget() != nullptr; }));
    window->SendCommand(kMainFileList);
    SelectRows({"top.txt"});
    window->SendCommand(kMainListActivate);
    window->UpdateControls();
    // Remove has to be enabled before the click; if it were not, finding it disabled afterwards
    // would prove nothing.
    ASSERT_TRUE(LMainMenuIsItemEnabled(3012));

    // Just above the archive-folder row, at the window's right edge.
    const QPoint free(start->width() - 3, 1);
    ASSERT_EQ(start->childAt(free), nullptr);
    // The point is in the start view's own coordinates and is mapped to its parent, to make sure
    // no other control lies there and the click really falls on the start view.
    QWidget* hit = LQtWidget(window->view)->childAt(start->mapToParent(free));
    ASSERT_EQ(hit, start);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, free);
    EXPECT_EQ(window->activePane, kMainStartView);
    EXPECT_FALSE(list->isAncestorOf(Top()->focusWidget()) || Top()->focusWidget() == list);
    EXPECT_FALSE(LMainMenuIsItemEnabled(3012));
    // Delete removes nothing now.
    QTest::keyClick(Top()->focusWidget() != nullptr ? Top()->focusWidget() : Top(), Qt::Key_Delete);
    // Asks the file on disk by its entry names, so a removal would be noticed even if the window's
    // list had not followed.
    const ToolRun listing = RunTool({"unzip", "-Z1", archive}, dir.path());
    EXPECT_NE(listing.output.find("top.txt"), std::string::npos);
    EXPECT_TRUE(answerer.boxes().empty());
}

// With no stand-in the list's menu runs for real where the mouse is: with the
// pointer 5 points from the screen's left edge it opens 10 points in, this
// window is the pop-up window while it runs, and its choice reaches the
// window once ("Select All" selects every row).
TEST_F(MainDialogCommandsTest, TheListMenuOpensAtTheMouseInsideTheScreensMargin) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip", {"docs", "top.txt"})));
    SelectRows({"top.txt"});
    const int rows = LListViewGetCount(window.get(), kMainFileList);
    // With one row only, "Select All" could not be told from the selection made above.
    ASSERT_GT(rows, 1);
    const QRect screen = Top()->screen()->geometry();
    QCursor::setPos(screen.left() + 5, screen.top() + 100);
    QMenu* shown = nullptr;
    QPoint opened(-1, -1);
    LWindow* recorded = nullptr;
    // The menu runs its own event loop inside OnCommand, so everything that looks at it or presses
    // a key in it must be queued beforehand. The timer fires from that loop, when the menu is
    // already open.
    QTimer::singleShot(0, Top(), [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu there is nothing to press; shown stays null and the assertion after the
        // command reports it.
        if (!shown) return;
        opened = shown->geometry().topLeft();
        // Read while the menu is running, because the window is no longer recorded once the menu
        // has closed, as the check below confirms.
        recorded = LMenuCurrentPopupMenuWindow();
        for (QAction* action : shown->actions()) {
            // Only the beginning is compared, so anything the item's text carries after these
            // words does not matter.
            if (action->text().startsWith("Select All")) shown->setActiveAction(action);
        }
        // Return picks the active action and closes the menu, which ends its loop and lets
        // OnCommand return.
        QTest::keyClick(shown, Qt::Key_Return);
    });
    window->OnCommand(3063, 0);
    ASSERT_TRUE(shown) << "no menu opened";
    // The pointer at 5 points from the edge is inside the margin, so the menu is moved to 10; a
    // menu opened exactly at the mouse would give 5.
    EXPECT_EQ(opened.x(), screen.left() + 10);
    EXPECT_EQ(recorded, window.get());
    EXPECT_EQ(LMenuCurrentPopupMenuWindow(), nullptr);
    // The choice may reach the window only after OnCommand has returned, so the selection is
    // waited for.
    EXPECT_TRUE(WaitFor([&] { return LListViewGetSelectedCount(window.get(), kMainFileList) == rows; }));
}

}  // namespace
}  // namespace tessary::test
