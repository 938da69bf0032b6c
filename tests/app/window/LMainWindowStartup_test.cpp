// The main window's start-up checks, desktop events, web pages and the
// weekly-page timer; the survey's two pages.
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/LWebPages.h"
#include "app/window/MainDialog.h"
#include "foundation/apps/LLaunchAtLogin.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "services/core/LProductServices.h"
#include "services/LVersionCheck.h"
#include "foundation/time/LClock.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LSurveyPages.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::UrlOpenRecorder;
using tessary::test::WaitFor;

namespace {

// Reads one current-user text setting. The buffer starts zeroed and the default is "", so a
// deleted value and one stored as empty both come back as "". A test that expects "" therefore
// can't tell the two apart.
std::string Setting(const char* section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, name, "", value);
    return value;
}

// The kept command line refers to its texts, which live as long as the
// program, as main's do.
void KeepArguments(const std::vector<std::string>& arguments) {
    // A deque, because emplace_back at its end leaves the elements already there in place. In a
    // vector, growth would move the strings, and the pointers taken from short ones would dangle.
    // Nothing is ever removed, so the texts of earlier calls stay valid too.
    static std::deque<std::string> texts;
    std::vector<char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(texts.emplace_back(argument).data());
    // Ends the array with a null pointer as main's argv does. The count passed below is that of
    // the texts alone, so {"tessary"} gives 1 although the array holds two entries.
    pointers.push_back(nullptr);
    LFilterProgramArguments(static_cast<int>(arguments.size()), pointers.data());
}

// The archiver's window as far as the base hands it documents and arguments.
class RecordingMainWindow : public MainDialog {
public:
    // Only notes the path, so the tests can check which documents arrive, and in what order,
    // without archives on disk.
    void OpenDocument(const char* path) override { documents.emplace_back(path); }
    void ProcessStartupArguments(char** argv, int argc) override {
        // Copies the texts out of argv, so a recorded list doesn't depend on the caller's pointers
        // and can be compared as plain strings. Each call adds one list, even when the texts are
        // the same as before.
        std::vector<std::string> list(argv, argv + argc);
        argumentLists.push_back(list);
    }
    std::vector<std::string> documents;
    std::vector<std::vector<std::string>> argumentLists;
};

// Stands in for the product's services while a test runs: it counts or lists the calls and opens
// nothing itself. The lists keep the order of the calls, and scheduled holds the delays in seconds
// just as they were passed.
struct RecordingServices final : LProductServices {
    void OpenThanksForTheWeekPage() override { ++weeklyPages; }
    void ScheduleLikeSurvey(std::int64_t seconds) override { scheduled.push_back(seconds); }
    void RunEndOfSessionServices() override { ++endOfSession; }
    bool OpenProgramSuite(LWindow* owner, const char*) override {
        suiteOwners.push_back(owner);
        return true;
    }
    std::vector<LWindow*> suiteOwners;
    int weeklyPages = 0;
    int endOfSession = 0;
    std::vector<std::int64_t> scheduled;
};

// Gives each test a window that is built but not yet set up, recording services, and settings
// without leftovers. The window comes from a member initializer, so it exists before SetUp
// installs the services and clears the settings. A test that needs another start replaces it with
// a new one. Whatever SetUp swaps in process-wide, TearDown has to put back.
class MainWindowStartup : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        previous_ = LSetProductServices(&services);
        // Counts the requests to quit instead of letting them end the test process. The lambda
        // holds this fixture's address, so it must be taken out again before the fixture is gone.
        LSetApplicationQuitHandler([this] { ++quits; });
        // These values outlive a test, and the start-up code acts on them: a "Thanks" of "1" left
        // by an earlier test would keep the thanks page from opening.
        for (const char* name : {"Thanks", "MacLaunchAtLogin", "MainWindowShownAtStartup", "FirstRunDurationSeconds",
                                 "MinutesRunSinceLastInstall"})
            SettingsDeleteValue(kSettingsCurrentUser, "Settings", name);
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "ShowSurveyNow");
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "ShowSurvey");
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "RefData");
        ClearEndpoints();
        char** kept = LProgramArguments();
        // Keeps the pointers, not copies of the texts, since the texts of a kept command line live
        // as long as the program.
        for (int i = 0; i < LProgramArgumentCount(); ++i) keptBefore_.push_back(kept[i]);
        keptBefore_.push_back(nullptr);
        // The program's name alone is a plain start by the user. Tests that need more arguments
        // call KeepArguments again.
        KeepArguments({"tessary"});
    }
    static void ClearEndpoints() {
        // The tests in this fixture set up only these four hosts. Without them no thanks page
        // opens and no survey is scheduled, so each test, or each row of a table, names just the
        // hosts it is about.
        for (const char* name : {"product-pages", "store", "report", "web"})
            SettingsDeleteValue(kSettingsCurrentUser, "Endpoints", name);
    }
    static void SetEndpoint(const char* name, const char* host) {
        SettingsWriteStringCurrentUser("Endpoints", name, host);
    }
    void TearDown() override {
        ClearEndpoints();
        // The window goes first, while the quit handler and the recording services are still
        // installed, so whatever its destructor calls still reaches live objects. The two lines
        // below then drop the references to this fixture.
        window.reset();
        LSetApplicationQuitHandler(nullptr);
        LSetProductServices(previous_);
        // The kept command line is the process's: the tests after these
        // find it as it was.
        LFilterProgramArguments(static_cast<int>(keptBefore_.size()) - 1, keptBefore_.data());
        WindowTest::TearDown();
    }

    RecordingServices services;
    std::unique_ptr<RecordingMainWindow> window = std::make_unique<RecordingMainWindow>();
    int quits = 0;

