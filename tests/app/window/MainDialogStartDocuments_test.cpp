// Documents given to the window: named at the program's start, or handed over
// by a later start while the window runs. Every archive kind the program reads
// opens either way; a file nothing reads gets "Not Supported", and only a
// program started for that file alone ends after it.
#include "app/window/MainDialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/MainDialogRules.h"
#include "app/headless/LEarlyListing.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/ipc/LInstanceRequest.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LMainQueue.h"
#include "foundation/threads/LSignalObject.h"
#include "foundation/threads/LWaitable.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "ui/framework/LModalDialog.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"

namespace tessary::test {
namespace {

void PutBigEndian(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * (size - 1 - i)));
}
void PutLittleEndian(std::string& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// An empty disc image of 64 KiB: the header, an empty level-one table and an
// empty reference-count table, in 512-byte clusters.
std::string SmallQcow2() {
    std::string image(3 * 512, '\0');
    image.replace(0, 4, "QFI\xfb", 4);
    PutBigEndian(image, 4, 2, 4);        // version
    PutBigEndian(image, 20, 9, 4);       // cluster bits
    PutBigEndian(image, 24, 65536, 8);   // size
    PutBigEndian(image, 36, 1, 4);       // level-one entries
    PutBigEndian(image, 40, 512, 8);     // level-one table
    PutBigEndian(image, 48, 1024, 8);    // reference-count table
    PutBigEndian(image, 56, 1, 4);       // its clusters
    return image;
}

// A cabinet holding one stored file.
std::string SmallCab(const std::string& name, const std::string& data) {
    const std::uint64_t fileEntry = 16 + name.size() + 1, dataAt = 36 + 8 + fileEntry;
    std::string cab = "MSCF";
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, dataAt + 8 + data.size(), 4);  // cabinet size
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, 36 + 8, 4);  // first file entry
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, 0x0103, 2);  // version 1.3
    PutLittleEndian(cab, 1, 2);       // folders
    PutLittleEndian(cab, 1, 2);       // files
    PutLittleEndian(cab, 0, 6);       // flags, set id, cabinet number
    PutLittleEndian(cab, dataAt, 4);  // the folder's first data block
    PutLittleEndian(cab, 1, 2);       // one block
    PutLittleEndian(cab, 0, 2);       // stored
    PutLittleEndian(cab, data.size(), 4);
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, 0, 2);
    PutLittleEndian(cab, 0x5a21, 2);  // date
    PutLittleEndian(cab, 0, 2);
    PutLittleEndian(cab, 0x20, 2);    // archive attribute
    cab += name;
    cab.push_back('\0');
    PutLittleEndian(cab, 0, 4);       // no checksum
    PutLittleEndian(cab, data.size(), 2);
    PutLittleEndian(cab, data.size(), 2);
    return cab + data;
}

// What the window showed when a hand-off had been made, seen from within a
// run that the test's main thread waits in.
struct HandOffSeen {
    LSignalObject handedOver;
    bool abandoned = false;  // the test ended without it: it touches nothing
    std::string shown;
    std::vector<std::string> rows;
};

class StartDocuments : public MainWindowFixture {
protected:
    // Notes the archive and rows shown, and lets the waiting run go on.
    void NoteShown(HandOffSeen& seen) {
        seen.shown = window->currentArchivePath.c_str();
        seen.rows = Rows();
        seen.handedOver.Signal();
    }
    // The handed-over archive (of top.txt alone) is shown in the end.
    void ExpectShownInTheEnd(const std::string& handedOver) {
        EXPECT_TRUE(WaitFor([&] { return std::string(window->currentArchivePath.c_str()) == handedOver; }));
        EXPECT_EQ(Rows(), std::vector<std::string>{"top.txt"});
    }

    struct Document {
        std::string name;  // as given to the window
        bool opens;
    };

