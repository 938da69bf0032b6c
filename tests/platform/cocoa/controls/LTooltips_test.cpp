// Bubble tooltips: placement as a table of screen, target and size, sizes of
// the body, showing at controls and points, and what hides them.
#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <string>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LTooltipPlacement.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

const LTooltipRect kScreen{0, 0, 1440, 900};

// A body of 100 x 30 points with an arrow of 7.
LTooltipSize SizeFor(int side) { return LTooltipSizeWithArrow({100, 30}, side, 7); }

TEST(TooltipPlacement, ArrowSidesAndSizes) {
    const int sides[] = {3, 1, 2, 6, 4, 5, 7, 8};
    for (int place = 0; place < 8; ++place) EXPECT_EQ(LTooltipArrowSideFor(place), sides[place]) << place;
    EXPECT_EQ(LTooltipArrowSideFor(8), 0);
    struct Case {
        int side;
        double width, height;
    } cases[] = {{0, 100, 30}, {1, 100, 37}, {4, 100, 37}, {2, 107, 37}, {6, 107, 37}, {7, 107, 30}, {8, 107, 30}};
    for (const Case& c : cases) {
        const LTooltipSize size = SizeFor(c.side);
        EXPECT_EQ(size.width, c.width) << c.side;
        EXPECT_EQ(size.height, c.height) << c.side;
    }
}

TEST(TooltipPlacement, AtAControlTheFirstSideThatFitsWins) {
    struct Case {
        const char* name;
        LTooltipRect control;
        int place;
        double x, y;
    } cases[] = {
        {"room below", {600, 400, 80, 20}, 1, 640, 420},
        {"near the bottom: above", {600, 880, 80, 20}, 4, 640, 880},
        {"as tall as the screen near the right: left of it", {1380, 0, 60, 900}, 7, 1380, 450},
        {"as tall as the screen at the left: right of it", {0, 0, 60, 900}, 6, 60, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LTooltipPlacement placement = LTooltipPlaceAtControl(kScreen, c.control, SizeFor);
        EXPECT_EQ(placement.place, c.place);
        EXPECT_EQ(placement.x, c.x);
        EXPECT_EQ(placement.y, c.y);
        EXPECT_TRUE(LTooltipRectContains(kScreen, placement.panel));
    }
    // Below: the panel hangs from the control's bottom, centred on it.
    const LTooltipPlacement below = LTooltipPlaceAtControl(kScreen, {600, 400, 80, 20}, SizeFor);
    EXPECT_EQ(below.panel, (LTooltipRect{590, 420, 100, 37}));
    // Buttons under the control are kept clear: above it instead; when no
    // place is clear, the first that fits the screen.
    const LTooltipRect buttons[] = {{560, 430, 60, 20}, {630, 430, 60, 20}};
    const LTooltipPlacement clear = LTooltipPlaceAtControl(kScreen, {600, 400, 80, 20}, SizeFor, {buttons[0], buttons[1]});
    EXPECT_EQ(clear.place, 4);
    const LTooltipPlacement crowded = LTooltipPlaceAtControl(kScreen, {600, 400, 80, 20}, SizeFor, {{0, 0, 1440, 900}});
    EXPECT_EQ(crowded.place, 1);
}

TEST(TooltipPlacement, AtAPointTheTooltipNeverLeavesTheScreen) {
    struct Case {
        const char* name;
        double x, y;
        int current, place;
    } cases[] = {
        {"current place fits", 500, 500, 4, 4},
        {"bottom-right corner", 1439, 899, 0, 5},
        {"top-right corner", 1439, 1, 0, 2},
        {"bottom-left corner", 1, 899, 0, 3},
        {"a side place is kept while it fits", 1439, 450, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LTooltipPlacement placement = LTooltipPlaceAtPoint(kScreen, c.x, c.y, c.current, SizeFor);
        EXPECT_EQ(placement.place, c.place);
        EXPECT_TRUE(LTooltipRectContains(kScreen, placement.panel));
    }
    // On a screen too small for every place: place 0, moved onto the screen.
    const LTooltipRect small{0, 0, 150, 40};
    const LTooltipPlacement squeezed = LTooltipPlaceAtPoint(small, 120, 20, 0, SizeFor);
    EXPECT_EQ(squeezed.place, 0);
    EXPECT_TRUE(LTooltipRectContains(small, squeezed.panel));
    EXPECT_EQ(squeezed.panel, (LTooltipRect{43, 3, 107, 37}));
    // A control on no place that fits: at its centre, still on screen.
    const LTooltipPlacement centred = LTooltipPlaceAtControl(small, {0, 0, 150, 40}, SizeFor);
    EXPECT_TRUE(LTooltipRectContains(small, centred.panel));
    // Larger than the screen: its top-left corner stays on it.
    EXPECT_EQ(LTooltipKeepOnScreen({-50, 100, 300, 50}, small), (LTooltipRect{0, 0, 300, 50}));
}

TEST(TooltipView, SizesAndWidthLimits) {
    LCocoaTooltipView empty(QString(), true);
    EXPECT_EQ(empty.GetSize().width, 0);
    EXPECT_EQ(empty.GetSize().height, 0);
    LCocoaTooltipImpl none;
    const QRect before = none.geometry();
    none.MoveToScreenPoint(300, 300);
    EXPECT_EQ(none.geometry(), before);

    LCocoaTooltipView bubble(QStringLiteral("Only numbers"), true);
    EXPECT_EQ(bubble.ArrowSide(), 1);
    const LTooltipSize text = bubble.SizeText();
    EXPECT_EQ(bubble.SizeTextContainer().width, text.width + 10);
    EXPECT_EQ(bubble.GetSize().height, text.height + 10 + 7);
    bubble.SetMaxWidthPts(10);
    EXPECT_EQ(bubble.MaxTextWidth(), 290);
    bubble.SetMaxWidthPts(60);
    EXPECT_EQ(bubble.MaxTextWidth(), 50);
    EXPECT_GT(bubble.SizeText().height, text.height) << "wrapped at the narrower width";

    LCocoaTooltipView plain(QStringLiteral("Plain"), false);
    EXPECT_EQ(plain.ArrowSide(), 0);
    plain.SetMaxWidthPts(4);
    EXPECT_EQ(plain.MaxTextWidth(), 290);
    plain.SetMaxWidthPts(5);
    EXPECT_EQ(plain.MaxTextWidth(), 1);
}

class Tooltips : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 400);
        LTextStaticCreate(&window, 10, "Target", LTextStaticFormat{}, 100, 100, 80, 20);
        ViewOf(window)->window()->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->window()->isActiveWindow(); }));
    }
    LBubbleTip* Record() { return LWindowBubbleTip(&window); }
    LCocoaTooltipImpl* Tip() { return Record()->ExistingTooltip(); }
    bool Shown() { return Tip() && Tip()->IsShown() && Tip()->isVisible(); }

    RecordingWindow window;
};

