#include "graphics/LGuiImage.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/system/LSystemVersion.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "tests/graphics/PaintTestSupport.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::Canvas;
using tessary::test::MakeFolders;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

// A resources folder of the test's own, with PNG pictures of one colour each
// stored under the names the lookup tries.
class ResourceFolder {
public:
    ResourceFolder() { LSetImageResourcesFolderForTesting(dir_.path().c_str()); }
    ~ResourceFolder() { LSetImageResourcesFolderForTesting(nullptr); }

    void Add(const std::string& type, const std::string& name, QColor color, int size = 4) {
        MakeFolders(dir_ / type);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(dir_ / (type + "/" + name + "." + type)), "PNG"));
    }
    std::string Path(const std::string& relative) const { return dir_ / relative; }

private:
    ScopedTempDir dir_;
};

QColor ColorOf(const LGuiCocoaImage& image, int x = 0, int y = 0) {
    return image.image ? LImageAllRepresentations(*image.image).front().pixelColor(x, y) : QColor();
}

std::string CursorFile(std::uint16_t type, std::uint16_t count, std::uint16_t x, std::uint16_t y) {
    std::string bytes = {0, 0, char(type), char(type >> 8), char(count), char(count >> 8), 32, 32, 0, 0,
                         char(x), char(x >> 8), char(y), char(y >> 8)};
    return bytes + std::string(32, '\0');
}

}  // namespace

TEST(GuiImage, LookupOrderOfTheResourceFolders) {
    ResourceFolder resources;
    resources.Add("png", "tool", Qt::green);
    resources.Add("icns", "tool", Qt::blue);
    LGuiCocoaImage image;
    ASSERT_TRUE(image.LoadFromResourceFolders("tool"));
    EXPECT_EQ(ColorOf(image), QColor(Qt::blue));  // icns before png
    resources.Add("tiff", "tool", Qt::red);
    ASSERT_TRUE(image.LoadFromResourceFolders("tool"));
    EXPECT_EQ(ColorOf(image), QColor(Qt::red));  // tiff first

    resources.Add("png", "7", Qt::green);
    resources.Add("cur", "7", Qt::yellow);
    resources.Add("jpg", "7", Qt::black);
    ASSERT_TRUE(image.LoadResource("7"));
    EXPECT_EQ(ColorOf(image), QColor(Qt::yellow));  // cursors first for numbers

    // Nothing found: false, and the held image stays.
    EXPECT_FALSE(image.LoadResource("8"));
    resources.Add("jpg", "photo", Qt::gray);
    EXPECT_FALSE(image.LoadFromResourceFolders("photo"));  // only tiff, icns and png are looked at here
    EXPECT_EQ(ColorOf(image), QColor(Qt::yellow));
}

