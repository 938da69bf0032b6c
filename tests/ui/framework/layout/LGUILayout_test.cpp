// The layout tables on a host of the test's own: what they measure, where
// they place each control and which controls they show.
#include "ui/framework/LGUILayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The tests compare whole rectangles, so a failure shows the position and the size together. The
// defaulted comparison goes field by field and makes EXPECT_EQ usable on a Rect.
struct Rect {
    std::int32_t x, y, width, height;
    bool operator==(const Rect&) const = default;
};

// Lets a failed EXPECT_EQ print the four numbers. It has to stand in the same namespace as Rect,
// because GoogleTest finds it through the argument's type.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// Stands in for a window: it keeps the last value set per control id and draws nothing. With 8
// pixels to a horizontal unit, a width of 50 * 8 below means 50 character units.
struct FakeHost {
    double unitX = 8.0;
    double unitY = 17.0;
    std::map<std::int32_t, Rect> placed;
    std::map<std::int32_t, bool> visible;
    std::map<std::int32_t, bool> enabled;
};

}  // namespace

// The specialization sits outside the unnamed namespace because it belongs to the namespace of the
// primary template, and it comes before the first use of the table types with FakeHost.
template <>
struct LGUILayoutHost<FakeHost> {
    static double HorizontalUnit(const FakeHost* host) { return host->unitX; }
    static double VerticalUnit(const FakeHost* host) { return host->unitY; }
    static void PlaceControl(FakeHost* host, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height) {
        // A later placement overwrites the earlier one, so a check after a second Layout sees that
        // pass's rectangle.
        host->placed[id] = Rect{x, y, width, height};
    }
    static void SetControlVisible(FakeHost* host, std::int32_t id, bool shown) { host->visible[id] = shown; }
    static bool IsControlVisible(FakeHost* host, std::int32_t id) {
        // An id that was never shown or hidden counts as visible, as a freshly created control
        // would.
        auto it = host->visible.find(id);
        return it == host->visible.end() || it->second;
    }
    static void EnableControl(FakeHost* host, std::int32_t id, bool enabled) { host->enabled[id] = enabled; }
};