TEST_F(Tooltips, ABubbleAtAControlPointsAtItAndGoesAtAPress) {
    LTooltipShowAtControl(&window, Record(), 10, "Type a number");
    ASSERT_TRUE(Shown());
    QWidget* target = LQtWidget(LFindControlView(window.view, 10));
    EXPECT_EQ(Record()->Target(), target);
    EXPECT_EQ(window.tooltipTarget, LNativeViewOf(target));
    const QPoint bottom = target->mapToGlobal(QPoint(target->width() / 2, target->height()));
    EXPECT_EQ(Tip()->Place(), 1);
    EXPECT_EQ(Tip()->View()->ArrowSide(), 1);
    EXPECT_EQ(Tip()->geometry().top(), bottom.y());
    EXPECT_NEAR(Tip()->geometry().center().x(), bottom.x(), 1);
    EXPECT_TRUE(Tip()->HideTimer().isActive());
    EXPECT_EQ(Tip()->HideTimer().interval(), 10000);

    QTest::mousePress(ViewOf(window), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Tip()->HideTimer().isActive());
    QTest::mouseRelease(ViewOf(window), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
}

// The bubble goes where its window goes, still pointing at the control; a
// bubble hidden meanwhile comes back beside it too.
TEST_F(Tooltips, ABubbleMovesWithItsWindow) {
    LTooltipShowAtControl(&window, Record(), 10, "Type a number");
    ASSERT_TRUE(Shown());
    QWidget* top = ViewOf(window)->window();
    QWidget* target = LQtWidget(LFindControlView(window.view, 10));
    const auto beside = [&] {
        const QPoint bottom = target->mapToGlobal(QPoint(target->width() / 2, target->height()));
        return Tip()->geometry().top() == bottom.y() && std::abs(Tip()->geometry().center().x() - bottom.x()) <= 1;
    };
    ASSERT_TRUE(beside());
    for (const QPoint by : {QPoint(130, 70), QPoint(-90, 40)}) {
        const QPoint from = top->geometry().topLeft();
        top->move(top->pos() + by);
        ASSERT_TRUE(WaitFor([&] { return top->geometry().topLeft() == from + by; }));
        EXPECT_TRUE(WaitFor(beside)) << "moved by " << by.x() << ", " << by.y();
        EXPECT_TRUE(Shown());
    }
    LTooltipHideKeepTarget(&window, Record());
    const QPoint from = top->geometry().topLeft();
    top->move(top->pos() + QPoint(25, 15));
    ASSERT_TRUE(WaitFor([&] { return top->geometry().topLeft() == from + QPoint(25, 15); }));
    Tip()->Show();
    EXPECT_TRUE(WaitFor(beside));
}

TEST_F(Tooltips, AnUnknownControlHidesTheBubbleAndShowsNothing) {
    LTooltipShowAtControl(&window, Record(), 10, "First");
    ASSERT_TRUE(Shown());
    LTooltipShowAtControl(&window, Record(), 99, "Second");
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Record()->Target(), nullptr);
    EXPECT_EQ(window.tooltipTarget, nullptr);
    EXPECT_EQ(Tip()->Text(), QStringLiteral("First"));
}

