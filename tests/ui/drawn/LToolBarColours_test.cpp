// The tabbed tool bar's colour schemes of both looks and its picture loading.
#include <QImage>
#include <gtest/gtest.h>

#include <string>

#include "graphics/LGuiImage.h"
#include "tests/support/TestEnvironment.h"
#include "ui/drawn/LTabbedToolBar.h"

namespace {

std::string Rgb(const LRGBColor& c) {
    return std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8) + "," + std::to_string(c.blue >> 8);
}

}  // namespace

TEST(ToolBarColours, BothLooksGiveEveryScheme) {
    struct Case {
        bool dark;
        int scheme;
        const char* pen1;
        const char* pen2;
        const char* colour1;
        const char* colour2;
        const char* colour3;
    };
    const Case cases[] = {
        {false, 0, "114,122,125", "131,138,140", "255,255,255", "255,255,255", "255,255,255"},
        {true, 0, "92,92,92", "92,92,92", "75,75,75", "75,75,75", "75,75,75"},
        {false, 1, "0,137,255", "125,190,255", "35,131,227", "85,170,255", "85,170,255"},
        {true, 1, "0,137,255", "125,190,255", "35,131,227", "85,170,255", "85,170,255"},
        {false, 2, "24,99,55", "118,159,136", "38,122,42", "107,202,69", "0,0,0"},
        {true, 2, "24,99,55", "118,159,136", "38,122,42", "107,202,69", "0,0,0"},
        {false, 3, "0,137,255", "125,190,255", "35,131,227", "85,170,255", "150,200,255"},
        {true, 3, "0,137,255", "125,190,255", "35,131,227", "85,170,255", "25,121,202"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dark) + " / " + std::to_string(c.scheme));
        const LToolBarColourScheme& scheme = LToolBarColoursFor(c.dark).schemes[c.scheme];
        EXPECT_EQ(Rgb(scheme.pen1.colour), c.pen1);
        EXPECT_EQ(Rgb(scheme.pen2.colour), c.pen2);
        EXPECT_EQ(Rgb(scheme.colour1), c.colour1);
        EXPECT_EQ(Rgb(scheme.colour2), c.colour2);
        EXPECT_EQ(Rgb(scheme.colour3), c.colour3);
        EXPECT_EQ(scheme.pen1.width, 1.0f);
        EXPECT_EQ(scheme.pen2.width, 1.0f);
    }
    const LToolBarColours light = LToolBarColoursFor(false), dark = LToolBarColoursFor(true);
    EXPECT_EQ(Rgb(light.background), "211,213,215");
    EXPECT_EQ(Rgb(dark.background), "48,48,48");
    EXPECT_EQ(Rgb(light.borderPen1.colour), "114,122,125");
    EXPECT_EQ(Rgb(light.borderPen2.colour), "114,122,125");
    EXPECT_EQ(Rgb(dark.borderPen1.colour), "92,92,92");
    EXPECT_EQ(Rgb(dark.borderPen2.colour), "160,160,160");
}

TEST(ToolBarImages, ANumberLoadsItsIconOrElseThePictureOfThatNameButNeverForHelp) {
    tessary::test::ScopedTempDir dir;
    LSetImageResourcesFolderForTesting(dir.path().c_str());
    auto add = [&](const std::string& type, const std::string& name) {
        tessary::test::MakeFolders(dir / type);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(dir / (type + "/" + name + "." + type)), "PNG"));
    };
    add("png", "400");
    add("jpg", "401");  // found only by the fallback
    add("jpg", "327");  // the help picture has no fallback
    struct Case {
        int number;
        bool loaded;
    };
    for (const Case& c : {Case{400, true}, Case{401, true}, Case{327, false}, Case{9402, false}}) {
        LGuiCocoaImage slot;
        if (c.number == 9402) {
            ASSERT_TRUE(LTabbedToolBarPrivate::LoadImage(400, &slot));  // replaced by nothing
        }
        EXPECT_EQ(LTabbedToolBarPrivate::LoadImage(c.number, &slot), c.loaded) << c.number;
        EXPECT_EQ(slot.IsEmpty(), !c.loaded) << c.number;
    }
    EXPECT_FALSE(LTabbedToolBarPrivate::LoadImage(400, nullptr));
    LSetImageResourcesFolderForTesting(nullptr);
}
