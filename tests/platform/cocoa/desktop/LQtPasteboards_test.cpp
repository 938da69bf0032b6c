// The desktop's clipboard and drags as the framework sees them: a real
// QClipboard, and drag events made by the test as another program's drags
// would arrive.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "platform/cocoa/desktop/LQtPasteboards.h"
#include "tests/support/StringListValues.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LDropFlavors.h"
#include "ui/framework/LDropTarget.h"

using namespace tessary::test;

namespace {

// Checks the clipboard and file drops from both sides: what the framework writes is read back
// through Qt, and what Qt or a hand-made QMimeData offers is read through the framework. For
// drags, Drop sends a widget the enter, move and drop events in turn; DropView wraps each event's
// data in a pasteboard, passes it to its LDropTarget and records the results, which the tests read
// afterwards. Ending the drag in the drop handler separates one drag from the next.
std::vector<std::string> ClipboardFiles() {
    LStringList list;
    LClipboardGetFiles(&list);
    return StringsOf(list);
}

class DesktopClipboard : public WindowTest {};

// A view that hands its drags to a drop target of files, as framework views do.
class DropView final : public QWidget {
public:
    DropView(QWidget* parent, LDropTarget* target) : QWidget(parent), target_(target) {
        // Qt offers drags only to widgets that accept drops. The offset of 50, 40 set below makes
        // view and window coordinates differ, so a missing conversion shows up in the recorded
        // points.
        setAcceptDrops(true);
        setGeometry(50, 40, 100, 80);
        show();
    }

    // The enter and window values are written on entry and the others on the drop; each new drag
    // overwrites them.
    LDragPoint enterPoint;
    std::uint32_t enterFlavor = 0;
    std::int32_t windowX = 0, windowY = 0;
    std::uint64_t enterDrag = 0, dropDrag = 0;
    std::vector<std::string> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Owned by a member because the target is given a plain pointer to it that outlasts this
        // handler.
        board_ = std::make_unique<LQtMimePasteboard>(event->mimeData());
        const LDragInfo drag = LQtMakeDragInfo(event, this, board_.get());
        target_->pasteboard = board_.get();
        // Files are gathered into the target only when ChooseFlavor returns false; the detected
        // flavor is read after that call in either case.
        if (!target_->ChooseFlavor()) LDropGatherFiles(drag, &target_->files);
        enterFlavor = target_->detectedFlavor;
        enterPoint = target_->GetDragPoint(drag);
        LDragGetWindowPoint(drag, &windowX, &windowY);
        enterDrag = drag.drag;
        // Qt delivers the following move and drop only to a widget that accepted the entry.
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        board_ = std::make_unique<LQtMimePasteboard>(event->mimeData());
        const LDragInfo drag = LQtMakeDragInfo(event, this, board_.get());
        LStringList files;
        LDropCollectFiles(drag, &files);
        dropped = StringsOf(files);
        dropDrag = drag.drag;
        // Called after the files and the drag's number have been taken; the next entry is then
        // expected to carry a different number.
        LQtDragEnded();
        target_->Reset();
        event->acceptProposedAction();
    }

private:
    // Not owned; the test keeps the target on its own stack.
    LDropTarget* target_;
    std::unique_ptr<LQtMimePasteboard> board_;
};

class FilesTarget final : public LDropTarget {
public:
    // Asks for files alone, so text lying beside them in the same data is not a flavor it wants.
    explicit FilesTarget(LWindow* window) : LDropTarget(window, kLFlavorFiles) {}
};

// The point is in the view's own coordinates. The events only borrow the data, so the caller still
// owns it afterwards and can drop it again.
void Drop(QWidget* view, QMimeData* data, QPointF at) {
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
}

}  // namespace

TEST_F(DesktopClipboard, CopiedFilesAreUriListsThatFileManagersAndQtRead) {
    // Each path holds something that breaks careless escaping: a blank, a plus that some readers
    // turn into a blank, a two-byte UTF-8 letter, and a hash that would start a URL fragment and
    // cut the path short.
    const std::vector<std::string> paths = {"/tmp/with blank.zip", "/tmp/a+b.zip", "/tmp/\xC3\xA4rger #1.zip"};
    LStringList list;
    for (const std::string& path : paths) list.Add(path.c_str());
    LClipboardSetFiles(list);

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // In this format every entry, the last included, ends in CR LF. The one below starts with the
    // operation, parts its lines with a bare LF and has none at the end.
    EXPECT_EQ(data->data("text/uri-list").toStdString(),
              "file:///tmp/with%20blank.zip\r\nfile:///tmp/a%2Bb.zip\r\nfile:///tmp/%C3%A4rger%20%231.zip\r\n");
    EXPECT_EQ(data->data("x-special/gnome-copied-files").toStdString(),
              "copy\nfile:///tmp/with%20blank.zip\nfile:///tmp/a%2Bb.zip\nfile:///tmp/%C3%A4rger%20%231.zip");
    std::vector<std::string> seenByQt;
    for (const QUrl& url : data->urls()) seenByQt.push_back(url.toLocalFile().toStdString());
    EXPECT_EQ(seenByQt, paths);

    EXPECT_TRUE(LClipboardHasFiles());
    EXPECT_EQ(ClipboardFiles(), paths);
}

