/*
 * Drives the save, open and folder panels through a scripted runner, which records each request
 * and gives back prepared choices. The tests look at both ends: what the panel is asked to show,
 * and what the caller's buffers, list and group number hold afterwards. Questions raised after a
 * choice go to a scripted answerer, so its script must be ready before the panel function is
 * called. A cancelled or refused choice leaves the caller's path and folder as they were.
 */
#include "ui/framework/LFilePanels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/LStandardFolders.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// One zero is written at the end and the literal adds its own, which together end the list.
const char kArchiveFilter[] = "Archive Files\0*.zip;*.rar\0All Files\0*.*\0";

// Starts as two empty strings, so a result that was not written is seen as "".
struct SaveBuffers {
    char path[kLShortStringSize] = {};
    char folder[kLShortStringSize] = {};
};

std::vector<std::string> Buttons(const AskedMessageBox& box) { return box.buttons; }

}  // namespace

// The folder in the path wins over the separate folder: "a/b.tar.gz" starts in "a" although the
// root is passed too. Only the last extension is replaced, giving "b.tar.zip", and with or without
// its dot the default extension works alike. An empty path gives "Untitled", and a folder that
// does not exist gives no start folder.
TEST(FilePanels, TheSavePanelProposesANameAndAFolder) {
    ScopedTempDir root;
    MakeFolders(root / "a");
    struct Case {
        std::string path;
        std::string folder;
        const char* extension;
        std::string name;
        std::string start;
    } cases[] = {
        {root / "a/b.zip", "", ".zip", "b.zip", root / "a"},
        {root / "a/b.tar.gz", root.path(), "zip", "b.tar.zip", root / "a"},
        {"", root.path(), ".zip", "Untitled.zip", root.path()},
        {"", root / "missing", ".zip", "Untitled.zip", ""},
        {root / "a/notes", "", "", "notes", root / "a"},
    };
    for (const Case& c : cases) {
        ScriptedPanelRunner panels;
        // A cancelled panel still records its request, which is all that most of these checks
        // need.
        panels.Cancel();
        SaveBuffers buffers;
        std::strcpy(buffers.path, c.path.c_str());
        std::strcpy(buffers.folder, c.folder.c_str());
        // Any value other than 0 will do: it shows that the group is really set to 0 when there is
        // no pop-up.
        std::int32_t group = 7;
        EXPECT_FALSE(LShowSavePanel(nullptr, buffers.path, "Save", buffers.folder, nullptr, c.extension, &group));
        ASSERT_EQ(panels.requests().size(), 1u);
        const LFilePanelRequest& request = panels.requests()[0];
        EXPECT_EQ(request.kind, LFilePanelKind::kSave);
        EXPECT_EQ(request.title, "Save");
        EXPECT_EQ(request.name, c.name) << c.path;
        EXPECT_EQ(request.startFolder, c.start) << c.path;
        EXPECT_TRUE(request.groups.empty());
        EXPECT_EQ(group, 0) << "no pop-up";
        EXPECT_EQ(buffers.path, c.path) << "a cancel changes nothing";
    }
}

