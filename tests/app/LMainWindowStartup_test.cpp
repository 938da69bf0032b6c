// The main window's start-up checks, desktop events, web pages and the
// weekly-page timer.
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/LWebPages.h"
#include "app/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "services/LProductServices.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::UrlOpenRecorder;
using tessary::test::WaitFor;

namespace {

// Reads a setting of the given section as text, with the empty string for a value that is not
// stored.
std::string Setting(const char* section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, name, "", value);
    return value;
}

// The kept command line refers to its texts, which live as long as the
// program, as main's do.
void KeepArguments(const std::vector<std::string>& arguments) {
    // A deque, since emplace_back() leaves its existing elements where they are. The pointers
    // handed out by earlier calls stay valid, while a growing vector would move its strings and
    // break them. Nothing is ever removed from it.
    static std::deque<std::string> texts;
    std::vector<char*> pointers;
    // Points into the kept copy and not into arguments, which may be a temporary that ends with
    // the call.
    for (const std::string& argument : arguments) pointers.push_back(texts.emplace_back(argument).data());
    // Ends the list with a null pointer as argv does, without counting it: {"tessary"} gives a
    // count of 1 and two pointers.
    pointers.push_back(nullptr);
    LFilterProgramArguments(static_cast<int>(arguments.size()), pointers.data());
}

// The archiver's window as far as the base hands it documents and arguments.
class RecordingMainWindow : public MainDialog {
public:
    void OpenDocument(const char* path) override { documents.emplace_back(path); }
    void ProcessStartupArguments(char** argv, int argc) override {
        // Copies argc texts out of argv, so the record does not depend on how long the caller
        // keeps them.
        std::vector<std::string> list(argv, argv + argc);
        argumentLists.push_back(list);
    }
    std::vector<std::string> documents;
    std::vector<std::vector<std::string>> argumentLists;
};

// Takes the place of the product services and notes the calls, so tests can check which pages and
// surveys were asked for without opening or scheduling them.
struct RecordingServices final : LProductServices {
    void OpenThanksForTheWeekPage() override { ++weeklyPages; }
    void ScheduleLikeSurvey(std::int64_t seconds) override { scheduled.push_back(seconds); }
    void RunEndOfSessionServices() override { ++endOfSession; }
    int weeklyPages = 0;
    int endOfSession = 0;
    std::vector<std::int64_t> scheduled;
};

// Gives each test the state of a first start: recording services, a counting quit handler, no
// start-up settings and a command line holding just the program's name. The command line and the
// services are global, so TearDown() puts them back for the tests that follow.
class MainWindowStartup : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The setter hands back the services that were in place, which TearDown() needs to restore
        // them.
        previous_ = LSetProductServices(&services);
        LSetApplicationQuitHandler([this] { ++quits; });
        for (const char* name : {"Thanks", "MacLaunchAtLogin", "MainWindowShownAtStartup", "FirstRunDurationSeconds",
                                 "MinutesRunSinceLastInstall"})
            SettingsDeleteValue(kSettingsCurrentUser, "Settings", name);
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "ShowSurveyNow");
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "ShowSurvey");
        KeepArguments({"tessary"});
    }
    void TearDown() override {
        // The window is destroyed while the quit handler and the recording services are still
        // installed, so a call it makes on its way out still reaches the fixture.
        window.reset();
        LSetApplicationQuitHandler(nullptr);
        LSetProductServices(previous_);
        KeepArguments({"tessary"});
        WindowTest::TearDown();
    }

    RecordingServices services;
    // Built together with the fixture, so before SetUp() runs. It has no documents, arguments or
    // visible window until a test calls SetUpMainWindow().
    std::unique_ptr<RecordingMainWindow> window = std::make_unique<RecordingMainWindow>();
    int quits = 0;

private:
    LProductServices* previous_ = nullptr;
};

}  // namespace

TEST_F(MainWindowStartup, DocumentsThatArriveBeforeTheWindowIsReadyAreOpenedOnceItIs) {
    LAppleEvent first;
    first.kind = LAppleEvent::Kind::OpenDocuments;
    first.documents = {"/tmp/a.zip", "/tmp/b.7z"};
    LAppleEvent second = first;
    second.documents = {"/tmp/c.zip"};
    // Both events are accepted without an error although nothing can be opened yet.
    EXPECT_EQ(window->HandleAppleEvent(first), kLAppleEventNoError);
    EXPECT_EQ(window->HandleAppleEvent(second), kLAppleEventNoError);
    EXPECT_TRUE(window->documents.empty()) << "the window is not up yet";

    KeepArguments({"tessary", "/tmp/a.zip"});
    window->SetUpMainWindow();
    ASSERT_TRUE(WaitFor([&] { return !window->documents.empty(); }));
    // The first list is kept whole and the second is not added to it: /tmp/c.zip must be absent
    // here, though its event reported no error.
    EXPECT_EQ(window->documents, (std::vector<std::string>{"/tmp/a.zip", "/tmp/b.7z"})) << "only the first list";
    ASSERT_TRUE(WaitFor([&] { return !window->argumentLists.empty(); }));
    EXPECT_EQ(window->argumentLists[0], (std::vector<std::string>{"tessary", "/tmp/a.zip"}))
        << "the command line follows the documents";

    // Once the window is up, documents open at once.
    window->HandleAppleEvent(second);
    EXPECT_EQ(window->documents.back(), "/tmp/c.zip");
}