private:
    LProductServices* previous_ = nullptr;
    std::vector<char*> keptBefore_;
};

}  // namespace

// Opening documents is put off until the window is set up. Of the lists that come before that, the
// first is kept and the second is dropped, though both events are answered without an error. The
// kept command line is handed over after the documents.
TEST_F(MainWindowStartup, DocumentsThatArriveBeforeTheWindowIsReadyAreOpenedOnceItIs) {
    LAppleEvent first;
    first.kind = LAppleEvent::Kind::OpenDocuments;
    first.documents = {"/tmp/a.zip", "/tmp/b.7z"};
    // Copies the kind along with the list, so only the documents need replacing.
    LAppleEvent second = first;
    second.documents = {"/tmp/c.zip"};
    EXPECT_EQ(window->HandleAppleEvent(first), kLAppleEventNoError);
    EXPECT_EQ(window->HandleAppleEvent(second), kLAppleEventNoError);
    EXPECT_TRUE(window->documents.empty()) << "the window is not up yet";

    KeepArguments({"tessary", "/tmp/a.zip"});
    window->SetUpMainWindow();
    // The documents are not expected to be open when SetUpMainWindow returns, so the test waits
    // for them. The same goes for the command line below.
    ASSERT_TRUE(WaitFor([&] { return !window->documents.empty(); }));
    EXPECT_EQ(window->documents, (std::vector<std::string>{"/tmp/a.zip", "/tmp/b.7z"})) << "only the first list";
    ASSERT_TRUE(WaitFor([&] { return !window->argumentLists.empty(); }));
    EXPECT_EQ(window->argumentLists[0], (std::vector<std::string>{"tessary", "/tmp/a.zip"}))
        << "the command line follows the documents";

    // Once the window is up, documents open at once.
    window->HandleAppleEvent(second);
    EXPECT_EQ(window->documents.back(), "/tmp/c.zip");
}