namespace {

using Table = LGUILayoutTableTemplate<FakeHost>;
using Root = LGUILayoutRootTableTemplate<FakeHost>;
using Control = LGUILayoutControlOf<FakeHost>;

// The ids under which the button bar places its controls; the bar tests look up the rectangles by
// them.
constexpr std::int32_t kOk = 0x6F6B2020;
constexpr std::int32_t kCancel = 0x6E6F7421;
constexpr std::int32_t kHelp = 0x61686C70;

// A control item with a size, stretch and alignment.
Control* Add(Table& table, std::int32_t id, std::int32_t width, std::int32_t height, std::int32_t stretchX = 0,
             std::int32_t alignX = 0) {
    // The vertical stretch is fixed at 0 and both alignments are set outright, so that the
    // expected rectangles don't rest on what AddControl sets by itself.
    auto* item = table.AddControl(id, width, height, stretchX, 0);
    item->alignX = alignX;
    item->alignY = 0;
    return item;
}

TEST(LayoutLevels, TheLevelFollowsTheWidthInCharacterUnits) {
    FakeHost host;
    Root root(&host);
    root.levelMode = 1;
    struct Case {
        std::int32_t units;
        double level;
    };
    // Each pair of widths straddles a limit, and the limit itself belongs to the lower level: 30
    // units (240 pixels) give 0.3, while 31 units (248 pixels) give 0.6.
    for (const Case& c : {Case{30, 0.3}, Case{31, 0.6}, Case{60, 0.6}, Case{61, 1.0}, Case{100, 1.0},
                          Case{101, 1.25}, Case{125, 1.25}, Case{126, 1.5}, Case{400, 1.5}}) {
        EXPECT_DOUBLE_EQ(root.GetStartLevel(&host, c.units * 8), c.level) << c.units << " units";
    }
    host.unitX = 0.4;  // rounds to 0
    // With a unit of zero there is nothing to divide the width by; the lowest level is expected,
    // however wide the window is.
    EXPECT_DOUBLE_EQ(root.GetStartLevel(&host, 1000), 0.3);
    // Without the level mode the width plays no part: the answer is 2.0, above the 1.5 that the
    // widest window gets in mode 1.
    root.levelMode = 0;
    EXPECT_DOUBLE_EQ(root.GetStartLevel(&host, 1000), 2.0);
}

TEST(LayoutGrid, ExtraSpaceFollowsTheCumulativeStretchAndTheLastEdgeTakesTheRest) {
    FakeHost host;
    Table table(&host);
    table.NewRow();
    Add(table, 1, 10, 5, 1);
    Add(table, 2, 10, 5, 2);
    // The minimum is 10 + 10 = 20, which leaves 10 pixels to share. The first edge gets 1/3 of
    // them, 3 after rounding down, and lands on 13. The last edge takes the full 30, so the
    // rounding loss ends up in the second column (17 wide).
    table.Layout(&host, 0, 0, 30, 5);
    EXPECT_EQ(table.minWidth, 20);
    EXPECT_EQ(table.columnFinalEdges, (std::vector<std::int32_t>{0, 13, 30}));
    EXPECT_EQ(host.placed[1], (Rect{0, 0, 13, 5}));
    EXPECT_EQ(host.placed[2], (Rect{13, 0, 17, 5}));
    EXPECT_EQ(table.GetPlacedWidth(), 17);

    // Narrower than the minimum: the minimum edges, overflowing.
    table.Layout(&host, 0, 0, 15, 5);
    EXPECT_EQ(host.placed[2], (Rect{10, 0, 10, 5}));
}

TEST(LayoutGrid, ASpanningItemWidensOnlyItsLastColumn) {
    FakeHost host;
    Table table(&host);
    table.NewRow();
    Add(table, 1, 10, 5);
    Add(table, 2, 10, 5);
    table.NewRow();
    // The spanning item needs 50 but the two columns offer 20. The edge at 10 stays and the last
    // one moves from 20 to 50, so control 2 sits in a cell 40 wide and, having no stretch, still
    // keeps its 10.
    Add(table, 3, 50, 5)->columnSpan = 2;
    table.Layout(&host, 0, 0, 50, 10);
    EXPECT_EQ(table.columnMinEdges, (std::vector<std::int32_t>{0, 10, 50}));
    EXPECT_EQ(host.placed[1], (Rect{0, 0, 10, 5}));
    EXPECT_EQ(host.placed[2], (Rect{10, 0, 10, 5}));
    EXPECT_EQ(host.placed[3], (Rect{0, 5, 50, 5}));
}

TEST(LayoutGrid, ItemsKeepTheirSizeInWiderCellsAndAlign) {
    struct Case {
        std::int32_t stretchX, maxWidth, alignX;
        Rect expected;
    };
    // The cell is 21 wide (the widest item of the column).
    for (const Case& c : {Case{0, kLLayoutUnlimited, 0, {0, 0, 10, 5}},
                          Case{0, kLLayoutUnlimited, 1, {5, 0, 10, 5}},  // odd surplus: the extra pixel right
                          Case{0, kLLayoutUnlimited, 2, {11, 0, 10, 5}},
                          Case{100, 15, 2, {6, 0, 15, 5}},                 // grows up to its maximum
                          Case{100, kLLayoutUnlimited, 1, {0, 0, 21, 5}}}) {  // or fills the cell
        FakeHost host;
        Table table(&host);
        table.NewRow();
        Control* item = Add(table, 1, 10, 5, c.stretchX, c.alignX);
        item->maxWidth = c.maxWidth;
        table.NewRow();
        // This second row is there just to make the column 21 wide.
        Add(table, 2, 21, 5);
        table.Layout(&host, 0, 0, 21, 10);
        EXPECT_EQ(host.placed[1], c.expected) << "stretch " << c.stretchX << " align " << c.alignX;
    }
}

TEST(LayoutGrid, EmptyRowsCountAndNullItemsAreSpacers) {
    FakeHost host;
    Table table(&host);
    table.NewRow();
    Add(table, 1, 10, 5);
    table.NewRow();  // stays empty
    table.NewRow();
    // A null item still takes up a column, so the control added after it lands in column 1. The
    // rows are 5, 0 and 7 high, which puts the third row at y = 5.
    LGUILayoutItemOf<FakeHost>* spacer = table.AddItem(nullptr);
    Add(table, 2, 10, 7);
    table.Layout(&host, 0, 0, 20, 12);
    EXPECT_EQ(table.rowCount, 3);
    EXPECT_EQ(spacer->GetId(), -1);
    EXPECT_EQ(host.placed[2], (Rect{10, 5, 10, 7}));  // column 1 of the third row, below an empty row
    EXPECT_EQ(table.columnCount, 2);
}

TEST(LayoutGrid, FindItemAnswersTheFirstMatchWithNestedItemsBeforeLaterOnes) {
    FakeHost host;
    Table table(&host);
    table.NewRow();
    auto* nested = new Table(&host);
    nested->NewRow();
    Control* inner = nested->AddControl(7, 1, 1, 0, 0);
    table.AddItem(nested);
    table.NewRow();
    table.AddControl(7, 1, 1, 0, 0);
    // The search goes down into the nested table of row one before it reaches row two, so the
    // inner control 7 wins over the outer one. CollectIds keeps duplicates, hence 7 twice.
    EXPECT_EQ(table.FindItem(7), inner);
    EXPECT_EQ(table.FindItem(8), nullptr);
    std::vector<std::int32_t> ids;
    table.CollectIds(ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{7, 7}));