// A bubble is a message: what happens around its window (deactivation, the
// window's events taking tooltips away, another window of the program coming
// and going) leaves it on screen; its window going takes it. A plain tooltip
// goes at the first of them.
TEST_F(Tooltips, ABubbleOutlastsWhatHappensAroundItUntilItsWindowGoes) {
    LTooltipShowAtControl(&window, Record(), 10, "Bubble");
    ASSERT_TRUE(Shown());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(ViewOf(window)->window(), &deactivate);
    LTooltipHide(&window, window.tooltip);
    {
        QWidget other;
        other.show();
        other.activateWindow();
        RunPendingEvents();
    }
    RunPendingEvents();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Tip()->HideTimer().isActive());

    window.ShowWindow(false);
    RunPendingEvents();
    EXPECT_FALSE(Shown());
    window.ShowWindow(true);
    RunPendingEvents();
    LBubbleTip plainRecord;
    LTooltipShowPlainAtPoint(&window, &plainRecord, "Plain", 40, 40);
    ASSERT_TRUE(plainRecord.ExistingTooltip()->IsShown());
    QApplication::sendEvent(ViewOf(window)->window(), &deactivate);
    EXPECT_FALSE(plainRecord.ExistingTooltip()->IsShown());

    window.ShowWindow(false);
    RunPendingEvents();
    LTooltipShowAtTarget(&window, Record());
    EXPECT_FALSE(Shown());
    LTooltipShowAtPixel(&window, Record(), 50, 50);
    EXPECT_FALSE(Shown());
    // A plain tooltip over a hidden window is only hidden; its target stays.
    LBubbleTip own;
    own.SetTarget(LQtWidget(LFindControlView(window.view, 10)));
    LTooltipShowPlainAtPoint(&window, &own, "Plain", 40, 40);
    EXPECT_FALSE(own.ExistingTooltip()->IsShown());
    EXPECT_NE(own.Target(), nullptr);
    EXPECT_FALSE(own.ExistingTooltip()->View()->IsBubble());
}

TEST_F(Tooltips, AtAScreenPixelAndAsTheControlsBubbleMessage) {
    LTooltipShowAtPoint(&window, "At a point", 200, 200);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Tip()->Point(), QPointF(200, 200));
    EXPECT_EQ(Tip()->Place(), 0);
    EXPECT_EQ(Tip()->geometry().topLeft(), QPoint(200, 200));
    LTooltipHideKeepTarget(&window, Record());
    EXPECT_FALSE(Shown());

    // The platform installed the bubble tooltips for control messages.
    LControlShowBubble(&window, 10, "You can only type a number here.");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Tip()->Text(), QStringLiteral("You can only type a number here."));
    EXPECT_EQ(Record()->Target(), LQtWidget(LFindControlView(window.view, 10)));
}

}  // namespace

namespace {

// The words painted in the image: runs of dark ink in each band of inked
// rows, split where a gap wider than `gap` pixels lies between them.
int PaintedWords(const QImage& image, int gap) {
    auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128; };
    int words = 0;
    int y = 0;
    while (y < image.height()) {
        auto rowInked = [&](int row) {
            for (int x = 0; x < image.width(); ++x) {
                if (ink(x, row)) return true;
            }
            return false;
        };
        if (!rowInked(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < image.height() && rowInked(y)) ++y;
        int blank = gap + 1;
        for (int x = 0; x < image.width(); ++x) {
            bool column = false;
            for (int row = top; row < y && !column; ++row) column = ink(x, row);
            if (column && blank > gap) ++words;
            blank = column ? 0 : blank + 1;
        }
    }
    return words;
}

}  // namespace

TEST(TooltipView, EveryWordIsPaintedAtEveryScale) {
    // Texts and widths at which the lines measured for the size and the lines
    // a painter of scale 2 wraps differed: the last word fell off the bubble.
    // (No word with a dot above and no ascender, whose dot would count as a line.)
    const QString words[] = {"The", "archive", "cannot", "be", "opened", "because", "as",   "name",
                             "on",  "too",     "long",   "We", "mmm",    "folder",  "Only", "numbers"};
    int checked = 0;
    for (int seed = 1; seed < 120; ++seed) {
        QStringList chosen;
        unsigned state = static_cast<unsigned>(seed);
        for (int i = 0; i < 2 + seed % 25; ++i) {
            state = state * 1103515245u + 12345u;
            chosen << words[(state >> 16) % 16];
        }
        const QString text = chosen.join(' ');
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(scale));
            LCocoaTooltipView view(text, true);
            view.SetMaxWidthPts(60 + seed % 250);
            view.Relayout();
            QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            view.render(&image);
            // Only the text box: the bubble's outline is dark too.
            const QRectF box = view.BodyRect().adjusted(3, 3, -3, -3);
            const QImage text = image.copy(QRectF(box.topLeft() * scale, box.size() * scale).toRect());
            EXPECT_EQ(PaintedWords(text, static_cast<int>(2.5 * scale)), chosen.size());
            ++checked;
        }
    }
    EXPECT_EQ(checked, 238);
}