// Each row plays a shutdown and looks at whether a start at login was registered. With the host
// "pages.test" and an empty "Thanks", the quit registers one and sets "MacLaunchAtLogin" to "1".
// The next start then opens the page, removes the registration and sets the value to "0". With no
// host, or with "Thanks" at "1", nothing is registered and the value stays unset.
TEST_F(MainWindowStartup, AQuitFromTheSystemStartsTheProgramOnceAtLoginForAThanksPageStillToShow) {
    struct Case {
        const char* pages;   // the product-pages host (null: none)
        const char* thanks;  // "Thanks" before the quit
        bool registered;     // a start at login is registered
    } cases[] = {
        {nullptr, "", false},  // nothing to show: no start at login
        {"pages.test", "", true},
        {"pages.test", "1", false},  // already shown
    };
    for (const Case& c : cases) {
        ClearEndpoints();
        if (c.pages) SetEndpoint("product-pages", c.pages);
        SettingsWriteStringCurrentUser("Settings", "Thanks", c.thanks);
        SettingsDeleteValue(kSettingsCurrentUser, "Settings", "MacLaunchAtLogin");
        // A registration belongs to the system and not to the window, so one left by the row
        // before would make this row's check meaningless.
        LRemoveLaunchAtLogin();
        UrlOpenRecorder browser;
        window = std::make_unique<RecordingMainWindow>();
        services.endOfSession = 0;
        quits = 0;
        window->SetUpMainWindow();
        LAppleEvent quit;
        quit.kind = LAppleEvent::Kind::Quit;
        // The reason matters here: with a shutdown the program still quits once, but the services
        // for the end of a session must not run.
        quit.reason = LAppleEvent::QuitReason::Shutdown;
        EXPECT_EQ(window->HandleAppleEvent(quit), kLAppleEventNoError);
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(services.endOfSession, 0) << "the system is going down: no pages";
        EXPECT_FALSE(Setting("Settings", "FirstRunDurationSeconds").empty());
        EXPECT_TRUE(browser.opened().empty());
        EXPECT_EQ(LIsLaunchAtLoginEnabled(), c.registered) << (c.pages ? c.pages : "no host") << c.thanks;
        EXPECT_EQ(Setting("Settings", "MacLaunchAtLogin"), c.registered ? "1" : "");
        if (!c.registered) continue;

        // The start at the next login shows the page and registers nothing more.
        window = std::make_unique<RecordingMainWindow>();
        window->RunStartupExtras();
        // The recorder is the one that watched the quit, so a count of one also shows that the
        // page opened at this start and not earlier.
        ASSERT_EQ(browser.opened().size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        // The query after the "?" is left open.
        EXPECT_EQ(browser.opened()[0].rfind("https://pages.test/software/thanks.html?", 0), 0u) << browser.opened()[0];
        EXPECT_FALSE(LIsLaunchAtLoginEnabled());
        EXPECT_EQ(Setting("Settings", "MacLaunchAtLogin"), "0");
    }
}

// Without referral data the page comes from the product-pages host, and a store host alone opens
// nothing. With referral data it comes from the store host, even when product-pages is set, and
// without a store nothing opens.
TEST_F(MainWindowStartup, TheThanksPageOpensOnlyOnItsConfiguredHostAndNeverOnTheWebSite) {
    // This value comes back in the address as "secsfr=5" in the third row. The expected text stops
    // after "active10s=", so the number that follows is not checked.
    SettingsWriteStringCurrentUser("Settings", "FirstRunDurationSeconds", "5");
    struct Case {
        const char* pages;    // the product-pages host (null: not set)
        const char* store;    // the store host
        const char* refData;  // the installation's referral data
        const char* opened;   // the start of the page opened ("": nothing)
    } cases[] = {
        {nullptr, nullptr, "", ""},  // the default: nothing opens
        {nullptr, "store.test", "", ""},
        {"pages.test", nullptr, "", "https://pages.test/software/thanks.html?software=Tessary&version=12.00MAC&secsfr=5&active10s="},
        {"pages.test", "store.test", "ref=a&refdate=20240101", "https://store.test/software/thanks.html?"},
        {"pages.test", nullptr, "ref=a&refdate=20240101", ""},  // referred: the store only
    };
    for (const Case& c : cases) {
        ClearEndpoints();
        // Set in every row, so the rows that expect nothing also show that the web host is not
        // used as a fallback.
        SetEndpoint("web", "web.test");
        if (c.pages) SetEndpoint("product-pages", c.pages);
        if (c.store) SetEndpoint("store", c.store);
        SettingsWriteStringCurrentUser("Software", "RefData", c.refData);
        SettingsDeleteValue(kSettingsCurrentUser, "Settings", "Thanks");
        UrlOpenRecorder browser;
        window->ShowThanksPage();
        // The mark is written even in the rows where no page opens.
        EXPECT_EQ(Setting("Settings", "Thanks"), "1");
        if (*c.opened == 0) {
            // The message is evaluated only when the check fails, which means the list has an
            // entry. Indexing it here therefore never touches an empty list.
            EXPECT_TRUE(browser.opened().empty()) << browser.opened()[0];
            continue;
        }
        ASSERT_EQ(browser.opened().size(), 1u) << c.opened;
        EXPECT_EQ(browser.opened()[0].rfind(c.opened, 0), 0u) << browser.opened()[0];
        // "Thanks" is now "1", so the second call must leave the count at one.
        window->ShowThanksPage();
        EXPECT_EQ(browser.opened().size(), 1u) << "the thanks page opens once";
    }
}

// ShowThanksPage also decides about the survey. It needs a report host or a product-pages host,
// and the current second then chooses between 45 seconds with "ShowSurveyNow" set, two days
// (172800 seconds), or no survey at all. Builds thirty days old are asked only at times divisible
// by 10.
TEST_F(MainWindowStartup, TheSurveyIsScheduledByTheBuildsAgeAndOnlyWithAHostToSendItTo) {
    SettingsWriteStringCurrentUser("Software", "SVar", "Surveyon");
    // A time divisible by 10 whose quotient by 2 is even, and one more
    // second for an odd quotient.
    const std::int64_t build = static_cast<std::int64_t>(GetBuildDate());
    // Dividing by 20 and multiplying again rounds down to a multiple of 20, at most 19 seconds
    // earlier. If that gave 1000, then 1000 / 2 = 500 is even and means 45 seconds, while 1002 / 2
    // = 501 is odd and means two days. For the older build 1002 is not divisible by 10, so nothing
    // is scheduled, and 1010 / 2 = 505 is odd again.
    const std::int64_t young = (build + 10 * 86400) / 20 * 20;  // ten days after the build
    const std::int64_t old = (build + 30 * 86400) / 20 * 20;    // thirty days after
    struct Case {
        const char* report;  // the report host (null: none)
        const char* pages;   // the product-pages host
        std::int64_t now;
        std::vector<std::int64_t> scheduled;
        const char* showNow;
    } cases[] = {
        {nullptr, nullptr, young, {}, ""},                   // no host: never
        {"report.test", nullptr, young, {45}, "1"},          // k even: 45 seconds, and now
        {"report.test", nullptr, young + 2, {172800}, ""},  // k odd: two days
        {nullptr, "pages.test", young + 4, {45}, "1"},
        {"report.test", nullptr, old + 2, {}, ""},  // an older build asks every tenth second
        {"report.test", nullptr, old, {45}, "1"},
        {"report.test", nullptr, old + 10, {172800}, ""},
    };
    for (const Case& c : cases) {
        ClearEndpoints();
        if (c.report) SetEndpoint("report", c.report);
        if (c.pages) SetEndpoint("product-pages", c.pages);
        SettingsDeleteValue(kSettingsCurrentUser, "Settings", "Thanks");
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "ShowSurveyNow");
        services.scheduled.clear();
        const std::int64_t now = c.now;
        // Fixes the time for this one call, so the outcome depends on the row and not on when the
        // test runs. The old clock is put back straight after it, before any check.
        auto previous = LSetClock([now] { return now; });
        UrlOpenRecorder browser;
        window->ShowThanksPage();
        LSetClock(previous);
        // The message prints the row's time as seconds since the build, which tells which row
        // failed.
        EXPECT_EQ(services.scheduled, c.scheduled) << c.now - build;
        EXPECT_EQ(Setting("Software", "ShowSurveyNow"), c.showNow) << c.now - build;
    }
    // SetUp does not clear this value, so the test that wrote it removes it.
    SettingsDeleteValue(kSettingsCurrentUser, "Software", "SVar");
}