    // The caller owns the clone. Finding a different object under the same id shows that the
    // nested items were copied too, not shared.
    std::unique_ptr<LGUILayoutItemOf<FakeHost>> copy(table.Clone());
    EXPECT_NE(copy->FindItem(7), nullptr);
    EXPECT_NE(copy->FindItem(7), inner);
}

TEST(LayoutCollapse, AtOrBelowItsThresholdATableStacksItsItems) {
    FakeHost host;
    Table table(&host);
    table.EnableCollapse(0.6);
    table.NewRow();
    Add(table, 1, 40, 10);
    Add(table, 2, 60, 20, 0, 2);

    table.Layout(&host, 0, 0, 50 * 8, 40);  // level 0.6
    EXPECT_TRUE(table.collapsed);
    // Stacked, the width is the larger of 40 and 60 and the height is the sum 10 + 20. In the grid
    // below, the widths add up to 100 instead.
    EXPECT_EQ(table.minWidth, 60);
    EXPECT_EQ(table.minHeight, 30);
    EXPECT_EQ(host.placed[1], (Rect{0, 0, 40, 10}));
    EXPECT_EQ(host.placed[2], (Rect{50 * 8 - 60, 10, 60, 20}));  // right-aligned in the full width

    table.Layout(&host, 0, 0, 80 * 8, 40);  // level 1.0: the grid again
    EXPECT_FALSE(table.collapsed);
    EXPECT_EQ(table.minWidth, 100);
    EXPECT_EQ(host.placed[2].y, 0);
}

TEST(LayoutColumns, AColumnBelowItsThresholdIsHiddenAndComesBack) {
    FakeHost host;
    Table table(&host);
    table.SetColumnThreshold(1, 1.0);
    table.NewRow();
    Add(table, 1, 40, 10);
    Add(table, 2, 40, 10);

    table.Layout(&host, 0, 0, 80 * 8, 10);  // level 1.0
    EXPECT_TRUE(host.visible[2]);
    // The next level at which something would change lies just under the column's threshold of
    // 1.0, where the column disappears.
    EXPECT_DOUBLE_EQ(table.nextLevel, 1.0 - 0.0001);

    table.Layout(&host, 0, 0, 50 * 8, 10);  // level 0.6
    EXPECT_FALSE(host.visible[2]);
    // The hidden column no longer counts: the minimum falls from 80 to 40, and its control is
    // placed with no width.
    EXPECT_EQ(table.minWidth, 40);
    EXPECT_EQ(host.placed[2].width, 0);

    table.Layout(&host, 0, 0, 80 * 8, 10);
    EXPECT_TRUE(host.visible[2]);

    // Showing the table keeps the hidden column's controls hidden.
    table.Layout(&host, 0, 0, 50 * 8, 10);
    table.SetVisible(&host, true);
    EXPECT_TRUE(host.visible[1]);
    EXPECT_FALSE(host.visible[2]);
}

// A root with only the dialog button bar, at a width in character units.
struct ButtonBar {
    // Must be declared before root, which takes its address when it is initialized; members are
    // built in the order of declaration.
    FakeHost host;
    Root root{&host};
    explicit ButtonBar(std::int32_t units) {
        // Has to be set before Layout, or the start level would be 2.0 whatever the width.
        root.levelMode = 1;
        root.AddDialogButtonRow(true, true, true, 0, -1, -1, -1);
        root.Layout(&host, 0, 0, units * 8, 100);
    }
};

TEST(LayoutButtonBar, AWideWindowGetsTheWideBarAndANarrowOneTheNarrowBar) {
    ButtonBar wide(80);
    // Help at the left margin (2 units), OK at the right one, Cancel a gap of
    // 1.25 units left of it; buttons 12 units by 1.23 vertical units.
    EXPECT_EQ(wide.host.placed[kHelp], (Rect{16, 16, 21, 21}));
    // The bar is built from the right: 640 - 16 - 96 = 528 for OK, then 528 - 10 - 96 = 422 for
    // Cancel. The height is 1.23 * 17 = 20.91, rounded to 21.
    EXPECT_EQ(wide.host.placed[kOk], (Rect{640 - 16 - 96, 16, 96, 21}));
    EXPECT_EQ(wide.host.placed[kCancel], (Rect{640 - 16 - 96 - 10 - 96, 16, 96, 21}));
    EXPECT_EQ(wide.root.minWidth, 480);  // the wide bar asks for 60 units

    // 40 units start at level 0.6 with the wide bar, which does not fit; the
    // pass measures again at 0.3 and lays the narrow bar out.
    ButtonBar narrow(40);
    // The sum is 265 pixels, which fits into the 320 available; the wide bar's 480 would not.
    EXPECT_EQ(narrow.root.minWidth, 16 + 21 + 10 + 96 + 10 + 96 + 16);
    EXPECT_EQ(narrow.host.placed[kHelp], (Rect{16, 16, 21, 21}));
    EXPECT_EQ(narrow.host.placed[kOk], (Rect{320 - 16 - 96, 16, 96, 21}));
    EXPECT_EQ(narrow.host.placed[kCancel], (Rect{320 - 16 - 96 - 10 - 96, 16, 96, 21}));
}