// Buttons count from 1: repeat, cancel, keep the name. In the fifth case "b.rar" is questioned, 1
// brings the panel back, and "c.zip" passes without a second question. "B.ZIP" is not questioned
// because case does not matter. With a filter of two types, ".rar" is accepted although the
// default is ".zip".
TEST(FilePanels, TheSaveFlowQuestionsTheExtensionOfTheChosenName) {
    ScopedTempDir root;
    const std::string notes = root / "notes", rar = root / "b.rar", zip = root / "c.zip";
    struct Case {
        std::vector<std::string> choices;  // what the panel answers, in turn
        std::vector<int> buttons;          // the answers to the questions
        const char* filter;
        bool accepted;
        std::string path;                  // the path buffer afterwards
        std::vector<std::string> headlines;
    } cases[] = {
        {{notes}, {3}, nullptr, true, notes, {"Selection Has No File Extension"}},
        {{notes}, {2}, nullptr, false, "", {"Selection Has No File Extension"}},
        {{rar}, {2}, nullptr, false, "", {"Selection Has Different File Extension"}},
        {{rar}, {3}, nullptr, true, rar, {"Selection Has Different File Extension"}},
        {{rar, zip}, {1}, nullptr, true, zip, {"Selection Has Different File Extension"}},
        {{root / "B.ZIP"}, {}, nullptr, true, root / "B.ZIP", {}},
        {{rar}, {}, kArchiveFilter, true, rar, {}},  // two types: any of them will do
    };
    for (const Case& c : cases) {
        ScriptedPanelRunner panels;
        ScriptedAnswerer answers;
        for (const std::string& choice : c.choices) panels.Choose({choice});
        for (int button : c.buttons) answers.AnswerBox(button);
        SaveBuffers buffers;
        std::int32_t group = 0;
        EXPECT_EQ(LShowSavePanel(nullptr, buffers.path, "Save", buffers.folder, c.filter, ".zip", &group), c.accepted);
        EXPECT_EQ(buffers.path, c.path) << c.choices.back();
        EXPECT_EQ(buffers.folder, c.accepted ? root.path() : "");
        std::vector<std::string> headlines;
        for (const AskedMessageBox& box : answers.boxes()) headlines.push_back(box.headline);
        EXPECT_EQ(headlines, c.headlines) << c.choices.back();
        // As many panels as choices: a repeat opens a new one, and no other answer does.
        EXPECT_EQ(panels.requests().size(), c.choices.size());
        EXPECT_TRUE(panels.ScriptDone() && answers.ScriptDone());
    }

    // Both questions in one run, to check their wording: the name without an extension is sent
    // back, and the second choice, ".rar" against ".zip", is cancelled. The whole call then counts
    // as cancelled.
    ScriptedPanelRunner panels;
    ScriptedAnswerer answers;
    panels.Choose({notes});
    panels.Choose({rar});
    answers.AnswerBox(1);
    answers.AnswerBox(2);
    SaveBuffers buffers;
    std::int32_t group = 0;
    EXPECT_FALSE(LShowSavePanel(nullptr, buffers.path, "Save", buffers.folder, nullptr, ".zip", &group));
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].text,
              "You provided a file without an extension. Would you like to repeat the selection so you could add one?");
    EXPECT_EQ(Buttons(answers.boxes()[0]),
              (std::vector<std::string>{"Repeat Selection", "Cancel", "Proceed Without An Extension"}));
    EXPECT_EQ(answers.boxes()[1].text,
              "You provided a file with \".rar\" extension while the default is \".zip\". Would you like to repeat the "
              "selection?");
    EXPECT_EQ(Buttons(answers.boxes()[1]), (std::vector<std::string>{"Repeat Selection", "Cancel", "Use .rar"}));
}

TEST(FilePanels, TheSavePanelShowsTheFilterAndAnswersTheChosenGroup) {
    ScopedTempDir root;
    ScriptedPanelRunner panels;
    // The 2 is the group left selected in the pop-up. The request proposes group 1, because ".rar"
    // is among its types, and the caller gets back the user's 2.
    panels.Choose({root / "x.rar"}, 2);
    SaveBuffers buffers;
    std::int32_t group = 0;
    ASSERT_TRUE(LShowSavePanel(nullptr, buffers.path, "Save", buffers.folder, kArchiveFilter, ".rar", &group));
    EXPECT_EQ(group, 2);
    const LFilePanelRequest& request = panels.requests().at(0);
    EXPECT_EQ(request.typeLabel, "Format:");
    EXPECT_EQ(request.selectedGroup, 1) << "the group holding the default extension";
    ASSERT_EQ(request.groups.size(), 2u);
    EXPECT_EQ(request.groups[0].name, "Archive Files");
    EXPECT_EQ(request.groups[0].types, (std::vector<std::string>{"zip", "rar"}));
    // An empty type list stands for every file, which is how "*.*" arrives at the panel.
    EXPECT_TRUE(request.groups[1].types.empty());
}

