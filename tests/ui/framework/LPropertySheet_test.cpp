// Property sheets and wizards: pages in a tab view, OK asked of the pages
// that were shown, and the wizard's buttons and page order.
#include "ui/framework/LPropertySheet.h"

#include <QFont>
#include <QWidget>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LProgressBarFunctions.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LWizard.h"

using tessary::test::ScriptedModalResponder;
using tessary::test::WaitFor;

namespace {

// The tests run property sheets and wizards modally and look at them from inside. Run and Create
// return only when the dialog ends, so a script is handed to ScriptedModalResponder beforehand and
// plays the user while the dialog is up. The script copies what it sees into locals of the test,
// which are compared after the dialog has gone. The pages count the calls made to them, which
// shows whom the sheet or wizard asked and how often.
class Pages : public tessary::test::WindowTest {};

// A page that counts what the sheet or wizard asks of it.
template <class Base>
class CountingPageOf : public Base {
public:
    int oks = 0;
    int cancels = 0;
    int activations = 0;
    // The answer OnOK gives. It can be changed while the dialog is up, which lets a page refuse
    // once and then agree.
    bool accept = true;
    // Read only by WizardPage; setting it on a SheetPage has no effect.
    bool enabled = true;

    void OnInitDialog() override { LTextStaticCreateForLayout(this, 1, "A setting", LTextStaticFormat{}); }
    bool OnOK() override {
        // Counted before the answer is given, so a refused OK counts as well as an accepted one.
        ++oks;
        return accept;
    }
    bool OnCancel() override {
        ++cancels;
        return true;
    }
    void OnSetActive() override { ++activations; }
};
using SheetPage = CountingPageOf<LPropertyPage>;

class WizardPage : public CountingPageOf<LWizardPage> {
public:
    // Lets a test take a page out of the wizard's order by clearing enabled before the wizard
    // runs.
    bool IsPageEnabled() override { return enabled; }
};

bool ControlShown(LWindow& window, std::int32_t id) { return LControlIsShown(&window, id); }

}  // namespace

TEST_F(Pages, TheSheetIsAsWideAsItsTabsAndOkSelectsAShownPageThatRefuses) {
    LPropertySheet sheet;
    SheetPage general, extract, advanced;
    sheet.AddPage(&general, 100, 80, "General");
    sheet.AddPage(&extract, 100, 80, "Extract");
    sheet.AddPage(&advanced, 100, 120, "Advanced");

    ScriptedModalResponder responder;
    std::int32_t width = 0, height = 0, expectedWidth = 0;
    int selectedAfterRefusal = -1;
    bool stayedOpen = false;
    responder.Then([&](LWindow& window) {
        // The width is the frame's, the height the content's.
        width = LTopLevelOf(&window)->FrameRect().width();
        LWindowGetSize(&window, nullptr, &height);
        // The expected width is a margin of 16 on both sides plus, for each tab, its label and 24.
        // The label widths are asked of the tab view because they depend on the font.
        expectedWidth = 2 * 16;
        for (int i = 0; i < 3; ++i) expectedWidth += LTabViewGetLabelWidth(&sheet, kLSheetTabViewId, i) + 24;
        // Going to Extract and back makes it a shown page while leaving General selected. Advanced
        // stays unshown, and the selection has to move from 0 to 1 for the refusal to be noticed.
        LTabViewSelect(&sheet, kLSheetTabViewId, 1);
        LTabViewSelect(&sheet, kLSheetTabViewId, 0);
        extract.accept = false;
        window.SendCommand(kLCommandOK);
        // Read straight after the command, before extract is made to accept and the second OK ends
        // the sheet.
        stayedOpen = window.IsAlive();
        selectedAfterRefusal = LTabViewGetSelected(&sheet, kLSheetTabViewId);
        extract.accept = true;
        window.SendCommand(kLCommandOK);
    });
    EXPECT_TRUE(sheet.Run(nullptr, "Options", 0));
    // Makes sure the width check means something: the tabs must need more than a page of 100 with
    // its two margins, 132 in all, or the page width could have decided the result.
    EXPECT_GT(expectedWidth, 2 * 16 + 100) << "the labels are wider than the pages";
    EXPECT_EQ(width, expectedWidth);
    // This comes to 21 + 16 + 144 + 16 = 197. The page height in it is the 80 of General and
    // Extract; the 120 of Advanced does not enter.
    EXPECT_EQ(height, 21 + 16 + (80 + 4 * 16) + 16);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(selectedAfterRefusal, 1);
    EXPECT_EQ(advanced.oks, 0) << "a page never shown is not asked";
    EXPECT_FALSE(advanced.activated);
    // Two OKs reached this page, the one it refused and the one it accepted. General comes before
    // it and accepted both times, so it also stands at 2.
    EXPECT_EQ(extract.oks, 2);
    EXPECT_EQ(general.oks, 2);
    EXPECT_EQ(general.view, nullptr) << "pages go with the sheet";
}

