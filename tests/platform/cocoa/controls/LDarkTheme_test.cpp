// The dark theme of single views, its drawing primitives and the painters of
// the dark controls, sampled in pixels.
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "graphics/qt/LQtPaintPort.h"
#include "tests/support/qt/GreyLevel.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::GreyLevel;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class DarkTheme : public tessary::test::WindowTest {};

// A view that records its dark-theme hooks.
class DarkView : public QWidget, public LViewTraits {
public:
    explicit DarkView(QWidget* parent) : QWidget(parent), LViewTraits(this) { resize(100, 20); }
    void EnableDarkThemeForView(bool on) override { calls.push_back(on); }
    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override {
        drawn = bounds;
        painter.fillRect(QRect(0, 0, 1, 1), Qt::red);  // one unit: one device pixel
        return true;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        LViewDrawRectDarkTheme(this, painter);
    }
    std::vector<bool> calls;
    LRectangle drawn;
};

bool operator==(const LRectangle& a, const LRectangle& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A painter over a white image.
struct Canvas {
    Canvas(int width, int height) : image(width, height, QImage::Format_ARGB32_Premultiplied) {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    QColor At(int x, int y) {
        if (painter.isActive()) painter.end();
        return image.pixelColor(x, y);
    }
    QImage image;
    QPainter painter;
};

}  // namespace

// A view turned dark stays light inside a light window; in a dark window the
// hook runs once however often the view is turned dark.
TEST_F(DarkTheme, AViewFollowsTheBackgroundOfItsWindow) {
    RecordingWindow window;
    CreateShown(window);
    auto* content = dynamic_cast<LCocoaWindowContentView*>(ViewOf(window));
    ASSERT_NE(content, nullptr);

    auto* light = new DarkView(content);
    LViewEnableDarkTheme(LNativeViewOf(light), true);
    LViewEnableDarkTheme(LNativeViewOf(light), true);
    EXPECT_EQ(light->calls, (std::vector<bool>{false, false}));
    EXPECT_FALSE(light->IsDarkThemeEnabled());

    content->SetHasDarkBackground(true);
    auto* dark = new DarkView(content);
    LViewEnableDarkTheme(LNativeViewOf(dark), true);
    LViewEnableDarkTheme(LNativeViewOf(dark), true);
    EXPECT_EQ(dark->calls, (std::vector<bool>{true}));
    EXPECT_TRUE(LViewIsDarkThemeEnabled(LNativeViewOf(dark)));

    // The recursive form reaches views inside views; a view in no window
    // turns dark.
    auto* inner = new DarkView(dark);
    LViewEnableDarkThemeRecursive(window.view, false);
    EXPECT_EQ(dark->calls.back(), false);
    LViewEnableDarkThemeRecursive(window.view, true);
    EXPECT_TRUE(inner->IsDarkThemeEnabled());
    DarkView alone(nullptr);
    LViewEnableDarkTheme(LNativeViewOf(&alone), true);
    EXPECT_TRUE(alone.IsDarkThemeEnabled());

    LRGBColor background;
    LDarkThemeBackgroundColor(&background);
    EXPECT_EQ(background.red, 0x4B00);
}

TEST_F(DarkTheme, DarkDrawingGetsPixelsAtScaleTwo) {
    RecordingWindow window;
    CreateShown(window);
    LWindowSetRect(&window, 1440 + 200, 100, 800, 600, false);
    ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->devicePixelRatioF() == 2.0; }));
    auto* content = dynamic_cast<LCocoaWindowContentView*>(ViewOf(window));
    content->SetHasDarkBackground(true);
    auto* view = new DarkView(content);
    view->show();
    LViewEnableDarkTheme(LNativeViewOf(view), true);
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(view->drawn == (LRectangle{0, 0, 200, 40}));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white)) << "a unit is one device pixel";
}