TEST(GuiImage, IconsByNumberAndSize) {
    ResourceFolder resources;
    resources.Add("png", "12", Qt::red, 24);
    LGuiIcon icon;
    ASSERT_TRUE(icon.LoadNumber(12));
    EXPECT_EQ(icon.size, 24);
    EXPECT_FALSE(icon.LoadNumber(13));
    EXPECT_EQ(icon.size, 0);
    EXPECT_TRUE(icon.image.IsEmpty());

    ASSERT_TRUE(icon.LoadResourceSized(12, 16, 8));
    int w = 0, h = 0;
    icon.image.GetSize(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(ColorOf(icon.image, 15, 7), QColor(Qt::red));
    EXPECT_FALSE(icon.image.ResizeTo(0, 16));  // refused, image kept
    icon.image.GetSize(&w, &h);
    EXPECT_EQ(w, 16);
    LGuiIcon empty;
    EXPECT_FALSE(empty.ResizeIfLoaded(8, 8));
}

TEST(GuiImage, CursorHotSpot) {
    ScopedTempDir dir;
    struct Case {
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {CursorFile(2, 1, 5, 7), true},
        {CursorFile(1, 1, 5, 7), false},  // an icon file
        {CursorFile(2, 0, 5, 7), false},  // no image
        {CursorFile(2, 1, 5, 7).substr(0, 11), false},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string name = std::to_string(index++);
        name += ".cur";
        std::string path = dir / name;
        ASSERT_TRUE(WriteFile(path, c.bytes));
        int x = -1, y = -1;
        EXPECT_EQ(LReadCursorHotSpot(path.c_str(), &x, &y), c.read) << index;
        if (c.read) {
            EXPECT_EQ(x, 5);
            EXPECT_EQ(y, 7);
        }
    }
    int x = 0, y = 0;
    EXPECT_FALSE(LReadCursorHotSpot((dir / "missing.cur").c_str(), &x, &y));
}

TEST(GuiImage, FileIcons) {
    ScopedTempDir dir;
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    std::string path = dir / "picture.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    LGuiIcon icon;
    ASSERT_TRUE(icon.LoadForFile(path.c_str()));
    int w = 0, h = 0;
    icon.image.GetSize(&w, &h);
    EXPECT_EQ(w, 5);  // an existing image file is its own icon
    EXPECT_EQ(ColorOf(icon.image), QColor(Qt::magenta));

    for (const char* name : {"missing.pdf", "archive.zip", "no-extension", "odd.zzqqxx"}) {
        SCOPED_TRACE(name);
        LGuiIcon typeIcon;
        ASSERT_TRUE(typeIcon.LoadForFile((dir / name).c_str()));
        typeIcon.image.GetSize(&w, &h);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        // Never an empty picture: something is drawn in it.
        const QImage& largest = LImageBestRepresentation(*typeIcon.image.image, 1000);
        bool drawn = false;
        for (int y = 0; y < largest.height() && !drawn; ++y)
            for (int x = 0; x < largest.width() && !drawn; ++x) drawn = largest.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(drawn);
    }
}

// The icon theme's folders on disk are looked at for the type's icon name,
// ours first (the system's data folders stay behind it for the MIME types).
TEST(GuiImage, FileIconFromTheIconTheme) {
    ScopedTempDir data;
    MakeFolders(data / "icons/hicolor/16x16/mimetypes");
    QImage themed(16, 16, QImage::Format_ARGB32);
    themed.fill(QColor(1, 2, 3));
    ASSERT_TRUE(themed.save(QString::fromStdString(data / "icons/hicolor/16x16/mimetypes/application-pdf.png")));
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string dirs = data.path() + ":" + (system && *system ? system : "/usr/local/share:/usr/share");
    tessary::test::ScopedEnv env("XDG_DATA_DIRS", dirs.c_str());
    LGuiIcon icon;
    ASSERT_TRUE(icon.LoadForFile("/nowhere/report.pdf"));
    EXPECT_EQ(ColorOf(icon.image), QColor(1, 2, 3));
}

// A theme picture is read when first drawn, at the sizes it is drawn at: the
// theme's own picture of each size, the smallest at least as wide as asked
// for; its variants' the same.
TEST(GuiImage, ThemePicturesAreDrawnAtTheSizesFirstAskedFor) {
    ScopedTempDir data;
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    for (int size : sizes) {
        const std::string folder = data / ("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                           "/mimetypes");
        MakeFolders(folder);
        QImage themed(size, size, QImage::Format_ARGB32);
        themed.fill(QColor(size % 251, 200, 7));
        ASSERT_TRUE(themed.save(QString::fromStdString(folder + "/application-pdf.png")));
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string dirs = data.path() + ":" + (system && *system ? system : "/usr/local/share:/usr/share");
    tessary::test::ScopedEnv env("XDG_DATA_DIRS", dirs.c_str());
    LGuiIcon icon;
    ASSERT_TRUE(icon.LoadForFile("/nowhere/report.pdf"));
    EXPECT_TRUE(icon.image.image->representations.empty());  // nothing read yet
    LGuiCocoaImage greyed;
    LMakeGreyedImage(icon.image, &greyed);
    EXPECT_TRUE(greyed.image->representations.empty());

    // A point is `ratio` pixels on the test's screen.
    const int ratio = int(qGuiApp->devicePixelRatio());
    const QImage small = LImageBestRepresentation(*icon.image.image, 16 * ratio);
    ASSERT_EQ(small.width(), 16 * ratio);
    EXPECT_EQ(small.pixelColor(5, 5), QColor(16 * ratio, 200, 7));
    EXPECT_EQ(icon.image.image->representations.size(), 1u);  // only that one read
    EXPECT_EQ(LImageBestRepresentation(*icon.image.image, 32 * ratio).width(), 32 * ratio);
    EXPECT_EQ(icon.image.image->representations.size(), 2u);
    EXPECT_EQ(LImageBestRepresentation(*icon.image.image, 16 * ratio).width(), 16 * ratio);

    const QImage large = LImageBestRepresentation(*icon.image.image, 256);
    ASSERT_EQ(large.width(), 256);
    EXPECT_EQ(large.pixelColor(100, 100), QColor(256 % 251, 200, 7));
    EXPECT_EQ(LImageBestRepresentation(*icon.image.image, 100).width(), 128);
    const QImage greyedLarge = LImageBestRepresentation(*greyed.image, 256);
    ASSERT_EQ(greyedLarge.width(), 256);
    // The same as the variant of a picture that had the size from the start.
    LGuiCocoaImage whole, wholeGreyed;
    whole.image = LImageHandleCreate({large});
    LMakeGreyedImage(whole, &wholeGreyed);
    EXPECT_EQ(greyedLarge.pixelColor(100, 100), LImageAllRepresentations(*wholeGreyed.image)[0].pixelColor(100, 100));
    // Asked for more than the widest: the widest.
    EXPECT_EQ(LImageBestRepresentation(*icon.image.image, 1000).width(), 256);
}

// A theme picture whose file cannot be read when it is first drawn gives way
// to the picture of the next name the theme has, and when no name's can be
// read, to a drawn document: the icon is never blank.
TEST(GuiImage, AnUnreadableThemePictureGivesWayToTheNextName) {
    for (const bool genericReadable : {true, false}) {
        SCOPED_TRACE(genericReadable ? "the generic pictures can be read" : "no picture can be read");
        ScopedTempDir data;
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const std::string folder = data / ("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                               "/mimetypes");
            MakeFolders(folder);
            ASSERT_TRUE(WriteFile(folder + "/application-pdf.png", "not a picture"));
            QImage generic(size, size, QImage::Format_ARGB32);
            generic.fill(QColor(9, 99, 199));
            for (const char* name : {"x-office-document", "application-x-generic", "text-x-generic"}) {
                const std::string path = folder + "/" + name + ".png";
                if (genericReadable)
                    ASSERT_TRUE(generic.save(QString::fromStdString(path)));
                else
                    ASSERT_TRUE(WriteFile(path, "not a picture either"));
            }
        }
        const char* system = std::getenv("XDG_DATA_DIRS");
        std::string dirs = data.path() + ":" + (system && *system ? system : "/usr/local/share:/usr/share");
        tessary::test::ScopedEnv env("XDG_DATA_DIRS", dirs.c_str());
        LGuiIcon icon;
        ASSERT_TRUE(icon.LoadForFile("/nowhere/report.pdf"));
        const QImage drawn = LImageBestRepresentation(*icon.image.image, 32);
        ASSERT_FALSE(drawn.isNull());
        if (genericReadable) {
            EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(9, 99, 199));
        } else {
            bool painted = false;
            for (int y = 0; y < drawn.height() && !painted; ++y)
                for (int x = 0; x < drawn.width() && !painted; ++x) painted = drawn.pixelColor(x, y).alpha() > 0;
            EXPECT_TRUE(painted);
        }
    }
}

TEST(GuiImage, GreyedAndDarkenedVariants) {
    QImage red(2, 2, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    LGuiCocoaImage source;
    source.image = LImageHandleCreate({red, red.scaled(4, 4)});
    LGuiCocoaImage greyed, darkened;
    LMakeGreyedImage(source, &greyed);
    ASSERT_EQ(greyed.GetRepresentationCount(), 2);
    QColor grey = LImageAllRepresentations(*greyed.image)[1].pixelColor(3, 3);  // every representation
    EXPECT_NEAR(grey.red(), 77, 1);  // 0.3 x 255 at half opacity
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_NEAR(grey.alpha(), 128, 1);

    LMakeDarkenedImage(source, &darkened);
    QColor dark = ColorOf(darkened);
    EXPECT_LT(dark.red(), 200);
    EXPECT_LT(dark.red() - dark.green(), 255 / 2);  // less saturated
    EXPECT_EQ(dark.alpha(), 255);

    // Before 10.15 the greyed variant goes through the colour controls.
    LSetSystemVersionForTesting(10, 14, 0);
    LGuiCocoaImage older;
    LMakeGreyedImage(source, &older);
    LSetSystemVersionForTesting(12, 0, 0);
    EXPECT_EQ(ColorOf(older).alpha(), 255);
    EXPECT_NE(ColorOf(older).red(), ColorOf(older).green());
}

TEST(GuiImage, StateImagesLoadOnce) {
    ResourceFolder resources;
    resources.Add("png", "3", Qt::red);
    resources.Add("png", "4", Qt::blue);
    LGuiStateImage state;
    ASSERT_TRUE(state.LoadResourceOnce(3));
    EXPECT_TRUE(state.LoadResourceOnce(4));  // ignored: an image is held
    EXPECT_EQ(ColorOf(state.image), QColor(Qt::red));
    EXPECT_EQ(state.base.image, state.image.image);
    EXPECT_FALSE(state.greyed.IsEmpty());
    EXPECT_FALSE(state.darkened.IsEmpty());

    LGuiStateImage fresh;
    EXPECT_FALSE(fresh.SetImageOnce(LGuiCocoaImage()));
    EXPECT_TRUE(fresh.SetImageOnce(state.image));
    EXPECT_EQ(fresh.image.image, state.image.image);  // shared, not copied
    EXPECT_EQ(state.image.image->references, 4);      // state's image and base, fresh's image and base
}

TEST(GuiImage, PicturesFromBitmapsAndDrawing) {
    LBitmap main(LPixelFormat::RGB24, 8, 8), second(LPixelFormat::BGRA32, 4, 4);
    ASSERT_TRUE(main.EnsureAllocated() && second.EnsureAllocated());
    main.Fill(nullptr, LBgraColor(0, 255, 0, 255));
    second.Fill(nullptr, LBgraColor(0, 0, 255, 255));
    LGuiCocoaImage image;
    image.SetFromCGImages(&main, &second);
    ASSERT_EQ(image.GetRepresentationCount(), 2);
    int w = 0, h = 0;
    image.GetSize(&w, &h);
    EXPECT_EQ(w, 4);  // the second picture was added first
    EXPECT_EQ(ColorOf(image), QColor(Qt::red));
    image.SetFromCGImages(nullptr, &second);  // no main picture: nothing changes
    EXPECT_EQ(image.GetRepresentationCount(), 2);

    Canvas canvas(20, 20);
    image.Draw(canvas.context.port, 2, 3, 8, 8);  // the representation that fills 8 pixels
    image.DrawInContext(canvas.context.port, {12, 12, 4, 4}, {0, 0, 2, 2}, 1.0f);
    EXPECT_EQ(canvas.At(9, 10), QColor(Qt::green));
    EXPECT_EQ(canvas.At(1, 1), QColor(Qt::white));
    EXPECT_EQ(canvas.At(15, 15), QColor(Qt::red));  // 4 pixels: the smaller representation
}

// A part of an image drawn scaled; the whole image when the part is all of it.
TEST(GuiImage, DrawScaledTakesThePartItIsGiven) {
    QImage picture(4, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    for (int y = 0; y < 2; ++y) picture.setPixelColor(3, y, Qt::blue);  // the last column
    LGuiCocoaImage image;
    image.image = LImageHandleCreate({picture});

    Canvas canvas(40, 20);
    image.DrawScaled(&canvas.context, 0, 0, 8, 4, 0, 0, 4, 2);     // whole: red then blue
    image.DrawScaled(&canvas.context, 20, 0, 16, 16, 3, 0, 1, 2);  // the blue column only
    LGuiCocoaImage().DrawScaled(&canvas.context, 0, 10, 10, 10, 0, 0, 4, 2);  // no picture
    EXPECT_EQ(canvas.At(1, 1), QColor(Qt::red));
    EXPECT_EQ(canvas.At(7, 1), QColor(Qt::blue));
    EXPECT_EQ(canvas.At(21, 1), QColor(Qt::blue));
    EXPECT_EQ(canvas.At(34, 14), QColor(Qt::blue));
    EXPECT_EQ(canvas.At(5, 15), QColor(Qt::white));
}

TEST(GuiImage, NamedIconStateAndAlphaForms) {
    ResourceFolder resources;
    resources.Add("png", "21", Qt::red, 8);
    LGuiIcon icon;
    ASSERT_TRUE(icon.LoadResourceId(21));
    EXPECT_EQ(icon.size, 8);
    EXPECT_FALSE(icon.LoadResourceId(22));
    EXPECT_TRUE(icon.image.IsEmpty()) << "a failed load leaves the icon empty";

    LGuiStateImage state;
    EXPECT_FALSE(state.Build()) << "nothing to build from";
    ASSERT_TRUE(icon.LoadResourceId(21));
    state.image = icon.image;
    ASSERT_TRUE(state.Build());
    EXPECT_EQ(state.base.image, state.image.image);
    EXPECT_FALSE(state.greyed.IsEmpty());
    EXPECT_FALSE(state.darkened.IsEmpty());
    LReleaseAndNil(&state.darkened);
    EXPECT_TRUE(state.darkened.IsEmpty());
    LReleaseAndNil(static_cast<LGuiCocoaImage*>(nullptr));

    // Half opacity over white gives a light red.
    Canvas canvas(20, 20);
    icon.image.DrawAlpha(&canvas.context, 0, 0, 10, 10, 0.5f);
    LGuiCocoaImage().DrawAlpha(&canvas.context, 10, 10, 10, 10, 1.0f);  // no picture: nothing
    const QColor blended = canvas.At(5, 5);
    EXPECT_EQ(blended.red(), 255);
    EXPECT_NEAR(blended.green(), 128, 2);
    EXPECT_EQ(canvas.At(15, 15), QColor(Qt::white));
}
