// The archive's folder above the views: a click on the field pops up what can
// be done with it, the buttons beside it open and change it, and changing it
// moves the archive's files on disk, asking before anything is replaced.
// Also the window's drawn buttons and the pictures of its Help menu.
#include "app/window/MainDialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/window/LMainWindow.h"
#include "foundation/system/LApplications.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "platform/qt/LQtViews.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/UrlOpenRecorder.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;

class MainDialogLocationTest : public MainWindowFixture {
protected:
    QWidget* Control(std::int32_t id) { return LQtWidget(LFindControlView(window->view, id)); }
    bool Tests(const std::string& path) { return RunTool({"unzip", "-tq", path}, dir.path()).exitCode == 0; }
    // The archive opened as B/s.zip, an empty folder C beside B, and another
    // archive to put in its way.
    void OpenInBWithCBeside() {
        Start();
        fs::create_directories(b);
        fs::create_directories(c);
        fs::copy_file(MakeArchive("t.zip"), b + "/s.zip");
        other = MakeArchive("other.zip", {"top.txt"});
        ASSERT_TRUE(Open(b + "/s.zip"));
    }
    ScriptedAnswerer answerer;
    const std::string b = dir / "B", c = dir / "C";
    std::string other;
};

TEST_F(MainDialogLocationTest, AClickOnTheFolderPopsUpItsMenuAndTheButtonsDoItsItems) {
    Start();
    const std::string path = MakeArchive("t.zip");
    ASSERT_TRUE(Open(path));
    std::vector<std::string> items;
    const LPopupMenuResponder previous = LSetPopupMenuResponder([&](const LPopupMenuRun& run) {
        for (const LPopupMenuLine& line : run.lines) items.push_back(std::to_string(line.command) + " " + line.title);
        return 3052;
    });
    std::vector<std::string> revealed;
    LSetFileRevealer([&](const char* item) {
        revealed.emplace_back(item);
        return true;
    });
    QWidget* field = Control(kMainArchiveFolderField);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(10, field->height() / 2));
    EXPECT_EQ(items, (std::vector<std::string>{"3052 Open the folder where this archive is saved",
                                               "3051 Change the location of this archive"}));
    // Its first item shows the archive in its folder.
    EXPECT_EQ(revealed, std::vector<std::string>{path});
    LSetFileRevealer(nullptr);
    items.clear();
    QTest::mouseClick(field, Qt::RightButton, Qt::NoModifier, QPoint(10, field->height() / 2));
    EXPECT_EQ(items.size(), 2u);
    LSetPopupMenuResponder(previous);

    // The two buttons beside the field, with their pictures.
    for (std::int32_t id : {3051, 3052}) {
        QWidget* button = Control(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->isVisible()) << id;
        EXPECT_GT(button->x(), field->x() + field->width() - 1) << id;
        // Its whole title shows beside its picture, within its margins.
        auto* drawn = qobject_cast<LCocoaButtonImpl*>(button);
        ASSERT_NE(drawn, nullptr) << id;
        ASSERT_FALSE(drawn->Image().IsEmpty()) << id;
        const int title = static_cast<int>(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(drawn->text())));
        EXPECT_GE(button->width(), title + static_cast<int>(drawn->Image().image->size.width()) + 12)
            << id << " " << drawn->text().toStdString();
    }
    EXPECT_GE(Control(3051)->x(), Control(3052)->x() + Control(3052)->width());
    ScriptedPanelRunner panels;
    panels.Cancel();
    QTest::mouseClick(Control(3051), Qt::LeftButton);
    ASSERT_EQ(panels.requests().size(), 1u);
    EXPECT_EQ(panels.requests()[0].title, "Change Archive Location");
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(MainDialogLocationTest, ChangingTheLocationMovesTheArchiveAndAsksBeforeReplacing) {
    OpenInBWithCBeside();
    const auto otherSize = fs::file_size(other);
    struct Step {
        const char* what;
        std::string target;
        int answer;  // the Overwrite Confirmation box's button (0: no box)
        bool moved;
        std::function<void()> before;
        std::function<void()> check;
    };
    const Step steps[] = {
        {"the present path: nothing to do", b + "/s.zip", 0, true, {}, [&] { EXPECT_TRUE(Tests(b + "/s.zip")); }},
        {"into C: the file moves and the window follows it", c + "/s.zip", 0, true, {},
         [&] {
             EXPECT_FALSE(fs::exists(b + "/s.zip"));
             EXPECT_TRUE(Tests(c + "/s.zip"));
             EXPECT_EQ(window->currentArchivePath.c_str(), c + "/s.zip");
         }},
        {"back into B over a file of that name: Cancel keeps both as they are", b + "/s.zip", 2, false,
         [&] { fs::copy_file(other, b + "/s.zip"); },
         [&] {
             EXPECT_EQ(fs::file_size(b + "/s.zip"), otherSize);
             EXPECT_TRUE(Tests(c + "/s.zip"));
         }},
        {"Overwrite replaces it; nothing else is left beside it", b + "/s.zip", 1, true, {},
         [&] {
             EXPECT_FALSE(fs::exists(c + "/s.zip"));
             EXPECT_TRUE(Tests(b + "/s.zip"));
             EXPECT_NE(fs::file_size(b + "/s.zip"), otherSize);
             EXPECT_EQ(std::distance(fs::directory_iterator(b), fs::directory_iterator()), 1);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) step.before();
        ScriptedPanelRunner panels;
        panels.Choose({step.target});
        if (step.answer != 0) answerer.AnswerBox(step.answer);
        EXPECT_EQ(window->ChangeArchiveLocation(), step.moved);
        step.check();
    }
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Overwrite Confirmation");
    EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Overwrite", "Cancel"}));
}

TEST_F(MainDialogLocationTest, AFailedMovePutsTheReplacedFileBack) {
    OpenInBWithCBeside();
    fs::copy_file(other, c + "/s.zip");
    // The archive vanishes before it can move: the file at the target stays.
    fs::rename(b + "/s.zip", b + "/gone.zip");
    ScriptedPanelRunner panels;
    panels.Choose({c + "/s.zip"});
    answerer.AnswerBox(1);  // Overwrite
    answerer.AnswerBox(1);  // the move failed
    window->ChangeArchiveLocation();
    EXPECT_EQ(fs::file_size(c + "/s.zip"), fs::file_size(other));
    EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), 1);
}

