// The file panels as the desktop shows them: Qt's own file dialog, answered
// by the test through the dialog itself.
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QTimer>
#include <cstring>
#include <functional>

#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/cocoa/desktop/LQtFilePanelRunner.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LFilePanels.h"

using namespace tessary::test;

namespace {

// Runs the save, open and folder panels against Qt's own dialog and checks both what the dialog
// shows and what the call hands back. The panel calls block until the dialog is finished, so each
// test arms AnswerNextDialog first; its timer fires inside the dialog's event loop, where the
// answer inspects the dialog and accepts or rejects it. Results come back through the caller's
// buffers, which are checked once the call has returned.
class QtFilePanels : public WindowTest {};

// Answers the next file dialog that comes up, from inside its modal run.
void AnswerNextDialog(std::function<void(QFileDialog*)> answer) {
    // The timer has no parent and lives until it has found a dialog; ticks before that find no
    // active modal file dialog and return.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before the answer runs, since an answer may itself process events (LoadedList
        // waits) and another tick would then answer the same dialog twice. deleteLater leaves the
        // timer and this lambda's captures alive until control is back in the event loop.
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(20);
}

// Waits until the dialog's list shows `rows` entries of its folder.
QAbstractItemView* LoadedList(QFileDialog* dialog, int rows) {
    // The object name is the one Qt gives the list inside its widget dialog. A failed EXPECT does
    // not stop the function, so the wait tests the pointer again and the caller may receive null.
    auto* list = dialog->findChild<QListView*>("listView");
    EXPECT_NE(list, nullptr);
    // QFileSystemModel reads a folder in the background, so the row count starts short and the
    // entries appear only as events are processed.
    EXPECT_TRUE(WaitFor([&] { return list && list->model()->rowCount(list->rootIndex()) == rows; }));
    return list;
}

// Name and patterns alternate, each ended by a NUL. The written final NUL and the literal's own
// one together form the empty string that closes the list.
const char kArchiveFilter[] = "Archive Files\0*.zip;*.rar\0All Files\0*.*\0";

}  // namespace

TEST(FilePanelNameFilters, GroupsBecomeNameFilters) {
    EXPECT_EQ(LFilePanelNameFilter({"Archive Files", {"zip", "rar"}}), "Archive Files (*.zip *.rar)");
    // No extensions means every file, written as a bare star so that names without a dot match
    // too.
    EXPECT_EQ(LFilePanelNameFilter({"All Files", {}}), "All Files (*)");
    // A name that carries its patterns keeps them once.
    EXPECT_EQ(LFilePanelNameFilter({"Zip file (*.zip)", {"zip"}}), "Zip file (*.zip)");
    // Parentheses alone do not count as patterns: "(draft)" holds none, so "(*.txt)" is still
    // appended.
    EXPECT_EQ(LFilePanelNameFilter({"Notes (draft)", {"txt"}}), "Notes (draft) (*.txt)");
}

// The proposal out/b.zip goes in through the path buffer; the answer switches to the second format
// and types c.rar. The same buffer must then hold out/c.rar, with its own extension kept although
// ".zip" was passed, and the group must be 2, as groups count from 1.
TEST_F(QtFilePanels, TheSavePanelShowsTheProposalAndTakesTheChosenNameAndFormat) {
    ScopedTempDir root;
    MakeFolders(root / "out");
    RecordingWindow window;
    CreateShown(window);
    QMenuBar bar;
    bar.addMenu("File")->addAction("Open");
    LCocoaMenuImpl::SetMainMenu(&bar);

    // Minus one is no possible count, so the check after the panel also fails if the answer never
    // ran.
    int disabledWhileShown = -1;
    AnswerNextDialog([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save Archive");
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->parentWidget(), ViewOf(window)->window());
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), root / "out");
        EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), root / "out/b.zip");
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Archive Files (*.zip *.rar)", "All Files (*)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "Archive Files (*.zip *.rar)");
        EXPECT_EQ(dialog->labelText(QFileDialog::FileType), "Format:");
        disabledWhileShown = LMainMenuDisableCount();
        dialog->selectNameFilter("All Files (*)");
        // Typed into the name field, as the user does: selectFile leaves the
        // field alone once it has the focus, and whether it has it yet
        // depends on when the window manager activated the dialog.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // Rejecting ends the modal run; returning without it would leave the panel call blocked.
        if (!name) return dialog->reject();
        name->setText("c.rar");
        // QFileDialog declares accept protected while QDialog has it public. The cast only gets
        // past the access check; the virtual call still runs QFileDialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    char path[kLShortStringSize] = {};
    std::strcpy(path, (root / "out/b.zip").c_str());
    char folder[kLShortStringSize] = {};
    std::int32_t group = 0;
    ASSERT_TRUE(LShowSavePanel(window.view, path, "Save Archive", folder, kArchiveFilter, ".zip", &group));
    EXPECT_EQ(path, root / "out/c.rar");
    EXPECT_EQ(folder, root / "out");
    EXPECT_EQ(group, 2);
    EXPECT_EQ(disabledWhileShown, 1) << "the main menu is off while the panel runs";
    // Back at zero, so the panel undid its disabling exactly once.
    EXPECT_EQ(LMainMenuDisableCount(), 0);
    // The menu bar is a local of this test and is taken out of use before it is destroyed.
    LCocoaMenuImpl::SetMainMenu(nullptr);
}