TEST_F(DarkTheme, FillsOfRadiusZeroAreExactAndTheVeilBlends) {
    for (double radius : {0.0, 1e-8}) {
        Canvas canvas(20, 20);
        LFillRoundRect(&canvas.painter, LRectangle{2, 3, 12, 13}, LOpaque(LDarkGrey(48)), radius);
        EXPECT_EQ(GreyLevel(canvas.At(2, 3)), 48) << radius;
        EXPECT_EQ(GreyLevel(canvas.At(11, 12)), 48) << radius;
        EXPECT_EQ(GreyLevel(canvas.At(12, 12)), 255) << radius;
        EXPECT_EQ(GreyLevel(canvas.At(1, 3)), 255) << radius;
    }
    Canvas rounded(20, 20);
    LFillRoundRect(&rounded.painter, LRectangle{0, 0, 20, 20}, LOpaque(LDarkGrey(48)), 6);
    EXPECT_EQ(GreyLevel(rounded.At(0, 0)), 255) << "a round corner leaves the corner pixel";
    EXPECT_EQ(GreyLevel(rounded.At(10, 10)), 48);

    // Grey 75 at alpha 150 over white: (75 x 150 + 255 x 105) / 255.
    Canvas veiled(10, 10);
    LDrawDisabledVeil(&veiled.painter, LRectangle{0, 0, 10, 10});
    EXPECT_NEAR(GreyLevel(veiled.At(5, 5)), (75 * 150 + 255 * 105) / 255, 1);
}

TEST_F(DarkTheme, CheckBoxSquareAndFillFollowTheCharacterWidth) {
    // Side round(1.75 x 8) = 14, centred in a 20 pixel high view: (3, 3) to (17, 17).
    EXPECT_TRUE(LDarkCheckBoxFrame(LRectangle{0, 0, 120, 20}, 8) == (LRectangle{3, 3, 17, 17}));
    EXPECT_TRUE(LDarkCheckBoxFrame(LRectangle{0, 0, 120, 40}, 16) == (LRectangle{6, 6, 34, 34}));

    struct Case {
        const char* what;
        bool enabled, hovered;
        int state;
        int fill;
    };
    const Case cases[] = {
        {"plain", true, false, 0, 48},
        {"hovered", true, true, 0, 64},
        {"checked", true, true, 1, 32},
    };
    const LDarkMetrics metrics{8, 17, 1};
    for (const Case& c : cases) {
        Canvas canvas(120, 20);
        LDarkButtonPainter state;
        state.kind = LDarkButtonKind::kCheckBox;
        state.hovered = c.hovered;
        LDarkButtonLook look;
        look.enabled = c.enabled;
        look.state = c.state;
        LDarkPaintButton(canvas.painter, LRectangle{0, 0, 120, 20}, state, look, metrics);
        // The fill beside the mark, which covers the square's middle.
        EXPECT_EQ(GreyLevel(canvas.At(4, 10)), c.fill) << c.what;
        if (c.state == 1) {
            EXPECT_GT(qGray(canvas.image.pixel(9, 11)), 200) << "the check mark";
        }
        EXPECT_EQ(GreyLevel(canvas.At(1, 10)), 255) << c.what << ": nothing left of the square";
        EXPECT_LT(GreyLevel(canvas.At(3, 10)), 200) << c.what << ": the square's edge";
    }
    // Disabled and hovered: no hover fill, and the veil over everything.
    Canvas disabled(120, 20);
    LDarkButtonPainter state;
    state.kind = LDarkButtonKind::kCheckBox;
    state.hovered = true;
    LDarkButtonLook look;
    look.enabled = false;
    LDarkPaintButton(disabled.painter, LRectangle{0, 0, 120, 20}, state, look, metrics);
    EXPECT_NEAR(GreyLevel(disabled.At(10, 10)), (75 * 150 + 48 * 105) / 255, 1);
    EXPECT_NEAR(GreyLevel(disabled.At(100, 10)), (75 * 150 + 255 * 105) / 255, 1);
}

TEST_F(DarkTheme, PushButtonGradientsFollowTheState) {
    struct Case {
        const char* what;
        bool hovered, pressed, enabled;
        int top;
    };
    const Case cases[] = {
        {"normal", false, false, true, 92},
        {"hovered", true, false, true, 100},
        {"pressed", true, true, true, 64},
        {"disabled shows no press", true, true, false, (75 * 150 + 92 * 105) / 255},
    };
    for (const Case& c : cases) {
        Canvas canvas(60, 100);
        LDarkButtonPainter state;
        state.kind = LDarkButtonKind::kPush;
        state.hovered = c.hovered;
        state.pressed = c.pressed;
        LDarkButtonLook look;
        look.enabled = c.enabled;
        LDarkPaintButton(canvas.painter, LRectangle{0, 0, 60, 100}, state, look, std::nullopt);
        EXPECT_NEAR(GreyLevel(canvas.At(30, 2)), c.top, 3) << c.what;
    }
}