// The colour of the pixel, as the button paints itself.
QColor PixelOf(QWidget* widget, int x, int y) {
    const QImage image = widget->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

TEST_F(MainDialogLocationTest, TheDrawnButtonsPaintTheirGradientsFrameAndPicture) {
    Start();
    QWidget* header = Control(kMainTreeHeader);
    QWidget* extract = Control(kMainLargeExtract);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(extract, nullptr);
    // The tree's header: white with a light grey frame.
    EXPECT_EQ(PixelOf(header, header->width() / 2, header->height() / 2), QColor(255, 255, 255));
    EXPECT_EQ(PixelOf(header, header->width() / 2, 0), QColor(235, 235, 235));
    // The Extract button (blue under its split test, else the light
    // gradient): its top lighter than its bottom, framed.
    const QColor top = PixelOf(extract, extract->width() / 4, 2);
    const QColor bottom = PixelOf(extract, extract->width() / 4, extract->height() - 3);
    EXPECT_GE(top.lightness(), bottom.lightness());
    // Its picture: the greyed form alone while the list is empty, brighter
    // colour once the list has rows.
    auto picture = [&] {
        const QImage image = extract->grab().toImage();
        return image.copy(image.width() / 3, 0, image.width() / 3, image.height() / 2);
    };
    const QImage empty = picture();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    window->UpdateControls();
    EXPECT_NE(picture(), empty);
}

TEST_F(MainDialogLocationTest, TheHelpMenusSocialItemsShowTheirPictures) {
    Start();
    EXPECT_TRUE(LMainMenuBarItemHasImage(kLCommandFacebookPage));
    EXPECT_TRUE(LMainMenuBarItemHasImage(kLCommandTwitterPage));
    EXPECT_FALSE(window->likePicture.IsEmpty());
    EXPECT_FALSE(window->followPicture.IsEmpty());
}

}  // namespace
}  // namespace tessary::test