    // Small documents of every kind the table covers, made by their tools.
    std::vector<Document> MakeDocuments() {
        auto run = [&](const std::string& command) {
            const ToolRun made = RunTool({"sh", "-c", command}, source);
            EXPECT_EQ(made.exitCode, 0) << command << ": " << made.errorOutput;
        };
        const std::string d = dir.path();
        run("tar cf - docs top.txt | bzip2 > '" + d + "/t.tbz' && cp '" + d + "/t.tbz' '" + d + "/t.tbz2'");
        run("tar cf - docs top.txt | xz > '" + d + "/t.txz'");
        run("printf '2.0\\n' > debian-binary && tar czf control.tar.gz top.txt && tar czf data.tar.gz docs && "
            "ar rc '" + d + "/x.deb' debian-binary control.tar.gz data.tar.gz");
        run("7zz a -bd -v2k '" + d + "/parts.7z' zeta.bin top.txt");
        EXPECT_TRUE(WriteFile(dir / "x.cab", SmallCab("hello.txt", "hello cab\n")));
        EXPECT_TRUE(WriteFile(dir / "x.qcow2", SmallQcow2()));
        EXPECT_TRUE(WriteFile(dir / "notes.txt", "not an archive\n"));
        return {{"t.tbz", true},  {"t.tbz2", true},  {"t.txz", true},   {"x.deb", true},
                {"x.cab", true},  {"x.qcow2", true}, {"parts.7z.001", true}, {"notes.txt", false}};
    }

    // The box the window shows for a file nothing reads, answered OK.
    static bool AskedNotSupported(const ScriptedAnswerer& answerer) {
        for (const AskedMessageBox& box : answerer.boxes()) {
            if (box.headline == "Not Supported" &&
                box.text == "The file is either corrupt or not supported by Tessary.")
                return true;
        }
        return false;
    }
};

TEST_F(StartDocuments, NamedAtTheStartOpensOrEndsTheProgramStartedForIt) {
    const std::vector<Document> documents = MakeDocuments();
    SettingsWriteStringCurrentUser("Settings", "ShowStartScreen", "0");
    for (const Document& document : documents) {
        SCOPED_TRACE(document.name);
        ScriptedAnswerer answerer;
        if (!document.opens) answerer.AnswerBox(1);
        window = std::make_unique<MainDialog>();
        LAppleEvent event;
        event.kind = LAppleEvent::Kind::OpenDocuments;
        event.documents = {dir / document.name};
        window->HandleAppleEvent(event);
        window->SetUpMainWindow();
        ASSERT_TRUE(WaitFor([&] { return window->shutDown || (window->startupWindowDecided && !window->documentsPending); }));
        if (document.opens) {
            EXPECT_EQ(std::string(window->currentArchivePath.c_str()), dir / document.name);
            EXPECT_FALSE(Rows().empty());
            EXPECT_FALSE(window->shutDown);
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
        } else {
            EXPECT_TRUE(AskedNotSupported(answerer));
            EXPECT_TRUE(window->shutDown);
        }
        window.reset();
        RunPendingEvents();
    }
}

TEST_F(StartDocuments, HandedToARunningWindowOpensOrLeavesItsArchiveShown) {
    const std::vector<Document> documents = MakeDocuments();
    const std::string first = MakeArchive("first.zip");
    Start();
    ASSERT_TRUE(Open(first));
    for (const Document& document : documents) {
        SCOPED_TRACE(document.name);
        const std::string before = window->currentArchivePath.c_str();
        const std::vector<std::string> rowsBefore = Rows();
        ScriptedAnswerer answerer;
        if (!document.opens) answerer.AnswerBox(1);
        LInstanceRequest request;
        request.kind = LInstanceRequest::Kind::OpenDocuments;
        request.documents = {dir / document.name};
        window->HandleInstanceRequest(request);
        RunPendingEvents();
        EXPECT_FALSE(window->shutDown);
        ASSERT_NE(Top(), nullptr);
        EXPECT_TRUE(Top()->isVisible());
        if (document.opens) {
            EXPECT_EQ(std::string(window->currentArchivePath.c_str()), dir / document.name);
            EXPECT_FALSE(Rows().empty());
        } else {
            EXPECT_TRUE(AskedNotSupported(answerer));
            EXPECT_EQ(std::string(window->currentArchivePath.c_str()), before);
            EXPECT_EQ(Rows(), rowsBefore);
        }
    }
}