// The window itself is the owner of the suite. The opening is counted under "oi" and leaves "oe"
// unset.
TEST_F(MainWindowStartup, TheSuiteFromTheToolBarOpensOverTheWindowAndCountsAsOpenedInside) {
    // Removes the whole section, so the count below starts from nothing and "1" means this one
    // opening.
    SettingsDeleteKey(kSettingsCurrentUser, "SuiteUsage");
    window->SetUpMainWindow();
    // The tool bar's button sends the command with detail 0.
    window->OnCommand(kLCommandProgramSuite, 0);
    EXPECT_EQ(services.suiteOwners, (std::vector<LWindow*>{window.get()}));
    EXPECT_EQ(Setting("SuiteUsage", "oi"), "1");
    EXPECT_TRUE(Setting("SuiteUsage", "oe").empty());
}

// A start with "-surveysched" and a waiting request returns false, which ends the launch. It
// leaves "ShowSurvey" at "1" and sets the scheduled-launch flag.
TEST_F(MainWindowStartup, ASurveyStartEndsTheLaunchWhenTheSurveyIsDueLater) {
    SetEndpoint("report", "report.test");
    KeepArguments({"tessary", "-surveysched"});
    SettingsWriteStringCurrentUser("Software", "ShowSurveyNow", "1");
    EXPECT_FALSE(window->RunStartupChecks());
    EXPECT_EQ(Setting("Software", "ShowSurvey"), "1");
    EXPECT_TRUE(LIsScheduledLaunchFlagSet());

    // Only the command line and the window change here and the settings stay as they are, so the
    // different result comes from the missing argument.
    KeepArguments({"tessary"});
    window = std::make_unique<RecordingMainWindow>();
    EXPECT_TRUE(window->RunStartupChecks()) << "a user's start goes on";
}