TEST_F(Pages, ClosingAPageEndsItsSheetAsACancel) {
    LPropertySheet sheet;
    SheetPage page;
    sheet.AddPage(&page, 200, 100, "General");
    ScriptedModalResponder responder;
    // The page is closed, not the sheet, so the sheet has to end itself for Run to return; it does
    // so without asking the page's OnOK.
    responder.Then([&](LWindow&) { page.Close(); });
    EXPECT_FALSE(sheet.Run(nullptr, "Options", 0));
    EXPECT_EQ(page.oks, 0);
}

TEST_F(Pages, AOnePageWizardShowsFinishOnly) {
    LWizard wizard;
    WizardPage only;
    wizard.AddPage(&only, "Welcome", "Set up the program", 150, 80, false);
    ScriptedModalResponder responder;
    // Each flag starts as the opposite of what is expected, so a script that never got to read the
    // buttons fails the checks.
    bool finish = false, next = true, back = true, help = true;
    QFont title, subtitle;
    responder.Then([&](LWindow& window) {
        // The script can start before the wizard has put up its first page, so it waits for one
        // before reading controls.
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        finish = ControlShown(window, kLCommandFinish);
        next = ControlShown(window, kLCommandOK);
        back = ControlShown(window, kLCommandBack);
        help = ControlShown(window, kLCommandHelp);
        // The fonts are copied while the header widgets exist; the checks run after the wizard has
        // ended.
        title = LQtWidget(only.headerTitle)->font();
        subtitle = LQtWidget(only.headerSubtitle)->font();
        window.SendCommand(kLCommandFinish);
    });
    EXPECT_TRUE(wizard.Create(nullptr, "Setup"));
    // The header: the title bold at the system size, the subtitle at 11.
    EXPECT_TRUE(title.bold());
    EXPECT_EQ(title.pixelSize(), 13);
    EXPECT_FALSE(subtitle.bold());
    EXPECT_EQ(subtitle.pixelSize(), 11);
    EXPECT_TRUE(finish);
    EXPECT_FALSE(next);
    EXPECT_FALSE(back);
    EXPECT_FALSE(help);
    EXPECT_EQ(only.oks, 1);
}

TEST_F(Pages, NarrowPagesWidenTheWizardToItsButtonRow) {
    LWizard wizard;
    WizardPage first, second;
    // Pages 40 wide are far too narrow for the buttons, so the row has to set the width. The last
    // argument is true here and the help button is expected; the one-page test passes false and
    // expects none.
    wizard.AddPage(&first, "Step", "", 40, 30, true);
    wizard.AddPage(&second, "Step", "", 40, 30, true);
    ScriptedModalResponder responder;
    std::int32_t helpRight = 0, cancelLeft = 0, nextRight = 0, width = 0;
    bool helpShown = false;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        // The same four variables are reused for each button, so the edge that matters is saved
        // before the next call overwrites them.
        window.GetControlRect(kLCommandHelp, &x, &y, &w, &h);
        helpRight = x + w;
        helpShown = ControlShown(window, kLCommandHelp);
        window.GetControlRect(kLCommandCancel, &x, &y, &w, &h);
        cancelLeft = x;
        window.GetControlRect(kLCommandOK, &x, &y, &w, &h);
        nextRight = x + w;
        LWindowGetSize(&window, &width, nullptr);
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(wizard.Create(nullptr, "Setup"));
    EXPECT_TRUE(helpShown);
    EXPECT_GT(cancelLeft, helpRight) << "Cancel clear of the help button";
    EXPECT_LE(nextRight, width) << "Next inside the window";
    // Not an exact match: the window may be wider than the row but never narrower.
    EXPECT_GE(width, wizard.ButtonRowWidth());
}

TEST_F(Pages, NextAndBackSkipDisabledPagesAndNextOnTheLastEndsTheWizard) {
    LWizard wizard;
    WizardPage first, skipped, middle, last;
    skipped.enabled = false;
    // All four pages are added, the disabled one too, so indexes count it: middle is 2 and last is
    // 3.
    for (WizardPage* page : {&first, &skipped, &middle, &last}) wizard.AddPage(page, "Step", "", 150, 80, true);
    ScriptedModalResponder responder;
    std::vector<int> visited;
    bool firstHasBack = true, middleHasBack = false;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        visited.push_back(wizard.CurrentIndex());
        firstHasBack = ControlShown(window, kLCommandBack);
        window.SendCommand(kLCommandOK);
        // The index is read right after the command, so the page change has to be complete when
        // SendCommand returns.
        visited.push_back(wizard.CurrentIndex());
        middleHasBack = ControlShown(window, kLCommandBack);
        window.SendCommand(kLCommandBack);
        visited.push_back(wizard.CurrentIndex());
        // Two Nexts in a row go from 0 by way of 2 to 3. Only the final index is recorded, so the
        // second visit to middle is missing from visited.
        window.SendCommand(kLCommandOK);
        window.SendCommand(kLCommandOK);
        visited.push_back(wizard.CurrentIndex());
        window.SendCommand(kLCommandOK);  // Next on the last page
    });
    EXPECT_TRUE(wizard.Create(nullptr, "Setup"));
    EXPECT_EQ(visited, (std::vector<int>{0, 2, 0, 3}));
    EXPECT_FALSE(firstHasBack);
    EXPECT_TRUE(middleHasBack);
    EXPECT_EQ(skipped.activations, 0);
    EXPECT_EQ(skipped.view, nullptr) << "never made";
    // Next was pressed twice on the first page, once before and once after the Back, and each
    // press asked OnOK. Middle was left once by Back and once by Next, and only the latter
    // counted.
    EXPECT_EQ(first.oks, 2);
    EXPECT_EQ(middle.oks, 1) << "Back does not ask OnOK";
    EXPECT_EQ(last.oks, 1);
}

