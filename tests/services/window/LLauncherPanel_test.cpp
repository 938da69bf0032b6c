// The suite's task list panel on screen: painted into an image in the light
// and the dark look, hovered and clicked with QTest's mouse.
#include <QAbstractScrollArea>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/cocoa/controls/LViewServices.h"
#include "services/suite/LFeaturedPanel.h"
#include "services/suite/LLauncherPanel.h"
#include "services/core/LSuiteTables.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;

namespace {

bool theLauncherPanelDark = false;

class LauncherPanelView : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LSetDarkThemeChooser([] { return theLauncherPanelDark; });
        LRefreshDarkTheme();
        CreateShown(window, 520, 320);
        ASSERT_TRUE(panel.Create(&window, 102));
        panel.Place(10, 10, 500, 300);
        std::vector<LLauncherGroup> groups(2);
        groups[0].program = LFindSuiteProgram("Audiora");
        groups[1].program = LFindSuiteProgram("Tonewise");
        groups[1].installed = true;
        panel.SetGroups(groups);
        view = LQtWidget(LWindowGetControlView(&window, 102));
        ASSERT_NE(view, nullptr);
        RunPendingEvents();
    }
    void TearDown() override {
        theLauncherPanelDark = false;
        LRefreshDarkTheme();
        WindowTest::TearDown();
    }
    QImage Grab(const char* name) {
        RunPendingEvents();
        QImage image = view->grab().toImage();
        image.save(QString("launcher-panel-") + name + ".png");
        return image;
    }
    QPoint ButtonCentre(std::size_t group) const {
        const LLauncherRect& r = panel.Model().ButtonRect(group);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    RecordingWindow window;
    std::vector<std::pair<int, std::string>> events;
    int menus = 0;
    LLauncherPanel panel{[this](int event, const LLauncherGroup& g) { events.emplace_back(event, g.program->shortName); },
                         [this] { ++menus; }};
    QWidget* view = nullptr;
};

}  // namespace

TEST_F(LauncherPanelView, PaintsButtonsHoversAndClicks) {
    QImage image = Grab("light");
    // The white background below the groups; the green of the "Open App"
    // button and the teal of "Run It Now" a few pixels inside their left edges.
    EXPECT_EQ(image.pixelColor(250, 290).rgb(), qRgb(255, 255, 255));
    const LLauncherRect& install = panel.Model().ButtonRect(0);
    const QColor open = image.pixelColor(install.left + 4, (install.top + install.bottom) / 2);
    EXPECT_GT(open.green(), 180);
    EXPECT_LT(open.blue(), 110);
    const LLauncherRect& run = panel.Model().ButtonRect(1);
    const QColor runIt = image.pixelColor(run.left + 4, (run.top + run.bottom) / 2);
    EXPECT_GT(runIt.blue(), 150);
    // The title in the link blue somewhere on its line.
    bool blue = false;
    for (int x = 12; x < 200 && !blue; ++x) {
        for (int y = 0; y < 20 && !blue; ++y) {
            const QColor c = image.pixelColor(x, y);
            blue = c.blue() > 150 && c.red() < 90 && c.green() < 110;
        }
    }
    EXPECT_TRUE(blue);

    QTest::mouseMove(view, ButtonCentre(0));
    ASSERT_TRUE(tessary::test::WaitFor([&] { return panel.Model().IsButtonHovered(0); }));
    EXPECT_EQ(panel.Tooltip(), "Click to install and run Audiora Audio Editor");
    EXPECT_EQ(view->toolTip().toStdString(), panel.Tooltip());
    const QColor hovered = Grab("light-hover").pixelColor(install.left + 4, (install.top + install.bottom) / 2);
    EXPECT_GT(hovered.red(), open.red() + 15) << "the hovered button is lighter";

    QTest::mouseMove(view, QPoint(40, (run.top + run.bottom) / 2));
    ASSERT_TRUE(tessary::test::WaitFor([&] { return panel.Model().HoveredGroup() == 1; }));
    EXPECT_EQ(panel.Tooltip(), "Click to visit the webpage for Tonewise Audio Converter");
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, (run.top + run.bottom) / 2));
    QTest::mouseMove(view, ButtonCentre(1));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, ButtonCentre(1));
    ASSERT_TRUE(tessary::test::WaitFor([&] { return events.size() == 2; }));
    EXPECT_EQ(events[0], (std::pair<int, std::string>{2, "Tonewise"}));
    EXPECT_EQ(events[1], (std::pair<int, std::string>{1, "Tonewise"}));
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, ButtonCentre(1));
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, ButtonCentre(1));
    EXPECT_EQ(menus, 1);
}