TEST_F(MainWindowStartup, AQuitFromTheSystemBeforeTheThanksPageRegistersTheStartAtLogin) {
    window->SetUpMainWindow();
    LAppleEvent quit;
    quit.kind = LAppleEvent::Kind::Quit;
    // The reason matters: with Shutdown the quit goes through at once but skips the end-of-session
    // services, which the check on endOfSession shows.
    quit.reason = LAppleEvent::QuitReason::Shutdown;
    EXPECT_EQ(window->HandleAppleEvent(quit), kLAppleEventNoError);
    EXPECT_EQ(quits, 1);
    // "Thanks" was deleted in SetUp(), so the page still has to be shown. The quit stores "1" here
    // to have the program started at the next login.
    EXPECT_EQ(Setting("Settings", "MacLaunchAtLogin"), "1");
    EXPECT_EQ(services.endOfSession, 0) << "the system is going down: no pages";
    EXPECT_FALSE(Setting("Settings", "FirstRunDurationSeconds").empty());

    // The next start shows the thanks page and takes the registration away.
    window = std::make_unique<RecordingMainWindow>();
    // Must exist before SetUpMainWindow(), since the page is opened during that call: the count is
    // checked right after it with no wait.
    UrlOpenRecorder browser;
    window->SetUpMainWindow();
    ASSERT_EQ(browser.opened().size(), 1u);
    // rfind() with position 0 can match at the very start alone, so this checks the prefix and
    // leaves the query after the question mark open.
    EXPECT_EQ(browser.opened()[0].rfind("https://www.orvelsoftware.com/software/thanks.html?", 0), 0u)
        << browser.opened()[0];
    EXPECT_EQ(Setting("Settings", "Thanks"), "1");
    EXPECT_EQ(Setting("Settings", "MacLaunchAtLogin"), "0");
    // "Thanks" is "1" by now, so a direct call must not open the page a second time.
    window->ShowThanksPage();
    EXPECT_EQ(browser.opened().size(), 1u) << "the thanks page opens once";
}

TEST_F(MainWindowStartup, ASurveyStartEndsTheLaunchWhenTheSurveyIsDueLater) {
    KeepArguments({"tessary", "-surveysched"});
    SettingsWriteStringCurrentUser("Software", "ShowSurveyNow", "1");
    // False tells the caller not to go on with the launch. The survey is noted in "ShowSurvey" for
    // later.
    EXPECT_FALSE(window->RunStartupChecks());
    EXPECT_EQ(Setting("Software", "ShowSurvey"), "1");
    EXPECT_TRUE(LIsScheduledLaunchFlagSet());

    KeepArguments({"tessary"});
    // A fresh window with a plain command line shows that the survey setting alone does not end a
    // launch.
    window = std::make_unique<RecordingMainWindow>();
    EXPECT_TRUE(window->RunStartupChecks()) << "a user's start goes on";
}

TEST_F(MainWindowStartup, TheWeeklyPageTimerIsArmedOnceAndFreedByItsCallback) {
    window->OnActivate();
    EXPECT_TRUE(window->thanksTimerStarted);
    // The timer is armed already, so this second activation must not start another.
    window->OnActivate();
    // Calls the callback by hand, so the test does not wait for the real timer. It opens the page
    // and clears the flag.
    window->OnThanksTimer();
    EXPECT_EQ(services.weeklyPages, 1);
    EXPECT_FALSE(window->thanksTimerStarted) << "the next activation arms it again";
    window->OnActivate();
    EXPECT_TRUE(window->thanksTimerStarted);
}

TEST_F(MainWindowStartup, CommandLinesOfOneArgumentBringTheWindowForwardAndOthersGoToTheArchiver) {
    window->SetUpMainWindow();
    // Waits until the start has handed over its own arguments or shown the window. Without this
    // and the clear() below, the list from the start could be taken for one from RunCommandLine().
    ASSERT_TRUE(WaitFor([&] { return !window->argumentLists.empty() || window->shown; }));
    window->argumentLists.clear();
    window->RunCommandLine(std::vector<std::string>{"tessary"});
    window->RunCommandLine(std::vector<std::string>{"tessary", "-surveysched"});
    EXPECT_TRUE(window->argumentLists.empty());
    // The two calls together leave one request, for 120 seconds. The archiver got neither command
    // line.
    EXPECT_EQ(services.scheduled, (std::vector<std::int64_t>{120}));
    // Two arguments after the program's name: the whole list goes to the archiver, the name
    // included.
    window->RunCommandLine(std::vector<std::string>{"tessary", "-unzip", "/tmp/a.zip"});
    ASSERT_EQ(window->argumentLists.size(), 1u);
    EXPECT_EQ(window->argumentLists[0], (std::vector<std::string>{"tessary", "-unzip", "/tmp/a.zip"}));
}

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
        // Room for 259 characters and the terminator. After 258 of "x" one place is left, too few
        // for the three of "%20", so the escape is dropped whole; 300 of "y" are cut to 259.
        char out[260];
        UrlEncode(c.text.c_str(), out);
        EXPECT_EQ(out, c.encoded) << c.text;
    }
}

TEST(WebPages, HelpCommandsOpenTheirPages) {
    UrlOpenRecorder browser;
    // The pages are recorded in the order of these commands, so the first six expected addresses
    // follow this list.
    for (std::int32_t command : {9005, 9006, 9007, 9009, 9015, 9031}) EXPECT_TRUE(LOpenWebPageForCommand(command));
    // A command without a page returns false and opens nothing, so the expected list has no entry
    // for it.
    EXPECT_FALSE(LOpenWebPageForCommand(3001));
    // The text's "&" must arrive as "%26", or it would end the suggestion and begin another query
    // parameter.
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
