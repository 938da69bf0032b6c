// The tabbed tool bar's picture loading.
#include <QImage>
#include <gtest/gtest.h>

#include <string>

#include "graphics/LGuiImage.h"
#include "tests/support/TestEnvironment.h"
#include "ui/drawn/LTabbedToolBar.h"

TEST(ToolBarImages, ANumberLoadsItsIconOrElseThePictureOfThatNameButNeverForHelp) {
    tessary::test::ScopedTempDir dir;
    LSetImageResourcesFolderForTesting(dir.path().c_str());
    // Writes type/name.type below the test folder, such as jpg/401.jpg. The bytes are PNG whatever
    // the type says, so 401 loads only when the picture is recognised by its content rather than
    // its extension.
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
            // Fills the slot first, so that the failed load of 9402 has a picture to throw away:
            // the slot must end up empty instead of keeping icon 400.
            ASSERT_TRUE(LTabbedToolBarPrivate::LoadImage(400, &slot));  // replaced by nothing
        }
        EXPECT_EQ(LTabbedToolBarPrivate::LoadImage(c.number, &slot), c.loaded) << c.number;
        EXPECT_EQ(slot.IsEmpty(), !c.loaded) << c.number;
    }
    EXPECT_FALSE(LTabbedToolBarPrivate::LoadImage(400, nullptr));
    // Taken back while dir still exists, so that later tests do not look for pictures in a deleted
    // folder.
    LSetImageResourcesFolderForTesting(nullptr);
}
