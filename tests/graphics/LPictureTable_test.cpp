// The picture table against a bare machine: the program's own pictures come
// from the source tree's resources folder, every generic one from the icon
// theme with only the system's data folders and the fallback theme.
#include "graphics/LPictureTable.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/files/LBundle.h"
#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::MakeFolders;
using tessary::test::ScopedEnv;
using tessary::test::ScopedTempDir;

namespace {

// Some pixel of the largest picture is not transparent.
bool DrawsSomething(const LGuiCocoaImage& image) {
    if (!image.image) return false;
    const QImage& largest = LImageBestRepresentation(*image.image, 4096);
    for (int y = 0; y < largest.height(); ++y)
        for (int x = 0; x < largest.width(); ++x)
            if (largest.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

// No desktop: the data folders of the system alone, an empty home.
class BareMachine : public ::testing::Test {
protected:
    ScopedTempDir home;
    ScopedEnv dataHome{"XDG_DATA_HOME", (home / "data").c_str()};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", "/usr/share"};
};

}  // namespace

TEST_F(BareMachine, EveryPictureOfTheTableResolves) {
    for (const LPictureEntry& entry : LPictureTable()) {
        SCOPED_TRACE(entry.name);
        LGuiCocoaImage byResource, byFolders;
        ASSERT_TRUE(byResource.LoadResource(entry.name)) << entry.what;
        ASSERT_TRUE(byFolders.LoadFromResourceFolders(entry.name)) << entry.what;
        EXPECT_TRUE(DrawsSomething(byResource)) << entry.what;
        int width = 0, height = 0;
        byResource.GetSize(&width, &height);
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        if (entry.themeNames) {
            EXPECT_EQ(width, 32) << "themed pictures are 32 points";
            EXPECT_GE(byResource.GetRepresentationCount(), 2) << "sizes for dense screens";
        } else {
            EXPECT_EQ(byResource.GetRepresentationCount(), 3) << "an SVG at one, two and four times its size";
        }
    }
}

// Each own picture of the table is a file of the resources folder, and every
// file there is in the table.
TEST(PictureTable, OwnPicturesAreTheFilesOfTheResourcesFolder) {
    LShortString resources;
    ASSERT_TRUE(LGetResourcesPath(resources));
    std::set<std::string> files, own;
    for (const QString& file : QDir(QString::fromUtf8(resources.text) + "/svg").entryList({"*.svg"}, QDir::Files))
        files.insert(file.chopped(4).toStdString());
    for (const LPictureEntry& entry : LPictureTable())
        if (!entry.themeNames) own.insert(entry.name);
    EXPECT_EQ(files, own);
}

TEST(PictureTable, LookupByName) {
    ASSERT_NE(LFindPicture("310"), nullptr);
    EXPECT_EQ(LFindPicture("310")->themeNames, nullptr);
    ASSERT_NE(LFindPicture("420"), nullptr);
    EXPECT_STREQ(LFindPicture("420")->themeNames, "document-open");
    for (const char* unknown : {"", "0", "999", "31", "3100", "abc", "420x"}) EXPECT_EQ(LFindPicture(unknown), nullptr) << unknown;
    EXPECT_EQ(LFindPicture(nullptr), nullptr);
    std::string previous;
    for (const LPictureEntry& entry : LPictureTable()) {
        EXPECT_LT(std::stol(previous.empty() ? "0" : previous), std::stol(entry.name)) << "ascending";
        previous = entry.name;
    }
}

// A picture file of the resources folder wins over the theme; a name that
// neither knows loads nothing and keeps the old picture.
TEST_F(BareMachine, FilesComeBeforeTheThemeAndUnknownNamesLoadNothing) {
    ScopedTempDir folder;
    MakeFolders(folder / "png");
    QImage green(6, 6, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QString::fromStdString(folder / "png/420.png"), "PNG"));
    LSetImageResourcesFolderForTesting(folder.path().c_str());
    LGuiCocoaImage image;
    EXPECT_TRUE(image.LoadResource("420"));
    int width = 0, height = 0;
    image.GetSize(&width, &height);
    EXPECT_EQ(width, 6);
    EXPECT_TRUE(image.LoadResource("421")) << "no file: the theme's picture";
    image.GetSize(&width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_FALSE(image.LoadResource("310")) << "own pictures come only from the resources folder";
    EXPECT_FALSE(image.LoadResource("999"));
    EXPECT_FALSE(image.LoadFromResourceFolders("999"));
    image.GetSize(&width, &height);
    EXPECT_EQ(width, 32) << "kept";
    LSetImageResourcesFolderForTesting(nullptr);
}