TEST(LayoutButtonBar, TheBarSpansEveryColumnOfTheRowsAboveAndLeavesOutWhatIsNotShown) {
    FakeHost host;
    Root root(&host);
    root.levelMode = 1;
    root.NewRow();
    root.AddControl(1, 10, 10, 0, 0);
    root.AddControl(2, 10, 10, 0, 0);
    root.AddControl(3, 10, 10, 0, 0);
    root.AddDialogButtonRow(true, false, false, 0, 50, -1, -1);
    // The span is already set when the bar is added, before any Layout, from the three columns
    // that exist by then.
    EXPECT_EQ(root.rows.back()->first->columnSpan, 3);
    root.Layout(&host, 0, 0, 640, 100);
    // Uses count because operator[] would insert an empty Rect for a control that was never
    // placed.
    EXPECT_EQ(host.placed.count(kCancel), 0u);
    EXPECT_EQ(host.placed.count(kHelp), 0u);
    EXPECT_EQ(host.placed[kOk].width, 50);
    // The root's columns are fixed, so the bar keeps its minimum width.
    EXPECT_EQ(host.placed[kOk].x + 50, 480 - 16);
}

// A spacer that counts how often it is measured.
class CountingSpacer : public LGUILayoutSpacerOf<FakeHost> {
public:
    // A width of 1000 can't fit into the 300 pixels of the test. Measure leaves it alone and just
    // counts.
    explicit CountingSpacer(int* count) : count_(count) { minWidth = 1000; }
    void Measure() override { ++*count_; }

private:
    int* count_;
};

TEST(LayoutLevels, ARootWithoutLevelChangesIsMeasuredOnceEvenWhenItDoesNotFit) {
    FakeHost host;
    Root root(&host);
    root.levelMode = 1;
    int measured = 0;
    root.NewRow();
    root.AddItem(new CountingSpacer(&measured));
    root.Layout(&host, 0, 0, 300, 20);
    // Not fitting alone is no reason for a second pass: with no lower level that changes anything,
    // measuring again would give the same 1000.
    EXPECT_EQ(measured, 1);
    EXPECT_DOUBLE_EQ(root.nextLevel, 0.6);  // its own level: nothing changes below
}

TEST(LayoutChoice, AChoiceWithoutBothLayoutsMeasuresAndPlacesNothing) {
    FakeHost host;
    Table table(&host);
    table.NewRow();
    LGUILayoutChoiceOf<FakeHost>* choice = table.AddChoice(0.6);
    auto* wide = new Table(&host);
    wide->NewRow();
    wide->AddControl(1, 300, 10, 0, 0);
    choice->SetWideLayout(wide);
    table.Layout(&host, 0, 0, 640, 20);
    // With the narrow layout still missing, even the wide one is left out, although 640 pixels
    // (level 1.0) would call for it.
    EXPECT_EQ(table.minWidth, 0);
    EXPECT_TRUE(host.placed.empty());

    auto* narrow = new Table(&host);
    narrow->NewRow();
    narrow->AddControl(2, 100, 10, 0, 0);
    choice->SetNarrowLayout(narrow);
    choice->SetNarrowLayout(new Table(&host));  // a second table is not taken
    table.Layout(&host, 0, 0, 40 * 8, 20);      // level 0.6: narrow
    EXPECT_EQ(host.placed.count(1), 0u);
    // Control 2 comes from the first narrow table, so the empty second one did not replace it. A
    // level equal to the threshold of 0.6 selects the narrow layout.
    EXPECT_EQ(host.placed[2].width, 100);
    table.Layout(&host, 0, 0, 80 * 8, 20);      // level 1.0: wide
    EXPECT_EQ(host.placed[1].width, 300);
}

TEST(LayoutControls, EnableControlsKeepsADisabledColumnDisabled) {
    FakeHost host;
    Table table(&host);
    table.NewRow();
    table.AddControl(1, 1, 1, 0, 0);
    table.AddControl(2, 1, 1, 0, 0);
    table.Column(1).enabled = false;
    // The request to enable is combined with the column's own flag, so control 2 stays disabled.
    table.EnableControls(&host, true);
    EXPECT_TRUE(host.enabled[1]);
    EXPECT_FALSE(host.enabled[2]);
}

}  // namespace