namespace {

// A progress page whose task polls until it is cancelled.
class CountingProgressPage : public LProgressWizardPage {
public:
    void OnInitDialog() override {
        // The lines start out as "stale", so an empty second line can only mean that the page
        // cleared it.
        for (std::int32_t id : statusIds) LTextStaticCreateForLayout(this, id, "stale", LTextStaticFormat{});
        LProgressBarCreate(this, barId);
        LProgressWizardPage::OnInitDialog();
    }
    void RunTask() override {
        sessionShared = HasSession();
        SetProgressText("Downloading", 0);
        // Text for index 3 must not turn up in either of the two lines the test reads.
        SetProgressText("ignored", 3);
        SetProgress(0.25);
        // Called after the texts and the bar are set and before the first poll, so anything it
        // schedules finds them in place. The loop that follows does nothing but ask IsSignalled,
        // so a timer started here can fire only from within that call.
        if (whileRunning) whileRunning();
        while (!IsSignalled()) polled = true;
        // Reached only when the polling loop ends by itself, which shows that Cancel lets the task
        // return.
        finished = true;
    }
    bool polled = false;
    std::function<void()> whileRunning;  // called once the task has started
    bool finished = false;
    bool sessionShared = false;
};

}  // namespace

TEST_F(Pages, AProgressPageRunsItsTaskWhenShownIntoItsDefaultControls) {
    LWizard wizard;
    WizardPage intro;
    CountingProgressPage progress;
    wizard.AddPage(&intro, "Welcome", "", 150, 80, false);
    wizard.AddPage(&progress, "Installing", "", 150, 80, false);
    // Checked before the wizard runs: this is the bar id the page has without being given one, and
    // OnInitDialog creates the bar under it.
    EXPECT_EQ(progress.barId, 15605);
    ScriptedModalResponder responder;
    std::string line1, line2;
    int bar = 0;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        // The task runs from its timer once its page is shown; Cancel comes
        // while it polls.
        progress.whileRunning = [&] {
            // The delay puts this after RunTask has moved on to polling. The controls are read
            // before Cancel is sent, while the page still exists.
            QTimer::singleShot(20, [&] {
                char text[kLShortStringSize];
                progress.GetControlText(15602, text);
                line1 = text;
                progress.GetControlText(15603, text);
                line2 = text;
                bar = tessary::test::ProgressOf(progress, 15605);
                window.SendCommand(kLCommandCancel);
            });
        };
        // Next leaves the intro for the progress page and so leads to the task; whileRunning has
        // to be set before this.
        window.SendCommand(kLCommandOK);
    });
    EXPECT_FALSE(wizard.Create(nullptr, "Setup"));
    EXPECT_TRUE(progress.polled);
    EXPECT_TRUE(progress.finished);
    EXPECT_TRUE(progress.sessionShared);
    EXPECT_EQ(line1, "Downloading");
    EXPECT_EQ(line2, "") << "cleared at the start";
    // SetProgress takes a fraction and the bar is read in hundredths: 0.25 gives 25.
    EXPECT_EQ(bar, 25);
}

TEST_F(Pages, AProgressPagesErrorIsTheProgramsErrorBoxAndTheTaskGoesOn) {
    LWizard wizard;
    WizardPage intro;
    CountingProgressPage progress;
    wizard.AddPage(&intro, "Welcome", "", 150, 80, false);
    wizard.AddPage(&progress, "Installing", "", 150, 80, false);
    tessary::test::ScriptedAnswerer answerer;
    // The answer is queued before the wizard runs, because the box opens in the middle of the task
    // and needs one there.
    answerer.AnswerBox(1);
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        progress.whileRunning = [&] {
            progress.ReportError("The download broke off.");
            // Scheduled only after ReportError has returned, so Cancel cannot arrive before the
            // error is dealt with. It fires once the task polls, which the task reaches only by
            // going on after the error.
            QTimer::singleShot(0, [&] { window.SendCommand(kLCommandCancel); });
        };
        window.SendCommand(kLCommandOK);
    });
    EXPECT_FALSE(wizard.Create(nullptr, "Setup"));
    EXPECT_TRUE(progress.finished);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Tessary");
    EXPECT_EQ(answerer.boxes()[0].text, "The download broke off.");
    EXPECT_EQ(answerer.boxes()[0].alertStyle, kLAlertStyleCritical);
    EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"OK"}));
}
