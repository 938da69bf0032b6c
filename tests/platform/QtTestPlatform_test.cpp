// The offscreen platform every widget test runs on: two screens for the
// backing-scale cases, the Fusion style and DejaVu Sans.
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>

TEST(QtTestPlatform, TwoScreensFusionAndDejaVu) {
    auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0]->geometry(), QRect(0, 0, 1440, 900));
    EXPECT_EQ(screens[0]->devicePixelRatio(), 1.0);
    EXPECT_EQ(screens[1]->geometry(), QRect(1440, 0, 1280, 800));
    EXPECT_EQ(screens[1]->devicePixelRatio(), 2.0);
    EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(QApplication::style()->name().toStdString(), "fusion");
}