// The test calls the timer's callback itself instead of waiting for it. The flag stays set through
// a second activation, and the callback opens one weekly page and clears the flag.
TEST_F(MainWindowStartup, TheWeeklyPageTimerIsArmedOnceAndFreedByItsCallback) {
    window->OnActivate();
    EXPECT_TRUE(window->thanksTimerStarted);
    window->OnActivate();
    window->OnThanksTimer();
    EXPECT_EQ(services.weeklyPages, 1);
    EXPECT_FALSE(window->thanksTimerStarted) << "the next activation arms it again";
    window->OnActivate();
    EXPECT_TRUE(window->thanksTimerStarted);
}

TEST_F(MainWindowStartup, CommandLinesOfOneArgumentBringTheWindowForwardAndOthersGoToTheArchiver) {
    window->SetUpMainWindow();
    // Lets the work of the start-up arrive first. The list is then emptied, so what is counted
    // below comes from RunCommandLine alone.
    ASSERT_TRUE(WaitFor([&] { return !window->argumentLists.empty() || window->shown; }));
    window->argumentLists.clear();
    window->RunCommandLine(std::vector<std::string>{"tessary"});
    window->RunCommandLine(std::vector<std::string>{"tessary", "-surveysched"});
    EXPECT_TRUE(services.scheduled.empty()) << "no survey host: the survey is not asked";
    SetEndpoint("report", "report.test");
    // The same command line as before, now with a host, schedules the survey in 120 seconds. The
    // list holds just this entry because the earlier call added none, and neither call reaches the
    // archiver.
    window->RunCommandLine(std::vector<std::string>{"tessary", "-surveysched"});
    EXPECT_TRUE(window->argumentLists.empty());
    EXPECT_EQ(services.scheduled, (std::vector<std::int64_t>{120}));
    // With two arguments after the program's name, the whole list goes to the archiver, the name
    // included.
    window->RunCommandLine(std::vector<std::string>{"tessary", "-unzip", "/tmp/a.zip"});
    ASSERT_EQ(window->argumentLists.size(), 1u);
    EXPECT_EQ(window->argumentLists[0], (std::vector<std::string>{"tessary", "-unzip", "/tmp/a.zip"}));
}

// Bytes outside the safe set become "%" and two upper-case hex digits, so a character of two UTF-8
// bytes gives two escapes. The result holds at most 259 characters. 258 letters and a space would
// need 258 + 3 = 261, so the escape is left out entirely instead of being cut to "%", while 300
// plain letters are simply cut at 259.
TEST(UrlEncode, KeepsTheSafeCharactersAndCutsWholeEscapes) {
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"a b&c", "a%20b%26c"},
        {"Az09!-._~", "Az09!-._~"},
        {"\xC3\xA9/", "%C3%A9%2F"},
        {std::string(258, 'x') + " ", std::string(258, 'x')},  // "%20" does not fit whole
        {std::string(300, 'y'), std::string(259, 'y')},
    };
    for (const Case& c : cases) {
        char out[kLShortStringSize];
        UrlEncode(c.text.c_str(), out);
        EXPECT_EQ(out, c.encoded) << c.text;
    }
}

TEST(WebPages, HelpCommandsOpenTheirPages) {
    UrlOpenRecorder browser;
    for (std::int32_t command : {9005, 9006, 9007, 9009, 9015, 9031}) EXPECT_TRUE(LOpenWebPageForCommand(command));
    // An unknown command returns false and must open nothing. The list below proves it: six pages
    // for the six commands and one for the suggestion.
    EXPECT_FALSE(LOpenWebPageForCommand(3001));
    // The "&" has to be escaped, or the rest of the text would be read as another parameter of the
    // address.
    LOpenSuggestionPage("faster & smaller");
    EXPECT_EQ(browser.opened(),
              (std::vector<std::string>{
                  "https://www.orvelsoftware.com/zip/index.html",
                  "https://www.orvelsoftware.com/zip/support.html",
                  "https://www.orvelsoft.net/suggestions/index.html?software=Tessary&version=12.00MAC",
                  "https://www.orvelsoft.net/index.html",
                  "https://www.orvelsoft.net/general/privacy.html",
                  "https://twitter.com/orvelsoftware",
                  "https://www.orvelsoft.net/suggestions/index.html?software=Tessary&version=12.00MAC"
                  "&suggestion=faster%20%26%20smaller",
              }));
}