TEST_F(QtFilePanels, TheOpenPanelMayTakeFilesAndFoldersTogether) {
    ScopedTempDir root;
    MakeFolders(root / "in/sub");
    ASSERT_TRUE(WriteFile(root / "in/a.txt", "a"));
    AnswerNextDialog([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Add");
        // Two rows are a.txt and sub. Selecting before both are listed would leave some out of the
        // answer.
        QAbstractItemView* list = LoadedList(dialog, 2);
        if (!list) return dialog->reject();
        list->selectAll();
        static_cast<QDialog*>(dialog)->accept();
    });
    LStringList chosen;
    char folder[kLShortStringSize] = {};
    std::strcpy(folder, (root / "in").c_str());
    ASSERT_TRUE(LShowOpenPanelWithTypes(nullptr, &chosen, "Add Files to Archive", folder, nullptr, nullptr, "Add",
                                        nullptr, true));
    std::vector<std::string> paths;
    for (std::uint64_t i = 0; i < chosen.count; ++i) paths.emplace_back(chosen[i]);
    // Sorted because the test does not depend on the order in which the dialog reports its
    // selection.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{root / "in/a.txt", root / "in/sub"}));
    EXPECT_EQ(folder, root / "in");
}

// Three runs share one path buffer: the first changes it from the root to root/pick, and the two
// cancelled ones must leave it there.
TEST_F(QtFilePanels, TheFolderChooserAnswersTheFolderShownAndACancelChangesNothing) {
    ScopedTempDir root;
    MakeFolders(root / "pick");
    AnswerNextDialog([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Choose");
        EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)) << "no new folders";
        // Only the folder shown is changed and nothing is selected in it, so accepting has to
        // answer the shown folder itself.
        dialog->setDirectory(QString::fromStdString(root / "pick"));
        static_cast<QDialog*>(dialog)->accept();
    });
    char path[kLShortStringSize] = {};
    std::strcpy(path, root.path().c_str());
    // Passed by address: pointing at false is what makes the dialog read-only here, while the
    // later runs pass null.
    const bool noNewFolders = false;
    ASSERT_TRUE(LShowChooseFolderPanel(nullptr, path, "Select Destination Folder", &noNewFolders, nullptr, nullptr));
    EXPECT_EQ(path, root / "pick");

    AnswerNextDialog([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(LShowChooseFolderPanel(nullptr, path, "Select Destination Folder", nullptr, nullptr, nullptr));
    EXPECT_EQ(path, root / "pick");

    // A prompt that is a sentence is shown whole as the panel's message; the
    // accept button keeps its short title.
    const char sentence[] = "Select a folder to add to the current archive.";
    // Copied out of the dialog during its run and compared after the call. An empty shown means
    // that no visible label carried the whole sentence.
    QString accept, shown;
    AnswerNextDialog([&](QFileDialog* dialog) {
        accept = dialog->labelText(QFileDialog::Accept);
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == sentence)
                shown = label->text();
        }
        dialog->reject();
    });
    EXPECT_FALSE(LShowChooseFolderPanel(nullptr, path, "Add Folder", nullptr, sentence, nullptr));
    EXPECT_EQ(accept, "Choose");
    EXPECT_EQ(shown, sentence);
}