TEST_F(LauncherPanelView, DarkLook) {
    theLauncherPanelDark = true;
    LRefreshDarkTheme();
    panel.Invalidate();
    const QImage image = Grab("dark");
    EXPECT_EQ(image.pixelColor(250, 290).rgb(), qRgb(75, 75, 75));
    bool white = false;
    for (int x = 12; x < 200 && !white; ++x) {
        for (int y = 0; y < 20 && !white; ++y) white = image.pixelColor(x, y).rgb() == qRgb(255, 255, 255);
    }
    EXPECT_TRUE(white) << "the title is white";
}

// The panels' fonts are the system font size plus their steps: the list's
// titles four points larger (bold in the dark look only), descriptions at
// the system size, button labels two larger; the featured panel's heading
// two larger and bold, its tasks and links two smaller, the links italic.
TEST_F(LauncherPanelView, FontsFollowTheSystemSizeBySteps) {
    struct Expected {
        const char* what;
        const LGuiFont* font;
        float size;
        bool bold, italic;
    };
    auto check = [](const Expected& e) {
        ASSERT_NE(e.font->font, nullptr) << e.what;
        EXPECT_FLOAT_EQ(e.font->GetPointSize(), e.size) << e.what;
        EXPECT_EQ(e.font->IsBold(), e.bold) << e.what;
        EXPECT_EQ(e.font->IsItalic(), e.italic) << e.what;
    };
    LFeaturedPanel featured{[](int, const LSuiteTile&) {}, [] {}};
    ASSERT_TRUE(featured.Create(&window, 103));
    for (const Expected& e : {Expected{"list title", &panel.TitleFont(), kLSystemFontSize + 4, false, false},
                              Expected{"description", &panel.TextFont(), kLSystemFontSize, false, false},
                              Expected{"button", &panel.ButtonFont(), kLSystemFontSize + 2, false, false},
                              Expected{"heading", &featured.TitleFont(), kLSystemFontSize + 2, true, false},
                              Expected{"task", &featured.TextFont(), kLSystemFontSize - 2, false, false},
                              Expected{"link", &featured.LinkFont(), kLSystemFontSize - 2, false, true}}) {
        check(e);
    }
    theLauncherPanelDark = true;
    LRefreshDarkTheme();
    panel.Invalidate();
    Grab("dark-fonts");
    check(Expected{"dark list title", &panel.TitleFont(), kLSystemFontSize + 4, true, false});
}

// A list taller than the panel scrolls: it is laid out at the width the
// scroller leaves, and scrolled to its end it shows the last group's button
// where the list puts it, hovered and clicked there.
TEST_F(LauncherPanelView, ALongListScrollsAndShowsItsLastGroupWhereItIs) {
    std::vector<LLauncherGroup> groups;
    for (std::size_t i = 0; i < 12; ++i) {
        LLauncherGroup group;
        group.program = &kLSuitePrograms[i];
        group.installed = i % 2 == 1;
        groups.push_back(group);
    }
    panel.Place(10, 10, 500, 150);
    panel.SetGroups(groups);
    RunPendingEvents();
    // The scroll view around the drawn list.
    QAbstractScrollArea* scroll = nullptr;
    for (QWidget* w = view; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QAbstractScrollArea*>(w);
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    ASSERT_TRUE(tessary::test::WaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }));
    const std::size_t last = groups.size() - 1;
    const LLauncherRect& button = panel.Model().ButtonRect(last);
    EXPECT_LE(button.right, viewport->width()) << "the button stays left of the scroller";
    EXPECT_EQ(panel.Model().GroupRect(last).right, viewport->width());

    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int offset = scroll->verticalScrollBar()->value();
    ASSERT_GT(offset, 0);
    const QPoint shown((button.left + button.right) / 2, (button.top + button.bottom) / 2 - offset);
    ASSERT_TRUE(viewport->rect().contains(shown));
    const auto shot = [&] {
        RunPendingEvents();
        return viewport->grab().toImage();
    };
    QImage image = shot();
    image.save("launcher-panel-scrolled.png");
    const QColor teal = image.pixelColor(button.left + 4, shown.y());
    EXPECT_GT(teal.blue(), 150) << "the last group's \"Run It Now\" button";
    // The background below the list's end, at the bottom of the panel.
    EXPECT_EQ(image.pixelColor(button.left - 20, viewport->height() - 2).rgb(), qRgb(255, 255, 255));

    // The pointer over the place where the button shows, given to the list.
    const QPoint pointer = view->mapFromGlobal(viewport->mapToGlobal(shown));
    QTest::mouseMove(view, pointer);
    ASSERT_TRUE(tessary::test::WaitFor([&] { return panel.Model().IsButtonHovered(last); }));
    EXPECT_NE(panel.Tooltip().find(kLSuitePrograms[last].fullName), std::string::npos) << panel.Tooltip();
    EXPECT_GT(shot().pixelColor(button.left + 4, shown.y()).red(), teal.red() + 15) << "lighter while hovered";
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pointer);
    ASSERT_TRUE(tessary::test::WaitFor([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0], (std::pair<int, std::string>{1, kLSuitePrograms[last].shortName}));
}
