// The desktop switches between the light and the dark look while windows are
// open: the window, its controls, its list (with its scroll bar) and the
// symbolic pictures of the icon theme take the new look's colours. Grabs
// with pixel samples; TESSARY_GRAB_DIR names a folder to keep them in.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QTreeView>
#include <cstdlib>
#include <string>

#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaScrollBarImpl.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/qt/LNotificationCenter.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/qt/GreyLevel.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

using tessary::test::CreateShown;
using tessary::test::GreyLevel;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;

namespace {

bool theDesktopIsDark = false;

class DarkThemeSwitch : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LSetDarkThemeChooser([] { return theDesktopIsDark; });
        SwitchTo(false);
        ASSERT_FALSE(IsDarkTheme());
    }
    void TearDown() override {
        SwitchTo(false);
        WindowTest::TearDown();
    }
    // The desktop changes its look; the choice is asked again as the
    // desktop layer does on the portal's signal.
    static void SwitchTo(bool dark) {
        theDesktopIsDark = dark;
        LRefreshDarkTheme();
        RunPendingEvents();
    }
    static QImage Grab(QWidget* widget, const std::string& name) {
        RunPendingEvents();
        QImage image = widget->grab().toImage();
        if (const char* folder = std::getenv("TESSARY_GRAB_DIR"))
            image.save(QString::fromUtf8(folder) + "/switch-" + QString::fromStdString(name) + ".png");
        return image;
    }
    RecordingWindow window;
};

// The mean grey level of the opaque pixels of a picture (-1 when none).
int OpaqueMean(const QImage& picture) {
    long sum = 0, count = 0;
    const QImage plain = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            if (qAlpha(pixel) < 200) continue;
            sum += qGray(pixel);
            ++count;
        }
    return count ? int(sum / count) : -1;
}

}  // namespace

// A window made light turns dark with the desktop and light again: its
// background, a text field, a label and the list's field and scroll bar.
TEST_F(DarkThemeSwitch, WindowControlsAndListFollowTheDesktop) {
    CreateShown(window, 600, 300);
    LNativeView* input = LTextInputCreate(&window, 4001, LTextInputFormat{}, 10, 10, 200);
    LNativeView* label = LTextStaticCreate(&window, 4002, "Label", LTextStaticFormat{}, 10, 50, 200, 20);
    LNativeView* list = LListViewCreate(&window, 3046);
    ASSERT_TRUE(input && label && list);
    auto* view = qobject_cast<QTreeView*>(LQtWidget(list));
    ASSERT_NE(view, nullptr);
    view->setGeometry(300, 10, 280, 200);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_NE(dynamic_cast<LCocoaScrollBarImpl*>(bar), nullptr) << "the list's scroller is the framework's";

    struct Look {
        const char* name;
        bool dark;
        int background, field, listField;
    };
    for (const Look& look : {Look{"light", false, -2, 255, 255}, Look{"dark", true, 75, 48, 48},
                             Look{"light-again", false, -2, 255, 255}}) {
        SCOPED_TRACE(look.name);
        SwitchTo(look.dark);
        ASSERT_EQ(IsDarkTheme(), look.dark);
        const QImage whole = Grab(ViewOf(window)->window(), std::string("window-") + look.name);
        const QColor background = whole.pixelColor(250, 280);
        if (look.background >= 0)
            EXPECT_EQ(GreyLevel(background), look.background);
        else
            EXPECT_GT(background.lightness(), 200) << "the light window background";
        const QImage field = Grab(LQtWidget(input), std::string("input-") + look.name);
        EXPECT_EQ(GreyLevel(field.pixelColor(field.width() / 2, field.height() / 2)), look.field);
        const QImage list = Grab(view, std::string("list-") + look.name);
        EXPECT_EQ(GreyLevel(list.pixelColor(100, 150)), look.listField);
        // The scroll bar's track, below its knob.
        const QImage scroller = Grab(bar, std::string("scroller-") + look.name);
        ASSERT_FALSE(scroller.isNull());
        const QColor track = scroller.pixelColor(scroller.width() / 2, scroller.height() - 25);
        if (look.dark)
            EXPECT_LT(track.lightness(), 110) << "a dark track";
        else
            EXPECT_GT(track.lightness(), 180) << "Qt's light track";
    }
}