TEST_F(DesktopClipboard, FilesCopiedByOtherProgramsArePasted) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromUtf8("/tmp/x y+z/\xC3\xA4.txt")), QUrl::fromLocalFile("/tmp/b")});
    // The clipboard takes ownership of the data, so the test neither deletes it nor touches it
    // again.
    QApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(ClipboardFiles(), (std::vector<std::string>{"/tmp/x y+z/\xC3\xA4.txt", "/tmp/b"}));

    data = new QMimeData;
    // Set without a URI list, so the files can come only from this format. The first line names
    // the operation and must not turn up as a file.
    data->setData("x-special/gnome-copied-files", "cut\nfile:///tmp/g%20h\nfile:///tmp/i");
    QApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(LClipboardHasFiles());
    EXPECT_EQ(ClipboardFiles(), (std::vector<std::string>{"/tmp/g h", "/tmp/i"}));

    // Setting text replaces the whole clipboard contents, so the files set before are gone.
    QApplication::clipboard()->setText("only text");
    EXPECT_FALSE(LClipboardHasFiles());
    EXPECT_TRUE(LClipboardHasText());
    EXPECT_TRUE(ClipboardFiles().empty());
}

TEST_F(DesktopClipboard, TextRoundTripsThroughTheSystemClipboard) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would be read as part of \x9F.
    const char* text = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 +";
    LClipboardScope scope;
    LClipboard::Clear(&scope);
    LClipboard::SetText(text);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
    LString back;
    LClipboard::GetText(&back);
    EXPECT_EQ(std::string(back.view()), text);
    LWideString wide;
    LClipboard::GetWideText(&wide);
    // The four-byte character becomes two UTF-16 units, so the length counts units, not
    // characters.
    EXPECT_EQ(std::u16string(wide.data, wide.length), QString::fromUtf8(text).toStdU16String());

    // Set without the framework, so GetText has to read the live clipboard and not the text it set
    // itself.
    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    LClipboard::GetText(&back);
    EXPECT_EQ(std::string(back.view()), "from elsewhere");
}

TEST_F(DesktopClipboard, DroppedFilesReachTheDropTargetAtTheDragPoint) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    FilesTarget target(&window);
    // The window's view is the parent and deletes this widget.
    auto* view = new DropView(ViewOf(window), &target);

    auto* data = new QMimeData;
    data->setText("a text beside the files");
    data->setUrls({QUrl::fromLocalFile("/tmp/beta.zip"), QUrl::fromLocalFile("/tmp/Alpha b.zip")});
    Drop(view, data, QPointF(10, 20));
    EXPECT_EQ(view->enterFlavor, kLFlavorFiles);
    // The view lies at 50, 40 and the drop at 10, 20 inside it: 50 + 10 and 40 + 20 give 60, 60.
    EXPECT_EQ(view->enterPoint, (LDragPoint{60, 60})) << "in pixels of the window's view";
    // The window point counts from the top-level widget, so the view's own offset in it is added.
    EXPECT_EQ(view->windowX, 60 + ViewOf(window)->mapTo(ViewOf(window)->window(), QPoint(0, 0)).x());
    // The files were offered with beta first; they are expected in sorted order.
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"/tmp/Alpha b.zip", "/tmp/beta.zip"}));
    EXPECT_EQ(view->enterDrag, view->dropDrag) << "one drag from entry to drop";
    const std::uint64_t first = view->dropDrag;

    // The same data dropped again is another drag.
    Drop(view, data, QPointF(10, 20));
    EXPECT_NE(view->dropDrag, first);

    // On the screen of backing scale 2 the point is in backing pixels.
    LWindowSetRect(&window, 1440 + 200, 100, 800, 600, false);
    RunPendingEvents();
    // The expected numbers below hold only at scale 2, where 60, 60 becomes 120, 120, so the test
    // stops here if the window did not reach that screen.
    ASSERT_EQ(LViewGetBackingScale(window.view), 2.0);
    Drop(view, data, QPointF(10, 20));
    EXPECT_EQ(view->enterPoint, (LDragPoint{120, 120}));
    delete data;
}

TEST_F(DesktopClipboard, TextDroppedOnAnEditViewGoesThroughItsFilter) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    LEditFlags flags;
    flags.digitsOnly = true;
    LEditViewCreate(&window, 100, flags, 10, 10, 300, 100);
    LCocoaEditViewImpl* edit = LGetEditViewImpl(&window, 100);
    ASSERT_NE(edit, nullptr);
    auto data = std::make_unique<QMimeData>();
    data->setText("a1b2");
    // Sent to the viewport, the child widget through which a Qt scroll area receives its drag
    // events.
    Drop(edit->viewport(), data.get(), QPointF(20, 10));
    LString text;
    edit->getTextLong(&text);
    EXPECT_EQ(std::string(text.view()), "12");
    // One undo must take back the whole drop, not just its last character.
    edit->undo();
    edit->getTextLong(&text);
    EXPECT_EQ(std::string(text.view()), "");
}
