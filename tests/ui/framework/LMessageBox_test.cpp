// Message boxes shown as real alerts by the window answerer, and pixel
// samples of the alert and the progress window at backing scale 1 and 2.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <functional>

#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LSystemColors.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LWindowInteraction.h"

using tessary::test::FindButton;
using tessary::test::TopModalWindow;

namespace {

class Alerts : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LInstallWindowInteraction(true);
    }
    void TearDown() override {
        LInstallWindowInteraction(false);
        WindowTest::TearDown();
    }
};

// What a timer saw of the alert and did to it.
struct AlertVisit {
    QString text;
    QString title;                     // the title bar's
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool checkBoxShown = false;
    QImage picture;
    double scale = 0;
    QRect headline;  // the headline label inside the alert, points
};

// While the next alert runs: sets its check box (when it has one), takes a
// picture and clicks the button with the title.
void AnswerNextAlert(const QString& title, bool check, AlertVisit* visit) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(TopModalWindow());
        if (!box) {
            ADD_FAILURE() << "no alert";
            return;
        }
        visit->text = box->text();
        visit->title = box->windowHandle() ? box->windowHandle()->title() : QString();
        visit->icon = box->icon();
        for (QAbstractButton* button : box->buttons()) visit->buttons << button->text();
        visit->checkBoxShown = box->checkBox() != nullptr;
        if (box->checkBox()) box->checkBox()->setChecked(check);
        QPixmap picture = box->grab();
        visit->picture = picture.toImage();
        visit->scale = picture.devicePixelRatio();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == box->text()) visit->headline = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
        }
        if (QAbstractButton* button = FindButton(box, title)) button->click();
    });
}