TEST(FilePanels, TheOpenPanelListsTheChosenItemsAndKeepsTheirFolder) {
    ScopedTempDir root;
    MakeFolders(root / "in");
    // Longer than the 4,095 bytes a path may have, so it cannot be listed.
    const std::string tooLong = root / std::string(4200, 'x');
    // Far beyond 260 bytes and within the system's 4,095: names of 255 bytes.
    std::string deepFolder = root / "in";
    for (int i = 0; i < 12; ++i) deepFolder += "/" + std::string(255, static_cast<char>('a' + i));
    const std::string deep = deepFolder + "/a.zip";
    struct Case {
        std::vector<std::string> chosen;
        // Zero means that the caller has no preference, and the group holding the default
        // extension is shown. The second case passes 2 and gets 2.
        std::int32_t groupIn;
        // Zero means that the panel reports no group; the caller then receives the one that was
        // shown.
        std::int32_t groupChosen;
        std::string folder;
        std::vector<std::string> listed;
        std::int32_t shownGroup;
    } cases[] = {
        {{"/x"}, 0, 0, "/", {"/x"}, 1},
        {{root / "in/a.zip", root / "in/b.rar"}, 2, 0, root / "in", {root / "in/a.zip", root / "in/b.rar"}, 2},
        {{root / "in/a.zip", tooLong}, 0, 2, root / "in", {root / "in/a.zip"}, 1},
    };
    for (const Case& c : cases) {
        ScriptedPanelRunner panels;
        panels.Choose(c.chosen, c.groupChosen);
        LStringList list;
        // An accepted panel replaces the list, so this entry must be gone afterwards.
        list.Add("old");
        char folder[kLShortStringSize] = {};
        std::strcpy(folder, (root / "in").c_str());
        std::int32_t group = c.groupIn;
        ASSERT_TRUE(LShowOpenPanelWithTypes(nullptr, &list, "Select Archive", folder, kArchiveFilter, ".zip", nullptr,
                                            &group, true));
        const LFilePanelRequest& request = panels.requests().at(0);
        EXPECT_TRUE(request.multipleSelection && request.filesSelectable && request.foldersSelectable);
        EXPECT_EQ(request.startFolder, root / "in");
        EXPECT_EQ(request.typeLabel, "Enable:");
        EXPECT_EQ(request.selectedGroup, c.shownGroup);
        EXPECT_EQ(folder, c.folder);
        std::vector<std::string> listed;
        for (std::uint64_t i = 0; i < list.count; ++i) listed.emplace_back(list[i]);
        // In the third case the path that is too long is left out while its neighbor is kept, and
        // the panel still counts as accepted.
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(group, c.groupChosen ? c.groupChosen : c.shownGroup);
    }

    ScriptedPanelRunner panels;
    panels.Cancel();
    LStringList list;
    list.Add("kept");
    // The folder does not exist, so the panel gets no start folder, yet the buffer keeps its text
    // because the panel is cancelled.
    char folder[kLShortStringSize] = "/nowhere";
    EXPECT_FALSE(LShowOpenFilesPanelWithTypes(nullptr, &list, "Add", folder, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(panels.requests().at(0).foldersSelectable);
    EXPECT_EQ(panels.requests().at(0).startFolder, "");
    EXPECT_EQ(list.count, 1u);
    EXPECT_STREQ(folder, "/nowhere");
}

TEST(FilePanels, GetOpenFileNameTakesOneFileAndItsFolder) {
    ScopedTempDir root;
    MakeFolders(root / "in");
    const std::string tooLong = root / std::string(4200, 'x');
    // Far beyond 260 bytes and within the system's 4,095: names of 255 bytes.
    std::string deepFolder = root / "in";
    // Twelve names of 255 bytes, each with a slash, add 12 * 256 = 3,072 bytes to the root. The
    // whole path, with "/a.zip", stays below the limit while far exceeding a short one.
    for (int i = 0; i < 12; ++i) deepFolder += "/" + std::string(255, static_cast<char>('a' + i));
    const std::string deep = deepFolder + "/a.zip";
    struct Case {
        std::vector<std::string> chosen;  // empty: cancelled
        bool accepted;
        std::string path;
        std::string folder;
        std::int32_t group;
    } cases[] = {
        {{root / "in/a.zip"}, true, root / "in/a.zip", root / "in", 2},
        {{"/b.zip"}, true, "/b.zip", "/", 2},
        {{deep}, true, deep, deepFolder, 2},
        {{tooLong}, false, "kept", root / "in", 0},  // never cut to fit
        {{}, false, "kept", root / "in", 0},
    };
    for (const Case& c : cases) {
        ScriptedPanelRunner panels;
        if (c.chosen.empty()) panels.Cancel();
        else panels.Choose(c.chosen, 2);
        // Known text, so that both a cancel and a path that is too long can be seen to leave the
        // buffer alone.
        char path[kLShortStringSize] = "kept";
        char folder[kLShortStringSize] = {};
        std::strcpy(folder, (root / "in").c_str());
        // Stays 0 for the path that is too long even though the panel reported group 2: a refused
        // choice changes none of the outputs.
        std::int32_t group = 0;
        EXPECT_EQ(LGetOpenFileName(nullptr, path, "Open Archive", folder, kArchiveFilter, ".zip", "Open", &group),
                  c.accepted);
        const LFilePanelRequest& request = panels.requests().at(0);
        EXPECT_FALSE(request.multipleSelection);
        EXPECT_EQ(request.prompt, "Open");
        EXPECT_EQ(request.startFolder, root / "in");
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(group, c.group);
    }

    // The save form runs the save panel and keeps no pop-up entry.
    ScriptedPanelRunner panels;
    panels.Choose({root / "in/c.zip"});
    char path[kLShortStringSize] = {};
    char folder[kLShortStringSize] = {};
    ASSERT_TRUE(LGetSaveFileName(nullptr, path, "Save", folder, nullptr, ".zip"));
    EXPECT_EQ(panels.requests().at(0).kind, LFilePanelKind::kSave);
    EXPECT_EQ(path, root / "in/c.zip");
}

TEST(FilePanels, TheFolderChooserStartsInTheBestFolderThatExists) {
    ScopedTempDir root;
    MakeFolders(root / "preferred");
    MakeFolders(root / "current");
    LShortString documents;
    // The last resort of the chooser, looked up here since its place depends on the user's
    // account.
    GetSpecialFolder(documents, LSpecialFolderKind::Documents, "Documents");
    struct Case {
        std::string buffer;
        std::string preferred;  // empty: none given
        std::string start;
    } cases[] = {
        {root / "current", root / "preferred", root / "preferred"},
        {root / "current", "", root / "current"},
        {root / "gone", root / "gone too", documents.c_str()},
    };
    // The preferred folder comes first, then the one in the buffer, then Documents. A folder that
    // does not exist is passed over, as the third case shows for both.
    for (const Case& c : cases) {
        ScriptedPanelRunner panels;
        panels.Choose({root / "chosen"});
        char path[kLShortStringSize] = {};
        std::strcpy(path, c.buffer.c_str());
        // The option is passed by pointer: false forbids new folders, while the null pointer used
        // further down allows them.
        const bool noNewFolders = false;
        ASSERT_TRUE(LShowChooseFolderPanel(nullptr, path, "Select Destination Folder", &noNewFolders, nullptr,
                                           c.preferred.empty() ? nullptr : c.preferred.c_str()));
        EXPECT_EQ(path, root / "chosen");
        const LFilePanelRequest& request = panels.requests().at(0);
        EXPECT_EQ(request.startFolder, c.start);
        EXPECT_EQ(request.prompt, "Choose");
        EXPECT_EQ(request.kind, LFilePanelKind::kChooseFolder);
        EXPECT_FALSE(request.filesSelectable || request.canCreateFolders);
    }

    // A path that does not fit the buffer is refused, not cut.
    ScriptedPanelRunner panels;
    // The name alone has 4,200 bytes, so the choice is turned into a refusal and the buffer keeps
    // its old text.
    panels.Choose({root / std::string(4200, 'y')});
    char path[kLShortStringSize] = "unchanged";
    EXPECT_FALSE(LShowChooseFolderPanel(nullptr, path, "Choose", nullptr, "Pick", nullptr));
    EXPECT_STREQ(path, "unchanged");
    EXPECT_EQ(panels.requests().at(0).prompt, "Pick");
    EXPECT_TRUE(panels.requests().at(0).canCreateFolders);

    // With no panel runner nobody can answer: a cancel.
    LFilePanelRunner* previous = LSetFilePanelRunner(nullptr);
    EXPECT_FALSE(LShowChooseFolderPanel(nullptr, path, "Choose", nullptr, nullptr, nullptr));
    LSetFilePanelRunner(previous);
}