// A handed-over archive, as the single-instance socket's listener hands it
// to the window.
void HandOver(MainDialog& window, const std::string& path) {
    LInstanceRequest request;
    request.kind = LInstanceRequest::Kind::OpenDocuments;
    request.documents = {path};
    window.HandleInstanceRequest(request);
}

// The window's tasks and waits run under progress windows, as in the
// program, while the object lives.
struct ProgressWindows {
    ProgressWindows() { LInstallProgressWindowRunner(true); }
    ~ProgressWindows() { LInstallProgressWindowRunner(false); }
};

// A later start hands an archive over while a task of the window runs under
// its progress window (an extraction, a change of the archive): the window
// keeps showing the archive the task works on until the task ends, and the
// handed-over archive opens then.
TEST_F(StartDocuments, HandedOverDuringATaskOpensOnceItEnds) {
    const std::string first = MakeArchive("first.zip");
    const std::string second = MakeArchive("second.zip", {"top.txt"});
    Start();
    ASSERT_TRUE(Open(first));
    const std::vector<std::string> firstRows = Rows();
    ProgressWindows progressWindows;
    // Runs within the progress window's run, as the listener's hand-off
    // does; the events queued then run as well.
    auto state = std::make_shared<HandOffSeen>();
    LPostToMainQueue([state, &window = *window, second, this] {
        if (state->abandoned) return;
        HandOver(window, second);
        RunPendingEvents();
        NoteShown(*state);
    });
    const LTaskResult ran = LRunProgressTask(window->view, "Working ...", 0, [state](LWaitable& progress) {
        return progress.WaitForStopOrSignalForever(state->handedOver) == 1 ? LTaskResult::Cancelled
                                                                            : LTaskResult::Done;
    });
    state->abandoned = !state->handedOver.IsSet();
    ASSERT_EQ(ran, LTaskResult::Done);
    EXPECT_EQ(state->shown, first);
    EXPECT_EQ(state->rows, firstRows);
    ExpectShownInTheEnd(second);
}

// A later start hands an archive over while the window opens the one its own
// start named (read ahead, and waited for under the progress window): that
// open ends with its archive shown, and the handed-over one opens after it
// instead of being dropped.
TEST_F(StartDocuments, HandedOverDuringAnOpenOpensAfterIt) {
    const std::string first = MakeArchive("first.zip");
    const std::string second = MakeArchive("second.zip", {"top.txt"});
    Start();
    ProgressWindows progressWindows;
    QXHoldEarlyListings(true);
    QXStartEarlyListing(first.c_str());
    auto state = std::make_shared<HandOffSeen>();
    LPostToMainQueue([state, &window = *window, second] {
        if (state->abandoned) return;
        HandOver(window, second);
        state->handedOver.Signal();
        QXHoldEarlyListings(false);
    });
    const bool opened = window->OpenArchiveAtStartup(first.c_str());
    QXHoldEarlyListings(false);
    state->abandoned = !state->handedOver.IsSet();
    ASSERT_TRUE(state->handedOver.IsSet());
    EXPECT_TRUE(opened);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));
    ExpectShownInTheEnd(second);
}

