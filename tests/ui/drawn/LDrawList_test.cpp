/*
 * Checks the drawn list and the drop list built on the same chain of items: which row a click
 * selects, what is sent on, when a repaint is requested and how the rows are painted. A list
 * reports a chosen text row to the host as a command, while a drop list writes the text into the
 * field set as its target. Both are given the address of a pointer to the first item, and the
 * tests paint once before they click.
 */
#include "ui/drawn/LDrawList.h"

#include <gtest/gtest.h>

#include "tests/graphics/PaintTestSupport.h"
#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawTextField.h"

using tessary::test::Box;
using tessary::test::Canvas;
using tessary::test::PanelFixture;

namespace {

// Items "Alpha", a separator, "Beta".
struct Items {
    // The items link to each other by address, so an Items must stay where it was built: a copy
    // would still point into the original. The middle item is left as constructed and serves as
    // the separator.
    Items() {
        alpha.text = "Alpha";
        beta.text = "Beta";
        alpha.next = &separator;
        separator.next = &beta;
    }
    LDrawListItem alpha, separator, beta;
    LDrawListItem* first = &alpha;
};

struct ListFixture : PanelFixture {
    explicit ListFixture(bool dark = false) : PanelFixture(300, 220, dark) {
        list = panel->Adopt(new LDrawList(panel, 40, Box(10, 10, 210, 200)), Box(10, 10, 210, 200));
        list->SendPointer(kLDrawSetItems, &items.first, sizeof(LDrawListItem**));
        Paint();
    }
    QImage Paint() {
        Canvas canvas(300, 220);
        panel->OnHostPaint(canvas.context);
        canvas.Finish();
        return canvas.image;
    }
    Items items;
    LDrawList* list = nullptr;
};

// Rows are ScaleY(1.4) + ScaleY(0.4) = 31 pixels; the separator 7.
constexpr int kFirstRowY = 10 + 15;
// The first row covers 10 to 41 and the separator 41 to 48, so 44 is its middle. The second text
// row covers 48 to 79, and 63 lies near its middle.
constexpr int kSeparatorY = 10 + 31 + 3;
constexpr int kSecondRowY = 10 + 31 + 7 + 15;

}  // namespace

TEST(DrawList, ChoosingATextRowNotifiesAndASeparatorOnlySelects) {
    ListFixture f;
    f.Click(100, kSeparatorY);
    // Starting at -1 makes sure that the index checked below was written by the list. Separators
    // count in the index, so "Beta" is 2, not 1.
    std::int32_t selected = -1;
    f.list->SendPointer(kLDrawGetSelectedIndex, &selected, sizeof selected);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(f.host.commands.empty());

    f.Click(100, kSecondRowY);
    f.list->SendPointer(kLDrawGetSelectedIndex, &selected, sizeof selected);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(f.host.commands, (std::vector<std::pair<int, int>>{{40, 0}}));
    char text[kLShortStringSize];
    f.list->SendPointer(kLDrawGetText, text, sizeof text);
    EXPECT_STREQ(text, "Beta");

    // A release whose press happened elsewhere does nothing.
    f.host.commands.clear();
    f.panel->OnHostLButtonUp(100, kFirstRowY);
    EXPECT_TRUE(f.host.commands.empty());
}

TEST(DrawList, RepaintsOnlyWhenTheHotRowChanges) {
    ListFixture f;
    f.Move(100, kFirstRowY);
    f.host.invalidated.clear();
    // y = 30 is still inside the first row, which ends at 41, so the hot row stays the same.
    f.Move(120, kFirstRowY + 5);
    EXPECT_TRUE(f.host.invalidated.empty());
    f.Move(120, kSecondRowY);
    EXPECT_FALSE(f.host.invalidated.empty());
}

TEST(DrawList, PaintsTheDarkGreys) {
    ListFixture f(true);
    const QImage image = f.Paint();
    EXPECT_EQ(QColor(image.pixel(12, 150)), QColor(0x30, 0x30, 0x30));  // background
    // No pointer move has been sent, so the first row is hot from the start.
    EXPECT_EQ(QColor(image.pixel(28, 12)), QColor(0x64, 0x64, 0x64));   // the hot first row
    EXPECT_EQ(QColor(image.pixel(100, kSeparatorY)), QColor(0x4B, 0x4B, 0x4B));
}

TEST(DrawDropList, SendsTheChosenTextToItsTargetOnly) {
    PanelFixture f;
    Items items;
    LDrawTextField* field = f.panel->AddLineEdit(5, Box(10, 10, 200, 34));
    LDrawDropList* drop = f.panel->AddDropList(-1, Box(10, 40, 200, 200));
    drop->Send(kLDrawSetVisible, 1);
    drop->SendPointer(kLDrawSetItems, &items.first, sizeof(LDrawListItem**));
    Canvas canvas(400, 300);
    f.panel->OnHostPaint(canvas.context);

    f.Click(100, 40 + 15);  // no target: nothing happens
    EXPECT_TRUE(field->value.empty());
    drop->Send(kLDrawSetDropTarget, field->handle);
    f.Click(100, 40 + 15);
    EXPECT_EQ(field->ValueUtf8(), "Alpha");

    // A target that went away is the null element.
    LDrawTextField* gone = f.panel->AddLineEdit(6, Box(0, 250, 10, 260));
    // The handle is set while the field is still registered and goes stale afterwards. The click
    // then lands on "Beta" and must reach neither this field nor the earlier target, which keeps
    // "Alpha".
    drop->Send(kLDrawSetDropTarget, gone->handle);
    gone->Unregister();
    f.Click(100, 40 + 31 + 7 + 15);
    EXPECT_EQ(gone->ValueUtf8(), "");
    EXPECT_EQ(field->ValueUtf8(), "Alpha");
}

TEST(DrawDropList, AnOpenListIsFramedAndLiesOverTheFieldsAddedAfterIt) {
    PanelFixture f;
    Items items;
    LDrawDropList* drop = f.panel->AddDropList(-1, Box(10, 40, 200, 140));
    f.panel->dropListHandle = drop->handle;
    // A field made after the list, under where the list opens.
    LDrawTextField* later = f.panel->AddLineEdit(7, Box(10, 45, 200, 70));
    // Red appears nowhere in the list's own colours, so a red pixel would mean that the field was
    // painted over it.
    later->colour = LRGBColor{0xFF00, 0, 0};
    drop->Send(kLDrawSetVisible, 1);
    drop->SendPointer(kLDrawSetItems, &items.first, sizeof(LDrawListItem**));

    Canvas canvas(400, 300);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    // The box runs from 10 to 200 and from 40 to 140 with exclusive ends, so the frame's last
    // column is 199 and its last row 139.
    EXPECT_EQ(QColor(canvas.image.pixel(10, 100)), QColor(0x9B, 0x9B, 0x9B)) << "the left edge of the frame";
    EXPECT_EQ(QColor(canvas.image.pixel(199, 100)), QColor(0x9B, 0x9B, 0x9B)) << "the right edge";
    EXPECT_EQ(QColor(canvas.image.pixel(100, 139)), QColor(0x9B, 0x9B, 0x9B)) << "the bottom edge";
    EXPECT_NE(QColor(canvas.image.pixel(150, 66)), QColor(0xFF, 0, 0)) << "the later field is covered";

    // A click on the list where the field lies below it goes to the list.
    drop->Send(kLDrawSetDropTarget, later->handle);
    // y = 55 lies both in the list's first row and in the field, which covers 45 to 70. The field
    // receives "Alpha" only if the list took the click.
    f.Click(100, 40 + 15);
    EXPECT_EQ(later->ValueUtf8(), "Alpha");
}