namespace {

// A variable outside the test, so the chooser can read it without a capture. The chooser stays
// installed after the test ends, when a local variable would be gone.
bool theSurveyDark = false;

// Gives "" both when the page has no such control and when the control has no button. The survey
// test uses this to show that an answer is missing.
std::string LinkText(LWindow* page, std::int32_t id) {
    auto* host = LFindControl<LCocoaCommandLinkButton>(page, id);
    return host && host->CmdLinkBtn() ? host->CmdLinkBtn()->Title() : "";
}

struct Rect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

Rect RectOf(LWindow* page, std::int32_t id) {
    Rect r;
    page->GetControlRect(id, &r.x, &r.y, &r.width, &r.height);
    return r;
}

// Lightness of the page's background, and whether something much darker
// or lighter (text, frames) is drawn inside the rectangle.
bool DrawnOn(const QImage& image, const QRect& area) {
    // Samples a point near the right edge at half the height, which has to be free of controls for
    // the comparison to mean anything.
    const int background = image.pixelColor(image.width() - 3, image.height() / 2).lightness();
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            // Lightness runs from 0 to 255. On a background of 240 only pixels darker than 160
            // count, so faint shading is not taken for text or a frame.
            if (std::abs(image.pixelColor(x, y).lightness() - background) > 80) return true;
        }
    }
    return false;
}

}  // namespace