// A start for one archive: the window's first frame is that archive with its
// rows, however long the listing takes (it is held here until the open's
// progress window runs), never the empty new archive the window is made
// with.
TEST_F(StartDocuments, AStartsFirstFrameIsItsArchive) {
    const std::string archive = MakeArchive("first.zip");
    ProgressWindows progressWindows;
    QXHoldEarlyListings(true);
    QXStartEarlyListing(archive.c_str());
    window = std::make_unique<MainDialog>();
    window->SetUpMainWindow();
    struct FirstPaint : QObject {
        std::function<QWidget*()> top;
        std::function<void()> note;
        bool seen = false;
        bool eventFilter(QObject* receiver, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(receiver);
            // On screen only: a paint into a picture off screen is no frame.
            if (!seen && event->type() == QEvent::Paint && widget && top() && top()->isVisible() &&
                (widget == top() || top()->isAncestorOf(widget))) {
                seen = true;
                note();
            }
            return false;
        }
    } firstPaint;
    std::string shownArchive;
    std::vector<std::string> shownRows;
    firstPaint.top = [this] { return Top(); };
    firstPaint.note = [&] {
        shownArchive = window->currentArchivePath.c_str();
        shownRows = Rows();
    };
    qApp->installEventFilter(&firstPaint);
    // Let go once the open waits for the listing under its progress window.
    LPostToMainQueue([] { QXHoldEarlyListings(false); });
    const bool opened = window->OpenArchiveAtStartup(archive.c_str());
    QXHoldEarlyListings(false);
    EXPECT_TRUE(WaitFor([&] { return firstPaint.seen; }));
    qApp->removeEventFilter(&firstPaint);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(Top()->isVisible());
    EXPECT_EQ(shownArchive, archive);
    EXPECT_EQ(shownRows, (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));
}

// A pop-up menu runs a loop of its own, in which the hand-off's command
// comes round: the archive the menu was opened on stays until the menu
// closes, and the handed-over one opens then.
TEST_F(StartDocuments, HandedOverWhileAMenuIsOpenOpensOnceItCloses) {
    const std::string first = MakeArchive("first.zip");
    const std::string second = MakeArchive("second.zip", {"top.txt"});
    Start();
    ASSERT_TRUE(Open(first));
    const std::vector<std::string> firstRows = Rows();
    QMenu menu;
    menu.addAction("Extract");
    auto state = std::make_shared<HandOffSeen>();
    QPointer<QMenu> shown(&menu);
    // The hand-off comes from the main queue, as the listener's does; what
    // it posts (the command that takes it up) runs before the look taken
    // after it, all within the menu's loop.
    LPostToMainQueue([state, &window = *window, second, shown, this] {
        if (state->abandoned) return;
        HandOver(window, second);
        LPostToMainQueue([state, shown, this] {
            if (state->abandoned) return;
            NoteShown(*state);
            if (shown) shown->close();
        });
    });
    menu.exec(Top()->mapToGlobal(QPoint(20, 20)));
    state->abandoned = !state->handedOver.IsSet();
    ASSERT_TRUE(state->handedOver.IsSet());
    EXPECT_EQ(state->shown, first);
    EXPECT_EQ(state->rows, firstRows);
    ExpectShownInTheEnd(second);
}