TEST_F(DarkTheme, StepperComboAndSliderGeometry) {
    // A stepper 40 pixels high with char width 8: a body 11 x 21, centred.
    EXPECT_TRUE(LDarkStepperBody(LRectangle{0, 0, 20, 40}, 8) == (LRectangle{4, 9, 15, 30}));
    // Narrower than the body: still one pixel in from the left.
    EXPECT_EQ(LDarkStepperBody(LRectangle{0, 0, 10, 40}, 8).left, 1);

    // The arrow box is the last 20 points of a combo box.
    EXPECT_FALSE(LDarkComboBoxPressesArrow(150 - 25, 150));
    EXPECT_TRUE(LDarkComboBoxPressesArrow(150 - 10, 150));

    std::uint8_t rgb[3];
    LHueToRGB(0.0, 1.0, 0.5, rgb);
    EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{255, 0, 0}));
    LHueToRGB(1.0 / 3, 1.0, 0.5, rgb);
    EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{0, 255, 0}));

    Canvas bar(120, 20);
    LDarkPaintSliderBar(bar.painter, QRectF(0, 0, 120, 20), true, std::nullopt, std::nullopt, true);
    // The bar starts 8 points in and is 104 wide: column i has hue i / 104;
    // the first one (red, above) meets the border's edge.
    LHueToRGB(1.0 / 104, 1.0, 0.5, rgb);
    EXPECT_EQ(bar.At(9, 10), QColor(rgb[0], rgb[1], rgb[2]));
    EXPECT_GT(bar.At(8, 10).red(), 200);
    EXPECT_EQ(LDarkSliderKnobRect(QRectF(10, 2, 20, 20)), QRectF(10, 7, 20, 20));
}

TEST_F(DarkTheme, CoolButtonImagesAreLaidOutByPosition) {
    struct Case {
        const char* what;
        int width, height, position;
        bool title;
        LDarkImagePlace place;
    };
    // A 64 x 64 picture in a button at scale 1, title font 13 pixels.
    const Case cases[] = {
        {"only, small", 40, 20, 1, false, {true, 12, 2, 16, 16}},
        {"only, large", 80, 80, 1, false, {true, 17, 17, 46, 46}},
        {"left", 100, 30, 2, true, {true, 5, 5, 20, 20}},
        {"above a title", 80, 80, 5, true, {true, 24, 14, 32, 32}},
    };
    for (const Case& c : cases) {
        const LDarkImagePlace place =
            LDarkCoolButtonImagePlace(LRectangle{0, 0, c.width, c.height}, 1.0, 13, c.title, c.position, 64, 64);
        EXPECT_TRUE(place.draw) << c.what;
        EXPECT_DOUBLE_EQ(place.x, c.place.x) << c.what;
        EXPECT_DOUBLE_EQ(place.y, c.place.y) << c.what;
        EXPECT_DOUBLE_EQ(place.width, c.place.width) << c.what;
        EXPECT_DOUBLE_EQ(place.height, c.place.height) << c.what;
    }
    EXPECT_FALSE(LDarkCoolButtonImagePlace(LRectangle{0, 0, 40, 40}, 1.0, 13, false, 1, 0, 16).draw);
}

// A disclosure triangle reads whether it is open through its window. Painted
// after the window object went (the widgets of a window deleted in full
// screen stay up, and are painted, until full screen has been left), it
// shows its own state.
TEST_F(DarkTheme, ADisclosurePaintedAfterItsWindowWentShowsItsOwnState) {
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    auto* content = dynamic_cast<LCocoaWindowContentView*>(ViewOf(*gone));
    ASSERT_NE(content, nullptr);
    content->SetHasDarkBackground(true);
    LButtonCreateCheckBox(gone, 2, "", 10, 10, 20, 20);
    auto* disclosure = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(LFindControlView(gone->view, 2)));
    ASSERT_NE(disclosure, nullptr);
    disclosure->SetTypeDisclosureTriangle();
    LViewEnableDarkTheme(LNativeViewOf(disclosure), true);
    ASSERT_TRUE(disclosure->IsDarkThemeEnabled());
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    const QImage closed = disclosure->grab().toImage();
    LButtonSetCheck(gone, 2, 1);
    const QImage open = disclosure->grab().toImage();
    ASSERT_NE(open, closed);

    delete gone;
    ASSERT_TRUE(disclosure->isVisible());
    EXPECT_EQ(disclosure->grab().toImage(), open);
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
}