// Runs the survey's wizard twice, under a light and a dark desktop, and compares texts, positions
// and pictures. A last run without a waiting request then checks the other wording of the third
// answer.
TEST_F(MainWindowStartup, TheSurveyPagesAskTheQuestionAndTakeAComment) {
    for (const bool dark : {false, true}) {
        theSurveyDark = dark;
        LSetDarkThemeChooser([] { return theSurveyDark; });
        // Changing the flag alone is not enough: the refresh makes the framework ask the chooser
        // again.
        LRefreshDarkTheme();
        // A survey that was asked for offers to ask next time; the request
        // is used up by the page.
        SettingsWriteStringCurrentUser("Software", "ShowSurveyNow", "1");
        std::vector<std::string> answers;
        Rect text, first, second, third, edit, note;
        // Both start at the value the checks reject, so a script that stops early can't pass by
        // accident.
        bool multiLine = false, laterMade = true;
        QImage questionImage, commentImage;
        tessary::test::ScriptedModalResponder responder;
        // RunLikeSurvey doesn't return while the wizard is open, so the script is prepared first
        // and runs from inside that call. It copies what it sees into the variables outside,
        // because the pages can't be relied on once the wizard has closed. A failed ASSERT in here
        // leaves only this lambda.
        responder.Then([&](LWindow& window) {
            LWizard& wizard = static_cast<LWizard&>(window);
            ASSERT_TRUE(WaitFor([&] { return window.shown && wizard.CurrentPage() != nullptr; }));
            LWizardPage* page = wizard.CurrentPage();
            for (std::int32_t id : {kLSurveyLikeIt, kLSurveyComment, kLSurveyNoThanks}) answers.push_back(LinkText(page, id));
            laterMade = LFindControl<LCocoaCommandLinkButton>(page, kLSurveyLater) != nullptr;
            text = RectOf(page, 111);
            first = RectOf(page, kLSurveyLikeIt);
            second = RectOf(page, kLSurveyComment);
            third = RectOf(page, kLSurveyNoThanks);
            questionImage = tessary::test::TopModalWindow()->grab().toImage();
            questionImage.save(QString("survey-question-%1.png").arg(dark ? "dark" : "light"));
            page->SendCommand(kLSurveyComment);
            ASSERT_TRUE(WaitFor([&] { return wizard.CurrentIndex() == 1; }));
            // The wizard has moved on to its second page, so the pointer to the first one no
            // longer serves for the lookups below.
            page = wizard.CurrentPage();
            edit = RectOf(page, kLSurveyCommentEdit);
            note = RectOf(page, kLSurveyCommentLabel);
            LCocoaEditViewImpl* box = LGetEditViewImpl(page, kLSurveyCommentEdit);
            ASSERT_NE(box, nullptr);
            box->setFocus();
            QTest::keyClicks(box, "Too slow");
            // Return has to start a new line in the box and not press one of the wizard's buttons.
            // The text compared below shows that it did.
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, "on big files");
            multiLine = box->toPlainText() == "Too slow\non big files";
            commentImage = tessary::test::TopModalWindow()->grab().toImage();
            commentImage.save(QString("survey-comment-%1.png").arg(dark ? "dark" : "light"));
            // Closes the wizard, which lets RunLikeSurvey return to the test.
            wizard.SendCommand(kLCommandCancel);
        });
        window->RunLikeSurvey();
        EXPECT_TRUE(responder.ScriptDone());
        EXPECT_EQ(answers, (std::vector<std::string>{"Yes, I liked Tessary.", "No, I did not like it or had problems.",
                                                     "Ask me next time."}));
        EXPECT_FALSE(laterMade);
        EXPECT_EQ(Setting("Software", "ShowSurveyNow"), "");
        // w = 520 points less 2 x round(1.25 h); gap g = round(0.59 v);
        // answers 50 points high, one step (g + 50) apart.
        LWindow probe;
        const std::int32_t w = 520 - 2 * static_cast<std::int32_t>(1.25 * probe.dialogUnitX + 0.5);
        // Adding 0.5 before the cast rounds a positive number to the nearest whole one. With units
        // of 8 across and 16 down, the width is 520 - 2 x 10 = 500. The gap is 9.44 rounded to 9,
        // so the answers start 59 points apart.
        const std::int32_t g = static_cast<std::int32_t>(0.59 * probe.dialogUnitY + 0.5);
        EXPECT_EQ(text.width, w);
        EXPECT_GT(text.height, 0);
        EXPECT_EQ(first.y, text.y + text.height + g);
        EXPECT_EQ(first.width, w);
        EXPECT_EQ(first.height, 50);
        EXPECT_EQ(second.y, first.y + g + 50);
        EXPECT_EQ(third.y, second.y + g + 50);
        EXPECT_EQ(edit.width, w);
        EXPECT_EQ(edit.height, 160);
        EXPECT_EQ(note.y, edit.y + 160 + g);
        EXPECT_TRUE(multiLine);
        // The grabs show the question, the answers' frames, the comment box
        // and its note.
        ASSERT_FALSE(questionImage.isNull());
        ASSERT_FALSE(commentImage.isNull());
        // The wizard keeps its light look on a dark desktop, as the
        // framework's wizards do.
        const QColor background = questionImage.pixelColor(questionImage.width() - 3, questionImage.height() / 2);
        EXPECT_GT(background.lightness(), 200);
        EXPECT_TRUE(DrawnOn(questionImage, QRect(30, 80, 400, 40)));
        EXPECT_TRUE(DrawnOn(questionImage, QRect(30, 120, 400, 200)));
        EXPECT_TRUE(DrawnOn(commentImage, QRect(30, 80, 400, 60)));
        EXPECT_TRUE(DrawnOn(commentImage, QRect(30, 260, 400, 60)));
    }
    // The chooser still reads this flag, so it goes back to light and is refreshed for the run
    // below and for later tests.
    theSurveyDark = false;
    LRefreshDarkTheme();

    // Without the request the third answer runs the survey again now.
    std::vector<std::string> third;
    tessary::test::ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        LWizard& wizard = static_cast<LWizard&>(window);
        ASSERT_TRUE(WaitFor([&] { return window.shown && wizard.CurrentPage() != nullptr; }));
        third.push_back(LinkText(wizard.CurrentPage(), kLSurveyLater));
        // The loop's last run used up the request, so now the "later" control carries the third
        // answer and the "no thanks" control is missing. Its text is therefore expected to be "".
        third.push_back(LinkText(wizard.CurrentPage(), kLSurveyNoThanks));
        wizard.SendCommand(kLCommandCancel);
    });
    window->RunLikeSurvey();
    EXPECT_EQ(third, (std::vector<std::string>{"I don't remember (run it for me again now).", ""}));
}
