// The main window's rules that need no window: the size columns each archive
// type hides, the order of file-list rows, the rename checks of the folder
// tree, the empty-archive check at closing and the status-line figures.
#include "app/window/MainDialogRules.h"
#include "app/window/QXWatermarkPaintControl.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestData.h"

namespace tessary::test {
namespace {

// The hidden columns follow from the path's ending alone: none of these files exists, and the
// ending is matched without regard to case. An ending outside the known set hides nothing, and
// neither does a name with no extension.
TEST(MainDialogRules, SizeColumnsHiddenByExtension) {
    struct Case {
        const char* path;
        LHiddenSizeColumns hidden;
    };
    // The short paths guard the ".tar.gz" test: "a.gz" has four characters and that suffix seven,
    // so a look back over seven must not run past the start of the text.
    const Case cases[] = {
        {"/d/a.zip", {false, false, false}},      {"/d/a.ZIP", {false, false, false}},
        {"/d/a.rar", {true, true, true}},         {"/d/a.CAB", {true, true, true}},
        {"/d/a.zip.001", {true, false, true}},    {"/d/a.7z", {true, false, true}},
        {"/d/a.Tar", {true, false, true}},        {"/d/a.qcow2", {true, false, true}},
        {"/d/a.iso", {true, false, true}},        {"/d/a.img", {true, false, true}},
        {"/d/a.tgz", {true, false, true}},        {"/d/a.tar.gz", {true, false, true}},
        // A gzip stream unless the name ends in ".tar.gz", however short the path.
        {"/dd/a.gz", {false, true, true}},        {"/d/a.gz", {false, true, true}},       {"a.gz", {false, true, true}},
        {"/a.gz", {false, true, true}},           {"/d/A.Tar.Gz", {true, false, true}},   {"abcde.gz", {false, true, true}},
        {"/d/a.bkz", {false, false, false}},      {"/d/a.arj", {false, false, false}},
        {"/d/a.01", {false, false, false}},       {"/d/noextension", {false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(LFileListHiddenColumns(c.path), c.hidden) << c.path;
}

// Each pair is ordered twice, by comparing the texts directly and by comparing their sort keys,
// and both must agree. A change to one ordering therefore needs the same change in the other.
TEST(MainDialogRules, FileListTextOrder) {
    struct Case {
        int column;
        bool ascending;
        const char* a;
        const char* b;
        // Exactly -1, 0 or 1, since the result is tested for equality and not just for its sign.
        int order;
    };
    // In the size columns "999 KB" has 6 characters and "1,000 KB" has 8, so length decides.
    // "9,999 KB" and "1,000 KB" are equally long, so 9999 against 1000 decides.
    const Case cases[] = {
        {0, true, "apple.txt", "Banana.txt", -1},
        {0, false, "apple.txt", "Banana.txt", 1},
        {0, true, "README", "readme", 0},
        // A shorter size text first whatever its digits, then by number.
        {2, true, "999 KB", "1,000 KB", -1},
        {2, false, "999 KB", "1,000 KB", 1},
        {2, true, "9,999 KB", "1,000 KB", 1},
        {1, true, "12 KB", "12 KB", 0},
        {1, false, "12 KB", "12 KB", 0},
        {3, true, "95", "40", 1},
        {3, true, "5", "40", -1},
        // Other columns: natural order.
        {5, true, "2024-01-02 10:00", "2024-01-10 09:00", -1},
        {6, true, "file9", "file10", -1},
        {6, false, "file9", "file10", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LCompareFileListTexts(c.column, c.ascending, c.a, c.b), c.order)
            << c.column << " " << c.a << " vs " << c.b;
        // The sort keys of the columns that have them order the rows alike.
        LListViewSortKey keyA, keyB;
        // Whether a key exists depends on the column, not the text, so both texts of a pair must
        // give the same answer. Columns 0 to 3 have keys; the naturally ordered ones, here 5 and
        // 6, have none.
        const bool keyed = LFileListSortKey(c.column, c.a, keyA);
        EXPECT_EQ(LFileListSortKey(c.column, c.b, keyB), keyed);
        EXPECT_EQ(keyed, c.column <= 3);
        if (!keyed) continue;
        // Keys compare field by field: the first number, then the second, and the bytes only when
        // both numbers are equal.
        int order = keyA.numbers[0] != keyB.numbers[0]   ? (keyA.numbers[0] < keyB.numbers[0] ? -1 : 1)
                    : keyA.numbers[1] != keyB.numbers[1] ? (keyA.numbers[1] < keyB.numbers[1] ? -1 : 1)
                                                         : keyA.bytes.compare(keyB.bytes);
        // A string's compare promises only a sign, so the result is brought down to -1, 0 or 1
        // before the equality test.
        order = order < 0 ? -1 : order > 0 ? 1 : 0;
        // A key knows no direction, so a descending sort negates the result: "999 KB" before
        // "1,000 KB" gives -1 by key and 1 descending.
        EXPECT_EQ(c.ascending ? order : -order, c.order) << "key: " << c.column << " " << c.a << " vs " << c.b;
    }
    // A writable array, because KeepDigits edits the text in place.
    char digits[] = "1,234 KB";
    KeepDigits(digits);
    EXPECT_STREQ(digits, "1234");
}

TEST(MainDialogRules, RenameChecks) {
    for (const char* bad : {"", "a/b", "a\\b", "a:b", "a*", "a?", "<a", "a>", "a|b"}) {
        EXPECT_FALSE(LIsValidFolderName(bad)) << bad;
    }
    for (const char* good : {"docs", "New Folder", ".hidden", "a.b c"}) EXPECT_TRUE(LIsValidFolderName(good)) << good;

    struct Case {
        const char* typed;
        bool accepted;
        const char* fileName;
    };
    // A known archive extension stays as typed, case included. Any other gets ".zip" added, even
    // ".rar", so "x.rar" becomes "x.rar.zip". An extension with no name before it is refused.
    const Case cases[] = {
        {"backup", true, "backup.zip"},  {"backup.7z", true, "backup.7z"},   {"backup.TGZ", true, "backup.TGZ"},
        {"b.wim", true, "b.wim"},        {"notes.txt", true, "notes.txt.zip"}, {".zip", false, ""},
        {"x.zip", true, "x.zip"},        {"x.rar", true, "x.rar.zip"},
    };
    for (const Case& c : cases) {
        LShortString name;
        EXPECT_EQ(LArchiveRootRenameName(c.typed, name), c.accepted) << c.typed;
        // For a refused name the output is left unchecked, so callers must not rely on it.
        if (c.accepted) {
            EXPECT_STREQ(name.c_str(), c.fileName) << c.typed;
        }
    }
}

TEST(MainDialogRules, EmptyArchiveClosingCheck) {
    ScopedTempDir dir;
    struct Case {
        const char* name;
        std::size_t size;
        bool offered;
    };
    // Only a size of exactly 24 with a lower-case ".zip" is offered; unlike the column rules, this
    // check heeds case.
    const Case cases[] = {
        {"new.zip", 24, true}, {"short.zip", 22, false}, {"long.zip", 25, false},
        {"new.7z", 24, false}, {"upper.ZIP", 24, false},
    };
    for (const Case& c : cases) {
        // The files hold nothing but zero bytes, so the answer comes from name and size, not from
        // a zip signature.
        ASSERT_TRUE(WriteFile(dir / c.name, std::string(c.size, '\0')));
        EXPECT_EQ(LIsEmptyNewZipArchive((dir / c.name).c_str()), c.offered) << c.name;
    }
    // A missing file, or a folder named like an archive, answers false.
    EXPECT_FALSE(LIsEmptyNewZipArchive((dir / "missing.zip").c_str()));
    MakeFolders(dir / "folder.zip");
    EXPECT_FALSE(LIsEmptyNewZipArchive((dir / "folder.zip").c_str()));
}

TEST(MainDialogRules, StatusFigures) {
    struct Case {
        std::uint64_t archiveSize, totalSize;
        const char* path;
        double value;
        const char* unit;
        const char* ratio;
    };
    // The ratio is archive size over total size: 500 of 1000 gives 50.00%. A total of zero gives
    // 0.00% instead of a division by zero, and the tar and disc image types show NA whatever the
    // sizes.
    const Case cases[] = {
        {500, 1000, "/a.zip", 500, "Bytes", "50.00%"},
        {2048, 1000, "/a.zip", 2, "KB", "100.00%"},  // 204.8 shows as 100
        {1500, 1000, "/a.zip", 1500.0 / 1024, "KB", "150.00%"},
        {3ULL << 20, 0, "/a.zip", 3, "MB", "0.00%"},
        {5ULL << 30, 10ULL << 30, "/a.7z", 5, "GB", "50.00%"},
        {4096, 1000, "/a.iso", 4, "KB", "NA"},
        {4096, 1000, "/a.img", 4, "KB", "NA"},
        {4096, 1000, "/a.tar", 4, "KB", "NA"},
    };
    for (const Case& c : cases) {
        const LStatusFigures figures = LComputeStatusFigures(c.archiveSize, c.totalSize, c.path);
        // The value is not rounded to the digits shown: 1500 bytes must come back as 1500 / 1024,
        // about 1.4648.
        EXPECT_DOUBLE_EQ(figures.sizeValue, c.value) << c.archiveSize;
        EXPECT_STREQ(figures.unit.c_str(), c.unit) << c.archiveSize;
        EXPECT_STREQ(figures.ratio.c_str(), c.ratio) << c.archiveSize;
    }
}

TEST(MainDialogRules, CellTexts) {
    LShortString text;
    // Kilobytes round down: 1023 bytes give 0, and the one byte beyond 5,120 KB below adds
    // nothing.
    LFormatKilobytes(1023, text);
    EXPECT_STREQ(text.c_str(), "0 KB");
    LFormatKilobytes(5ULL * 1024 * 1024 + 1, text);
    EXPECT_STREQ(text.c_str(), "5,120 KB");
    LFormatFileListDate(0, text);
    EXPECT_STREQ(text.c_str(), "");
    LFormatFileListDate(12 * 3600, text);  // within 1970-01-01 wherever the zone is near UTC
    EXPECT_STREQ(text.c_str(), "");
    // This time is in mid-November 2023 in every zone, so the year is checked and the
    // zone-dependent rest is not.
    LFormatFileListDate(1700000000, text);
    EXPECT_EQ(std::string(text.c_str()).substr(0, 4), "2023");
}

}  // namespace
}  // namespace tessary::test

TEST(MainDialogRules, WatermarkSizeAndRoom) {
    // The picture: at least 8.33 x 2.75 units, else a share of the screens.
    std::int32_t width = 0, height = 0;
    // 1600 / 13 = 123 and 1000 / 10 = 100 exceed the minimum of 58 x 44, so the screen's share
    // wins.
    QXWatermarkPaintControl::PictureSize(7.0f, 16.0f, 1600, 1000, &width, &height);
    EXPECT_EQ(width, 1600 / 13);
    EXPECT_EQ(height, 1000 / 10);
    // Here the shares are only 23 and 20, so the minimum holds: 8.33 x 7 = 58.31 and 2.75 x 16 =
    // 44, cut to whole pixels.
    QXWatermarkPaintControl::PictureSize(7.0f, 16.0f, 300, 200, &width, &height);
    EXPECT_EQ(width, 58);
    EXPECT_EQ(height, 44);
    // Room in a pane of 260 x 300 with lines of round(1.23 x 16) = 20 pixels
    // for a picture of 120 x 100: items + 1 lines and the picture fit the
    // height, and the width less round(1.25 x 7) = 9 exceeds the picture's.
    const struct {
        std::int32_t paneWidth, paneHeight;
        int items;
        bool fits;
    } cases[] = {
        {260, 300, 1, true},  {260, 300, 9, true},   {260, 300, 10, false},
        {129, 300, 1, false}, {130, 300, 1, true},   {260, 120, 0, false}, {260, 121, 0, true},
    };
    // Nine items need 10 x 20 + 100 = 300 and fit a height of 300 exactly; ten need 320. Yet with
    // no items the same exact fit, 20 + 100 in 120, is refused and 121 passes. For the width, 129
    // - 9 = 120 only equals the picture's, while 130 leaves 121.
    for (const auto& c : cases) {
        EXPECT_EQ(LWatermarkFits(c.paneWidth, c.paneHeight, c.items, 120, 100, 7.0f, 16.0f), c.fits)
            << c.paneWidth << "x" << c.paneHeight << " with " << c.items;
    }
}