// The widgets of a window inside another go after the window object, when the
// toolkit gets round to them (a modal run started meanwhile holds them back);
// a switch that comes first still walks them with the outer window's. A link
// among them takes the new look as a link without a window does.
TEST_F(DarkThemeSwitch, ALinkOfAGoneInnerWindowFollowsTheLookWithoutIt) {
    CreateShown(window, 600, 300);
    auto* inner = new RecordingWindow;
    ASSERT_NE(LWindowCreateEmbeddedView(inner, &window, false, false), nullptr);
    QPointer<LCocoaHyperLinkImpl> link =
        qobject_cast<LCocoaHyperLinkImpl*>(LQtWidget(LHyperLinkCreate(inner, 4003, "Visit", "", 0, 0, 100, 20)));
    ASSERT_FALSE(link.isNull());
    auto* windowless = LCocoaHyperLinkImpl::HyperLinkWithString("Visit", QRect(0, 40, 100, 20), nullptr,
                                                                ViewOf(window));
    delete inner;
    ASSERT_FALSE(link.isNull());

    theDesktopIsDark = true;
    ASSERT_TRUE(LRefreshDarkTheme());
    ASSERT_FALSE(link.isNull());
    EXPECT_TRUE(link->IsDarkThemeEnabled()) << "the switch reached it";
    EXPECT_TRUE(windowless->IsDarkThemeEnabled());
    EXPECT_EQ(link->Color(), windowless->Color());
    RunPendingEvents();
    EXPECT_TRUE(link.isNull());
}

// The switch is told once through the notification centre, and only when the
// choice changed.
TEST_F(DarkThemeSwitch, TheChangeIsToldOnce) {
    int told = 0;
    const int token = LNotificationCenter::Default().AddObserver(kLDarkThemeDidChangeNotification, nullptr,
                                                                 [&](const char*, const void*) { ++told; });
    SwitchTo(false);
    EXPECT_EQ(told, 0);
    SwitchTo(true);
    EXPECT_EQ(told, 1);
    SwitchTo(true);
    EXPECT_EQ(told, 1);
    SwitchTo(false);
    EXPECT_EQ(told, 2);
    LNotificationCenter::Default().RemoveObserver(token);
}

// A symbolic picture of the icon theme ("view-app-grid" has only its symbolic
// form in the fallback theme) keeps its dark foreground in the light look and
// turns white in the dark look; in widgets Qt draws it follows the palette.
TEST_F(DarkThemeSwitch, SymbolicPicturesTakeTheForegroundColour) {
    LGuiCocoaImage picture;
    ASSERT_TRUE(picture.LoadThemePicture("330"));
    ASSERT_TRUE(picture.image->symbolic);
    const int light = OpaqueMean(LImageBestRepresentation(*picture.image, 32));
    EXPECT_GE(light, 0);
    EXPECT_LT(light, 100) << "dark strokes for a light background";
    SwitchTo(true);
    EXPECT_EQ(OpaqueMean(LImageBestRepresentation(*picture.image, 32)), 255) << "white strokes in the dark look";
    SwitchTo(false);
    EXPECT_EQ(OpaqueMean(LImageBestRepresentation(*picture.image, 32)), light);

    // A menu or list pop-up: the application palette's text colour.
    const QIcon icon = LImageIcon(*picture.image, 16);
    EXPECT_LT(OpaqueMean(icon.pixmap(16, 16).toImage()), 100);
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    EXPECT_EQ(OpaqueMean(icon.pixmap(16, 16).toImage()), 255);
    QApplication::setPalette(before);

    // A picture in full colour is left alone.
    LGuiCocoaImage folder;
    ASSERT_TRUE(folder.LoadThemePicture("398"));
    EXPECT_FALSE(folder.image->symbolic);
}