// A pixel clearly darker than the window background: text.
bool HasDarkPixel(const QImage& image, const QRect& area) {
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            if (qGray(image.pixel(x, y)) < 100) return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(Alerts, TheChosenButtonAnswersAndTheCheckBoxStateIsWrittenBack) {
    struct Case {
        const char* click;
        bool check;
        int answer;
    };
    for (const Case& c : {Case{"Replace", true, 1}, Case{"Skip", false, 2}, Case{"Stop", true, 3}}) {
        LMessageBoxParams params;
        params.Init(nullptr, "b.txt exists in the folder.", "Replace b.txt?");
        params.button1.Set("Replace");
        params.button2.Set("Skip");
        params.button3.Set("Stop");
        params.suppressionShown = true;
        params.suppressionTitle.Set("Do this for all conflicts.");
        params.suppressionState = !c.check;
        AlertVisit visit;
        AnswerNextAlert(c.click, c.check, &visit);
        EXPECT_EQ(LMessageBox(params), c.answer) << c.click;
        EXPECT_EQ(params.suppressionState, c.check) << c.click;
        EXPECT_EQ(visit.text, "Replace b.txt?");
        EXPECT_EQ(visit.buttons.size(), 3);
        EXPECT_TRUE(visit.checkBoxShown);
    }
    // A box left as Init made it: one "OK", no check box (its state reads false).
    LMessageBoxParams plain;
    plain.Init(nullptr, "Done.", "Extraction complete");
    plain.suppressionState = true;
    AlertVisit visit;
    AnswerNextAlert("OK", true, &visit);
    EXPECT_EQ(LMessageBox(plain), 1);
    EXPECT_FALSE(plain.suppressionState);
    EXPECT_EQ(visit.buttons, QStringList{"OK"});
    EXPECT_FALSE(visit.checkBoxShown);
    EXPECT_EQ(LMainMenuDisableCount(), 0);
}

// The title bar names the program whatever the box says (the toolkit would
// otherwise show the executable's file name), and the icon follows the
// style: an error is never shown with the information icon. Boxes of the
// window functions too, also with no window to go over.
TEST_F(Alerts, EveryBoxIsTitledWithTheProgramsNameAndShowsItsStylesIcon) {
    LWindow owner;
    tessary::test::CreateShown(owner);
    struct Case {
        const char* what;
        std::function<void()> show;
        QMessageBox::Icon icon;
    };
    const auto box = [&owner](std::int64_t style) {
        return [&owner, style] {
            LMessageBoxParams params;
            params.Init(owner.view, "The archive could not be read.", "Open Failed");
            params.alertStyle = style;
            LMessageBox(params);
        };
    };
    const Case cases[] = {
        {"warning", box(kLAlertStyleWarning), QMessageBox::Warning},
        {"informational", box(kLAlertStyleInformational), QMessageBox::Information},
        {"critical", box(kLAlertStyleCritical), QMessageBox::Critical},
        {"error over a window", [&owner] { LWindowShowError(&owner, "-add needs an archive."); }, QMessageBox::Critical},
        {"error alone", [] { LWindowShowError(nullptr, "-add needs an archive."); }, QMessageBox::Critical},
        {"message alone", [] { LWindowShowMessage(nullptr, "All files were extracted.", "Done"); },
         QMessageBox::Information},
    };
    for (const Case& c : cases) {
        AlertVisit visit;
        AnswerNextAlert("OK", false, &visit);
        c.show();
        EXPECT_EQ(visit.title, "Tessary") << c.what;
        EXPECT_EQ(visit.icon, c.icon) << c.what;
        EXPECT_FALSE(visit.text.isEmpty()) << c.what;
    }
}

TEST_F(Alerts, TheAlertIsDrawnOverItsOwnerAtTheOwnersBackingScale) {
    for (int screen : {0, 1}) {
        LWindow owner;
        tessary::test::CreateShown(owner);
        if (screen == 1) LWindowMove(&owner, 1440 + 200, 100, 800, 600);
        tessary::test::RunPendingEvents();
        LMessageBoxParams params;
        params.Init(owner.view, "The archive could not be read.", "Open Failed");
        params.alertStyle = kLAlertStyleCritical;
        AlertVisit visit;
        AnswerNextAlert("OK", false, &visit);
        EXPECT_EQ(LMessageBox(params), 1);
        const double scale = screen == 1 ? 2.0 : 1.0;
        EXPECT_EQ(visit.scale, scale);
        ASSERT_FALSE(visit.picture.isNull());
        // The corner is the window's background; the headline's label holds
        // dark text pixels at the scaled place.
        const QColor background = QApplication::palette().color(QPalette::Window);
        EXPECT_EQ(QColor(visit.picture.pixel(1, 1)), background) << "scale " << scale;
        ASSERT_FALSE(visit.headline.isEmpty());
        const QRect scaled(visit.headline.topLeft() * scale, visit.headline.size() * scale);
        EXPECT_TRUE(HasDarkPixel(visit.picture, scaled)) << "scale " << scale;
    }
}

TEST_F(Alerts, TheProgressWindowIsDrawnAtItsScreensBackingScale) {
    for (int screen : {0, 1}) {
        LWindow owner;
        tessary::test::CreateShown(owner);
        if (screen == 1) LWindowMove(&owner, 1440 + 200, 100, 800, 600);
        tessary::test::RunPendingEvents();
        QImage picture;
        double scale = 0;
        QRect bar;
        LRunProgressTask(owner.view, "Extracting", 0, [&](LWaitable& progress) {
            progress.SetStatusText("Extracting photos.zip", 0);
            progress.SetProgress(0.5);
            progress.WaitForStop(20);
            QWidget* window = TopModalWindow();
            auto* progressBar = window ? window->findChild<QProgressBar*>() : nullptr;
            if (!progressBar) return LTaskResult::Failed;
            bar = QRect(progressBar->mapTo(window, QPoint(0, 0)), progressBar->size());
            QPixmap grabbed = window->grab();
            picture = grabbed.toImage();
            scale = grabbed.devicePixelRatio();
            return LTaskResult::Done;
        });
        const double expected = screen == 1 ? 2.0 : 1.0;
        EXPECT_EQ(scale, expected);
        ASSERT_FALSE(picture.isNull());
        // The window's content view paints the light window background.
        const LRGBColor background = LSystemColors::WindowBackground();
        EXPECT_EQ(QColor(picture.pixel(1, 1)), QColor(background.red >> 8, background.green >> 8, background.blue >> 8));
        // Half the bar is filled with the highlight, the rest is not.
        const int y = static_cast<int>((bar.top() + bar.height() / 2) * expected);
        const QColor filled(picture.pixel(static_cast<int>((bar.left() + bar.width() / 4) * expected), y));
        const QColor empty(picture.pixel(static_cast<int>((bar.left() + bar.width() * 3 / 4) * expected), y));
        EXPECT_GT(filled.blue(), filled.red() + 40) << "scale " << expected;
        EXPECT_LT(std::abs(empty.blue() - empty.red()), 30) << "scale " << expected;
    }
}