// A folder renamed in the tree is renamed once the tree's edit has ended;
// an archive handed over in between opens after it, and the rename goes to
// the archive it was typed in, not to the one handed over.
TEST_F(StartDocuments, HandedOverJustAfterARenameOpensAfterTheRename) {
    const std::string first = MakeArchive("first.zip");
    const std::string second = MakeArchive("second.zip");
    const std::string secondBytes = ReadFile(second);
    Start();
    ASSERT_TRUE(Open(first));
    LTreeNode* docs = Child(Root(), "docs");
    ASSERT_NE(docs, nullptr);
    LTreeViewSelectItem(window.get(), kMainFolderTree, docs);
    window->OnLabelEdited(kMainFolderTree, docs, "papers");
    HandOver(*window, second);
    EXPECT_TRUE(WaitFor([&] { return std::string(window->currentArchivePath.c_str()) == second; }));
    const ToolRun listed = RunTool({"unzip", "-Z1", first});
    EXPECT_NE(listed.output.find("papers/a.txt"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("docs/"), std::string::npos) << listed.output;
    EXPECT_TRUE(ReadFile(second) == secondBytes);
}

// A document handed over before the window is set up waits for the start's
// own documents, and a start for a file nothing reads, which ends after
// saying so, stays for the document handed to it meanwhile.
TEST_F(StartDocuments, HandedOverBeforeTheWindowIsUpOpensAfterTheStartsOwn) {
    ASSERT_TRUE(WriteFile(dir / "notes.txt", "not an archive\n"));
    const std::string second = MakeArchive("second.zip", {"top.txt"});
    SettingsWriteStringCurrentUser("Settings", "ShowStartScreen", "0");
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    window = std::make_unique<MainDialog>();
    LAppleEvent event;
    event.kind = LAppleEvent::Kind::OpenDocuments;
    event.documents = {dir / "notes.txt"};
    window->HandleAppleEvent(event);
    HandOver(*window, second);
    window->SetUpMainWindow();
    EXPECT_TRUE(WaitFor([&] { return std::string(window->currentArchivePath.c_str()) == second; }));
    EXPECT_TRUE(AskedNotSupported(answerer));
    EXPECT_FALSE(window->shutDown);
    EXPECT_EQ(Rows(), std::vector<std::string>{"top.txt"});
}

// The archive a start names, when its root holds more rows than the list
// shows at once: its first frame has the rows the whole list begins with, in
// their places, in either direction of the name order, and the open ends
// with the whole folder shown.
TEST_F(StartDocuments, ABigFolderNamedAtTheStartShowsItsFirstRowsFirst) {
    // Folders whose case differs, a file that sorts before any folder's name,
    // two names equal but for case, and numbers the name order puts apart
    // ("f10" before "f2").
    const std::string big = dir / "big.zip";
    const ToolRun made = RunTool({"sh", "-c",
                                  "mkdir -p big/a big/B big/c && cd big && : > 0.txt && : > F1.txt && "
                                  "for i in $(seq 2500); do : > f$i.txt; done && zip -qr '" + big + "' ."},
                                 dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        // The folder as a plain open shows it.
        Start();
        ASSERT_TRUE(Open(big));
        LListViewSorterSortByColumnDirection(window.get(), kColumnName, ascending);
        const std::vector<std::string> whole = Rows();
        ASSERT_EQ(whole.size(), 2505u);

        window.reset();
        Start();
        // A start's open keeps the order the list has.
        LListViewSorterSortByColumnDirection(window.get(), kColumnName, ascending);
        auto* list = LFindControl<QAbstractItemView>(window.get(), kMainFileList);
        ASSERT_NE(list, nullptr);
        // The rows on the list's first paint that has any.
        struct FirstPaint : QObject {
            std::function<std::vector<std::string>()> read;
            QWidget* viewport = nullptr;
            std::vector<std::string> rows;
            bool eventFilter(QObject* receiver, QEvent* event) override {
                if (rows.empty() && receiver == viewport && event->type() == QEvent::Paint) rows = read();
                return false;
            }
        } firstPaint;
        firstPaint.read = [this] { return Rows(); };
        firstPaint.viewport = list->viewport();
        list->viewport()->installEventFilter(&firstPaint);
        QXStartEarlyListing(big.c_str());
        ASSERT_TRUE(window->OpenArchiveAtStartup(big.c_str()));
        list->viewport()->removeEventFilter(&firstPaint);
        ASSERT_FALSE(firstPaint.rows.empty());
        EXPECT_LT(firstPaint.rows.size(), whole.size());
        EXPECT_EQ(firstPaint.rows, std::vector<std::string>(whole.begin(), whole.begin() + firstPaint.rows.size()));
        EXPECT_EQ(Rows(), whole);
        window.reset();
    }
}
}  // namespace
}  // namespace tessary::test