// The dark check box shows the mark of the state its window reports for it,
// and the dark pull-down list the title its window reports as selected.
TEST_F(DarkTheme, TheCheckBoxAndThePullDownShowWhatTheirWindowReports) {
    RecordingWindow window;
    CreateShown(window);
    auto* content = dynamic_cast<LCocoaWindowContentView*>(ViewOf(window));
    ASSERT_NE(content, nullptr);
    content->SetHasDarkBackground(true);
    LButtonCreateCheckBox(&window, 1, "", 10, 10, 40, 20);
    auto* box = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(LFindControlView(window.view, 1)));
    ASSERT_NE(box, nullptr);
    box->SetAllowsMixedState(true);
    LViewEnableDarkTheme(LNativeViewOf(box), true);
    ASSERT_TRUE(box->IsDarkThemeEnabled());
    std::map<int, QImage> marks;
    for (int state : {0, 1, -1}) {
        LButtonSetCheck(&window, 1, state);
        marks[state] = box->grab().toImage();
    }
    // Which mark is drawn: the clear box with the picture drawn at the mark's
    // place (a square of 1.25 character widths centred in the box's frame)
    // is what the box shows, pixel for pixel, for its picture alone.
    const std::optional<LDarkMetrics> metrics = LDarkMetricsForView(box);
    ASSERT_TRUE(metrics.has_value());
    const LRectangle frame = LDarkCheckBoxFrame(LRectangle{0, 0, box->width(), box->height()}, metrics->charWidth);
    const int side = LDarkRound(1.25 * metrics->charWidth);
    const int x = frame.left + (frame.right - frame.left - side) / 2;
    const int y = frame.top + (frame.bottom - frame.top - side) / 2;
    auto clearWith = [&](int picture, const QImage& clear) {
        QImage expected = clear.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&expected);
        LGraphicsPort port;
        port.painter = &painter;
        LDarkImage(picture).Draw(&port, x, y, side, side);
        painter.end();
        return expected;
    };
    // Pixels that differ by more than rounding.
    auto differing = [](const QImage& a, const QImage& b) {
        const QImage left = a.convertToFormat(QImage::Format_ARGB32);
        const QImage right = b.convertToFormat(QImage::Format_ARGB32);
        if (left.size() != right.size()) return -1;
        int count = 0;
        for (int row = 0; row < left.height(); ++row)
            for (int column = 0; column < left.width(); ++column) {
                const QColor p = left.pixelColor(column, row), q = right.pixelColor(column, row);
                count += std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2 ||
                         std::abs(p.blue() - q.blue()) > 2;
            }
        return count;
    };
    ASSERT_FALSE(LDarkImage(308).IsEmpty());
    ASSERT_FALSE(LDarkImage(307).IsEmpty());
    EXPECT_NE(marks[-1], marks[0]) << "a mark is drawn in the mixed state";
    EXPECT_EQ(differing(marks[-1], clearWith(308, marks[0])), 0) << "the mixed state shows picture 308";
    EXPECT_GT(differing(marks[-1], clearWith(307, marks[0])), 4) << "a check mark would show otherwise";
    EXPECT_GT(differing(marks[1], marks[0]), 4) << "the checked state shows a mark";
    EXPECT_GT(differing(marks[1], clearWith(308, marks[0])), 4) << "the checked state's mark is not picture 308";

    LPullDownListCreate(&window, 2, 10, 40, 150, 22);
    LPullDownListAddItem(&window, 2, "First");
    LPullDownListAddItem(&window, 2, "Second");
    auto* list = LQtWidget(LFindControlView(window.view, 2));
    ASSERT_NE(list, nullptr);
    LViewEnableDarkTheme(LNativeViewOf(list), true);
    auto whiteText = [&] {
        const QImage image = list->grab().toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x) white += image.pixelColor(x, y).lightness() > 220;
        return white;
    };
    LPullDownListSelect(&window, 2, 1);
    EXPECT_GT(whiteText(), 10) << "the selected title";
    LPullDownListSelect(&window, 2, -1);
    EXPECT_EQ(whiteText(), 0) << "no selection, no title";
}
