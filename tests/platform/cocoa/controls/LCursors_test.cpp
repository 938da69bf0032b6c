// The program's cursor: shapes, hiding, and numbered cursor images made once.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LCursors.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Checks the program-wide cursor by reading Qt's override cursor after each call, where no
// override counts as the arrow. The functions share one state for the whole application: the
// current shape, whether it is hidden, and the numbered images already made. Each test therefore
// ends by going back to the arrow and clearing the image folder, or the next one would start with
// its leftovers.
Qt::CursorShape Shown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

class Cursors : public ::testing::Test {
protected:
    void TearDown() override {
        LCursorSetArrow();
        LSetImageResourcesFolderForTesting(nullptr);
    }
};

}  // namespace

TEST_F(Cursors, EveryChangeShowsAHiddenCursorFirst) {
    LSetIBeamCursor();
    EXPECT_EQ(Shown(), Qt::IBeamCursor);
    // Hiding shows as a blank override cursor. The next shape set must both replace it and clear
    // the hidden flag, or the flag would no longer match the screen.
    LCursorSetHiddenByProgram(true);
    EXPECT_EQ(Shown(), Qt::BlankCursor);
    LSetPointingHandCursor();
    EXPECT_FALSE(LCursorIsHiddenByProgram());
    EXPECT_EQ(Shown(), Qt::PointingHandCursor);
    LSetResizeCursor(LResizeCursor::kUpDown);
    EXPECT_EQ(Shown(), Qt::SizeVerCursor);
    LCursorSetArrow();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the arrow leaves views their own cursors";
}

TEST_F(Cursors, ANumberedCursorIsMadeOnceAndKept) {
    tessary::test::ScopedTempDir dir;
    // Pictures are looked up by number in the "png" subfolder, which has to exist first because
    // saving an image doesn't create folders.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir / "png")));
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir / "png/9001.png")));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir / "png/9002.png")));
    LSetImageResourcesFolderForTesting(dir.path().c_str());

    LSetImageCursor(9001, 3, 4);
    ASSERT_EQ(Shown(), Qt::BitmapCursor);
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(3, 4));
    LCursorSetArrow();
    std::remove((dir / "png/9001.png").c_str());
    LSetImageCursor(9001, -1, -1);  // kept: the picture is not read again
    ASSERT_EQ(Shown(), Qt::BitmapCursor);
    // The hot spot is kept along with the picture. Had the cursor been made anew with -1, a 16 by
    // 16 image would have given (7, 7).
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(3, 4));

    // Without a cursor file the hot spot is the centre less one pixel.
    LSetImageCursor(9002, -1, -1);
    // For 16 pixels, 16 / 2 - 1 is 7 in both directions.
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(7, 7));
    // A number without a picture shows the arrow.
    LSetImageCursor(9003, -1, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
