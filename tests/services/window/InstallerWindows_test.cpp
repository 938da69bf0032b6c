// The installer's windows against a loopback HTTPS component server: the
// "Try Again"/"Skip"/website table of the installation page, the first-run
// wizard's pages (grabbed and sampled), and "-installrelated 5" as a real
// child process.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/codecs/LSha256.h"
#include "foundation/components/LComponentInstall.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/threads/LWaitHandler.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LDarkTheme.h"
#include "net/components/LComponentServer.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "services/LFirstRun.h"
#include "services/LInstallerLanguage.h"
#include "services/LOptionalExtrasDialog.h"
#include "services/core/LRelatedPrograms.h"
#include "services/LRelatedProgramsWizard.h"
#include "services/LRunStatistics.h"
#include "services/core/LStartFlags.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/ComponentBundle.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/TestCa.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

using namespace tessary::test;

namespace {

// The headline expected on the question boxes; the plain error boxes are left out of that
// comparison.
constexpr const char* kFailure = "Component Download Failure";

// Serves the rows' zips; rows left out fail (the manifest does not list them).
void ServeRows(FakeHttpServer& server, const std::vector<int>& good) {
    // The manifest is built from the good rows and served even when there are none. A left-out row
    // therefore fails because an answering server does not list it, not because the server cannot
    // be reached.
    std::string manifest;
    for (int row : good) {
        const RelatedProgramRow& r = RelatedProgramsTable()[row];
        std::string program = r.applicationName;
        // tolower takes an int that must fit an unsigned char; a negative char passed directly
        // would be undefined.
        for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The bundled program prints its own lower-case name, which lets a test run the installed
        // file and recognise it by its output. The zip's route keeps the spelling of
        // applicationName.
        const std::string zip = MakeComponentBundleZip(r.fullName, program, "echo " + program);
        manifest += ComponentManifestLine(r.applicationName, zip);
        server.Route("/components/linux/" + std::string(r.applicationName) + "i.zip", HttpReply::WithLength(200, zip));
    }
    server.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, manifest));
}

// Each attempt to install a component fetches the manifest again, so the number of these requests
// is the number of attempts. Comparing the start of the request keeps its headers out of it.
int ManifestRequests(const FakeHttpServer& server) {
    int count = 0;
    for (const std::string& request : server.Requests()) {
        if (request.rfind("GET /components/linux/SHA256SUMS", 0) == 0) ++count;
    }
    return count;
}

// Points installations at a temporary folder and components at the loopback server. Prefix,
// component source and selection are state of the whole process, so TearDown takes them back for
// the next test. The folder is a member and thus outlives TearDown, which drops the prefix first.
class InstallerWindows : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LSetUserInstallPrefixForTesting(prefix_.path().c_str());
        LInstallComponentServer();
    }
    void TearDown() override {
        LSetComponentSource(nullptr);
        LSetUserInstallPrefixForTesting(nullptr);
        LSetRelatedProgramsSelection(0);
        WindowTest::TearDown();
    }
    ScopedTempDir prefix_;
};

TEST_F(InstallerWindows, TryAgainSkipAndTheWebsite) {
    const std::string question0 = std::string("Automatic download of the install-on-demand component \"") +
                                  RelatedProgramsTable()[0].fullName + "\" failed.\r\nThis might be caused by your "
                                  "firewall being set to block automatic connections.";
    const std::string question2 = std::string("Automatic download of the install-on-demand component \"") +
                                  RelatedProgramsTable()[2].fullName + "\" failed.\r\nThis might be caused by your "
                                  "firewall being set to block automatic connections.";
    const std::string website = "\n\nThe website will now be opened where you can download it manually.";
    const std::string error = "Download failed, please check your internet connection and try again";
    // The answer to the first question also covers later rows. With "Try Again" and both failing,
    // row 0 gives error, question, error, website, and row 2 is then retried silently with two
    // more errors: 2 + 2 = 4 attempts. With "Skip" each row is tried once, so 2. When row 0
    // succeeds, it takes one attempt and row 2 two, so 3. In each case one website is opened, that
    // of the row the question was about.
    struct Case {
        const char* what;
        std::vector<int> good;  // rows the server delivers
        int answer;             // 1 "Try Again", 2 "Skip"
        std::vector<std::string> boxes;
        int attempts;
        std::vector<std::string> opened;
        bool row0Installed;
    } cases[] = {
        {"both fail, try again", {}, 1,
         {error, question0, error, question0 + website, error, error}, 4,
         {"http://www.orvelsoftware.com/videoconverter"}, false},
        {"both fail, skip", {}, 2, {error, question0, question0 + website, error}, 2,
         {"http://www.orvelsoftware.com/videoconverter"}, false},
        {"the second fails, try again", {0}, 1, {error, question2, error, question2 + website}, 3,
         {"http://www.orvelsoft.net/imageconverter"}, true},
    };
    for (const Case& c : cases) {
        // Each case installs into an empty folder, so that row 0 delivered in one case cannot
        // count as installed in another.
        ScopedTempDir prefix;
        LSetUserInstallPrefixForTesting(prefix.path().c_str());
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        ServeRows(server, c.good);
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
        ScriptedAnswerer answerer;
        for (const std::string& text : c.boxes) {
            // The answers are queued in the order the boxes are expected. Only an exact question
            // gets the case's answer; the error boxes and the longer website texts are closed with
            // button 1.
            answerer.AnswerBox(text == question0 || text == question2 ? c.answer : 1);
        }
        UrlOpenRecorder urls;
        ScriptedModalResponder responder;
        // One window is expected, the installation page. The handler does nothing because the page
        // works through its rows and closes by itself.
        responder.Then([](LWindow&) {});
        // The selection is a bit mask by table row: 5 is 1 + 4, bits 0 and 2.
        LSetRelatedProgramsSelection(5);  // rows 0 and 2
        RunRelatedProgramsInstaller();
        std::vector<std::string> texts, titles;
        for (const AskedMessageBox& box : answerer.boxes()) {
            texts.push_back(box.text);
            if (box.text != error) titles.push_back(box.headline);
        }
        EXPECT_EQ(texts, c.boxes) << c.what;
        for (const std::string& title : titles) EXPECT_EQ(title, kFailure) << c.what;
        // The question is the second box in each case, right after the first error. The size test
        // keeps a run with too few boxes, already reported above, from reading past the end.
        if (answerer.boxes().size() >= 2) {
            EXPECT_EQ(answerer.boxes()[1].buttons, (std::vector<std::string>{"Try Again", "Skip"})) << c.what;
        }
        EXPECT_EQ(ManifestRequests(server), c.attempts) << c.what;
        EXPECT_EQ(urls.opened(), c.opened) << c.what;
        EXPECT_EQ(IsRelatedProgramInstalled(RelatedProgramsTable()[0].applicationName), c.row0Installed) << c.what;
        EXPECT_EQ(responder.titles(), std::vector<std::string>{"Optional Programs and Extras"}) << c.what;
        EXPECT_TRUE(answerer.ScriptDone()) << c.what;
        // Nothing was left half-installed.
        if (!c.row0Installed) {
            EXPECT_FALSE(PathExists(prefix / "opt" + "/" + RelatedProgramsTable()[0].fullName));
        }
        if (c.row0Installed) {
            char path[kLShortStringSize];
            EXPECT_TRUE(LFindInstalledApplication(path, sizeof path, RelatedProgramsTable()[0].fullName));
        }
        // The case's folder is deleted at the end of this pass, so the process-wide prefix goes
        // back to the fixture's folder before that.
        LSetUserInstallPrefixForTesting(prefix_.path().c_str());
    }
}

// Answers an empty title when the control is absent or has no button yet, so a missing link shows
// up as a failed comparison and not as a crash.
std::string LinkTitle(LWindow* page, std::int32_t id) {
    auto* host = LFindControl<LCocoaCommandLinkButton>(page, id);
    return host && host->CmdLinkBtn() ? host->CmdLinkBtn()->Title() : "";
}

// Saves a grab for looking at it (TESSARY_GRAB_DIR), and answers it.
QImage Grab(QWidget* window, const char* name) {
    // The picture is written only when the variable names a folder. A failed save is ignored, as
    // the checks work on the returned image.
    QImage image = window->grab().toImage();
    if (const char* folder = std::getenv("TESSARY_GRAB_DIR")) image.save(QString("%1/%2.png").arg(folder, name));
    return image;
}

// True when some pixel of the rectangle is much darker than the window's
// background: something is drawn there.
bool DrawnIn(const QImage& image, const QRect& area) {
    // The background is taken from one pixel near the left edge at half height, so that spot has
    // to be bare. Lightness runs from 0 to 255: on a background of 240 a pixel of 150 is 90 darker
    // and counts, one of 170 does not. Lighter drawing on a dark window is not found. The loops
    // stop at the image's right and bottom edges, and an area wholly beyond them gives false.
    const QColor background = image.pixelColor(2, image.height() / 2);
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            if (background.lightness() - image.pixelColor(x, y).lightness() > 80) return true;
        }
    }
    return false;
}

TEST_F(InstallerWindows, TheFirstRunWizardShowsTheLanguageAndTheProgramsPages) {
    // Without the stored settings the step behaves as on a first run; it also makes the
    // CurrentVersion read at the end one that this run wrote.
    SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // An empty manifest is enough here: the pages are offered because a server is configured, and
    // nothing is downloaded in this test.
    ServeRows(server, {});
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    ScopedEnv language("LC_ALL", "de_DE.UTF-8");
    LSetUserAdministratorForTesting(0);
    QImage languagePage, programsPage;
    std::string question, download, cont, selectAll, cancelText;
    std::vector<std::string> titles;
    // Both flags start with the value the test rejects, so a handler that is not reached cannot
    // pass unnoticed.
    bool burnerListed = true;
    bool closableOnTheOffer = true;
    // The last page's buttons: {Next shown, Next enabled, Finish shown},
    // before and after a row is checked.
    std::vector<bool> emptyButtons, checkedButtons;
    QRect titleBox;
    std::int32_t titleAscent = 0, titleDescent = 0;
    ScriptedModalResponder responder;
    // Runs while the wizard is open inside RunFirstRunInstallStep and only collects what it sees;
    // the comparisons follow once the step has returned. A failing ASSERT in here leaves just the
    // lambda, and the values not yet collected then fail below.
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return TopModalWindow() != nullptr && window.shown; }));
        LWizard& wizard = static_cast<LWizard&>(window);
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        char text[kLShortStringSize];
        LWizardPage* page = wizard.CurrentPage();
        LControlGetCaption(page, kLanguageQuestionId, text);
        question = text;
        download = LinkTitle(page, kLanguageDownloadId);
        cont = LinkTitle(page, kLanguageContinueId);
        closableOnTheOffer = LWindowIsClosable(&wizard);
        languagePage = Grab(TopModalWindow(), "first-run-language");
        // Continuing in English leads on to the programs page at index 1. The page pointer has to
        // be fetched again afterwards, since the old one still means the language page.
        page->SendCommand(kLanguageContinueId);
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentIndex() == 1; }));
        page = wizard.CurrentPage();
        for (int k = 0; k < kRelatedMostListed; ++k) {
            // The controls of the listed rows have consecutive ids, so row k of the list is the
            // base id plus k. That is the position in the list, which can differ from the row in
            // the table.
            LControlGetCaption(page, kRelatedTitleId + k, text);
            titles.emplace_back(text);
            if (std::string(text) == RelatedProgramsTable()[3].fullName) burnerListed = true;
        }
        burnerListed = std::find(titles.begin(), titles.end(), RelatedProgramsTable()[3].fullName) != titles.end();
        LButtonGetText(&wizard, kLCommandCancel, text);
        cancelText = text;
        // Reads the three states anew at each call, so the same lambda serves before and after the
        // check.
        auto buttons = [&] {
            return std::vector<bool>{LControlIsShown(&wizard, kLCommandOK), LControlIsEnabled(&wizard, kLCommandOK),
                                     LControlIsShown(&wizard, kLCommandFinish)};
        };
        emptyButtons = buttons();
        if (QWidget* title = LFindControl<QWidget>(page, kRelatedTitleId)) titleBox = title->geometry();
        page->GetControlFontMetrics(kRelatedTitleId, &titleAscent, &titleDescent);
        // Setting the check in code is followed by an explicit UpdateControls, after which Next is
        // expected to be enabled.
        LButtonSetCheck(page, kRelatedCheckId + 1, 1);
        page->UpdateControls();
        checkedButtons = buttons();
        programsPage = Grab(TopModalWindow(), "first-run-programs");
        // Next ends the wizard from its last page.
        wizard.SendCommand(kLCommandOK);
    });
    // The call returns when the wizard has ended, so the values captured by the handler are
    // complete from here on.
    EXPECT_TRUE(RunFirstRunInstallStep());
    // Takes the forced administrator answer back at once, ahead of the checks, so that it cannot
    // reach later tests.
    LSetUserAdministratorForTesting(-1);
    EXPECT_EQ(question, "Möchten Sie die deutsche Version von Tessary herunterladen und installieren?");
    EXPECT_EQ(download, "Auf Deutsch (V 11.11) herunterladen und installieren");
    EXPECT_EQ(cont, "Continue installing English (v 12.00)");
    // Four rows, without the burner (the user is no administrator).
    EXPECT_EQ(titles, (std::vector<std::string>{RelatedProgramsTable()[0].fullName, RelatedProgramsTable()[1].fullName,
                                                 RelatedProgramsTable()[2].fullName, RelatedProgramsTable()[4].fullName}));
    EXPECT_FALSE(burnerListed);
    EXPECT_EQ(cancelText, "Skip All");
    // The offer is answered by its buttons: the window has no close button.
    EXPECT_FALSE(closableOnTheOffer);
    // The last page shows Next, not Finish, enabled only with a row checked.
    EXPECT_EQ(emptyButtons, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(checkedButtons, (std::vector<bool>{true, true, false}));
    // The title's box is as high as its font's ascent and descent and ends
    // on the first row's line (122 points at scale 1).
    EXPECT_GT(titleAscent, 0);
    EXPECT_EQ(titleBox.height(), titleAscent + titleDescent);
    EXPECT_EQ(titleBox.y() + titleBox.height(), 122);
    // The second listed row was chosen: bit 1, handed to the installer
    // process (which finds nothing to start in a test and is not waited for).
    EXPECT_EQ(LRelatedProgramsSelection(), 2u);
    // RelatedRuns lies in the shared settings, apart from the user's own. It is -1 after a choice
    // was made here, the same value that "No Thanks" leaves in the extras dialog.
    char runs[kSettingsTextSize] = {};
    SharedSettingsRead("Settings", "RelatedRuns", "", runs);
    EXPECT_STREQ(runs, "-1");
    // The bookkeeping was written after the wizard.
    char version[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "CurrentVersion", "", version);
    EXPECT_STREQ(version, "12.00");
    // Pixel samples: the question's text and the two links are drawn; the
    // programs page shows its intro, titles and check boxes.
    ASSERT_FALSE(languagePage.isNull());
    // Both images must exist before they are sampled, as the pixel reads need a valid size.
    ASSERT_FALSE(programsPage.isNull());
    EXPECT_TRUE(DrawnIn(languagePage, QRect(20, 60, 300, 40)));
    // The area covers y 70 to 129 and so takes in the first row's title, whose box ends at 122.
    EXPECT_TRUE(DrawnIn(programsPage, QRect(60, 70, 400, 60)));
    EXPECT_TRUE(DrawnIn(programsPage, QRect(60, 170, 300, 40)));
}

// While the first-run step waits for the first-run thread the busy cursor
// (picture 350) shows; the arrow comes back when the thread has finished.
TEST_F(InstallerWindows, TheWaitForTheFirstRunThreadShowsTheBusyCursor) {
    // Polls the override cursor from the first-run thread, as the main thread cannot look while it
    // is blocked in the wait. The shape is atomic because one thread writes it and the other reads
    // it; -1 means that no override cursor was seen.
    class Watching : public LThreadOwner {
    public:
        // The program's cursor as the thread saw it while it was waited
        // for (the main thread is blocked in the wait meanwhile).
        std::atomic<int> seen{-1};
        void Run() override {
            // Steps of 10 ms up to 20,000 ms. A busy cursor that does not appear makes the test
            // fail after some 20 seconds instead of hanging it. Another shape is recorded but does
            // not end the loop, since the picture may still follow.
            for (int waited = 0; waited < 20000; waited += 10) {
                if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
                    seen = cursor->shape();
                    if (cursor->shape() == Qt::BitmapCursor) return;
                }
                usleep(10000);
            }
        }
    } thread;
    thread.Start(4);
    // The thread must already be marked as started when Start returns, or the wait below might
    // have nothing to wait for.
    ASSERT_TRUE(thread.started.IsSet());
    WaitForFirstRunThread(thread);
    EXPECT_TRUE(thread.finished.IsSet());
    EXPECT_EQ(thread.seen.load(), static_cast<int>(Qt::BitmapCursor));
    // Qt keeps override cursors on a stack and answers null when it is empty. Null therefore shows
    // that the wait removed what it had set, and not merely that the arrow is visible.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The language is German as in the wizard test, but no endpoint is named. There is then nothing to
// offer: the step succeeds without a window and still records the version.
TEST_F(InstallerWindows, WithoutAComponentServerNoWizardIsShown) {
    SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    ScopedEnv language("LC_ALL", "de_DE.UTF-8");
    ScriptedModalResponder responder;  // any window fails the test
    EXPECT_TRUE(RunFirstRunInstallStep());
    EXPECT_TRUE(responder.titles().empty());
    // The page for "de" declines by itself when there is no server; with one it offers the
    // download, as the language download test asserts.
    LInstallerLanguagePage page("de");
    EXPECT_FALSE(page.Offers());
    char version[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "CurrentVersion", "", version);
    EXPECT_STREQ(version, "12.00");
}

TEST_F(InstallerWindows, InstallRelatedFiveInstallsRowsZeroAndTwoInAChildProcess) {
    const TestCa& ca = TestCa::Get();
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // Row 1 is served too although 5 does not ask for it. Its absence afterwards is then due to
    // the selection and not to a failed download.
    ServeRows(server, {0, 1, 2});
    ScopedTempDir home;
    MakeFolders(home / "config");
    // The child's own settings name the loopback server; it trusts the
    // test's certificate authority through OpenSSL's own variable.
    LToolCommand command({TESSARY_PROGRAM, "-installrelated", "5"});
    // Home and all XDG folders lie below the temporary home, so the child neither reads nor
    // changes the settings of the person running the test. The offscreen platform lets it open its
    // windows without a display.
    command.environment = {{"HOME", home.path()},
                           {"XDG_CONFIG_HOME", home / "config"},
                           {"XDG_DATA_HOME", home / "data"},
                           {"XDG_CACHE_HOME", home / "cache"},
                           {"XDG_STATE_HOME", home / "state"},
                           {"XDG_RUNTIME_DIR", home / "runtime"},
                           {"QT_QPA_PLATFORM", "offscreen"},
                           {"DISPLAY", ""},
                           {"SSL_CERT_FILE", ca.CaFile()}};
    {
        // Written through our own settings code into the child's folder.
        ScopedEnv config("XDG_CONFIG_HOME", (home / "config").c_str());
        ScopedEnv homeFolder("HOME", home.path().c_str());
        // The server's port is known only now, so it is handed over through the settings file. The
        // folder used here has to be the XDG_CONFIG_HOME given to the child. Both variables are
        // restored at the end of the block, before the child is started.
        ASSERT_TRUE(SettingsWriteStringCurrentUser("Endpoints", "components", server.HostPort().c_str()));
    }
    // The child gets 30 seconds. An end other than a normal exit stops the test and prints its
    // output, its settings file and the number of requests, which tells whether it found the
    // server at all.
    command.timeoutMs = 30000;
    LWaitHandler nobody;
    const LToolResult result = LRunTool(command, nobody);
    ASSERT_EQ(result.end, LToolEnd::Exited) << result.errorOutput << result.output << ReadFile(home / "config/tessary/com.orvelsoftware.tessary.conf") << server.Requests().size() << " requests";
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    // The prefix set for testing acts in this process and not in the child, which installs below
    // its own HOME.
    const std::string opt = home / ".local/opt";
    // The whole folder is compared, so a third program or a leftover working folder fails as well.
    EXPECT_EQ(FolderEntries(opt), (std::set<std::string>{RelatedProgramsTable()[0].fullName,
                                                         RelatedProgramsTable()[2].fullName}));
    EXPECT_TRUE(PathExists(home / "data/applications/com.orvelsoftware.cinevert.desktop"));
    EXPECT_TRUE(PathExists(home / "data/applications/com.orvelsoftware.pixavert.desktop"));
    EXPECT_FALSE(PathExists(home / "data/applications/com.orvelsoftware.sonavert.desktop"));
    const std::string program = opt + "/" + RelatedProgramsTable()[2].fullName + "/bin/pixavert";
    // Starting the installed program shows that it was unpacked complete and executable; the line
    // it prints comes from the bundle's echo.
    EXPECT_EQ(RunTool({program}, home.path()).output, "pixavert\n");
}

// The optional-extras dialog.

bool theDesktopDark = false;

// A desktop entry that makes the row count as installed.
void MarkInstalled(int row) {
    // XDG_DATA_HOME has to be set, since a std::string cannot be made from null. The entry is
    // recognised by its Name, which is the row's full name. A failing ASSERT leaves this helper
    // but not the calling test.
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
    MakeFolders(folder);
    ASSERT_TRUE(WriteFile(folder + "/installed" + std::to_string(row) + ".desktop",
                          std::string("[Desktop Entry]\nType=Application\nName=") + RelatedProgramsTable()[row].fullName +
                              "\nExec=/bin/true\n"));
}

// Reads the run counter as text, empty when it has not been written.
std::string RelatedRuns() {
    char runs[kSettingsTextSize] = {};
    SharedSettingsRead("Settings", "RelatedRuns", "", runs);
    return runs;
}

// The top is in the window's own coordinates. Callers subtract two of them to get a distance, or
// use one as a row of the grabbed image.
std::int32_t ControlTop(LWindow& window, std::int32_t id) {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    window.GetControlRect(id, &x, &y, &w, &h);
    return y;
}

TEST_F(InstallerWindows, TheOptionalExtrasDialogListsFourRowsAndInstallsTheCheckedOne) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // Row 3 alone is served, as it is the one that gets checked and installed.
    ServeRows(server, {3});
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    // On a dark desktop the dialog keeps the light look.
    theDesktopDark = true;
    // The chooser reads the global each time it is asked. It stays in place after this test, so
    // setting the global back to false and refreshing is what ends the dark desktop.
    LSetDarkThemeChooser([] { return theDesktopDark; });
    LRefreshDarkTheme();
    LSetUserAdministratorForTesting(0);
    std::vector<std::string> titles;
    // Each flag starts with the opposite of what is expected, so a handler that did not run fails
    // the checks.
    bool selectAllShown = false, fifthRow = true, okAtFirst = true, laterAtFirst = false, laterChecked = true,
         okChecked = false, noThanksChecked = true;
    std::int32_t firstRowTop = 0, selectAllTop = 0;
    QImage image;
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return window.shown; }));
        char text[kLShortStringSize];
        for (int k = 0; k < kRelatedMostListed; ++k) {
            LControlGetCaption(&window, kRelatedTitleId + k, text);
            titles.emplace_back(text);
        }
        // A null view for the fifth check box shows that the list stops at four rows, although the
        // table has more programs that are not installed here.
        fifthRow = LWindowGetControlView(&window, kRelatedCheckId + 4) != nullptr;
        selectAllShown = LControlIsShown(&window, kRelatedSelectAllId);
        firstRowTop = ControlTop(window, kRelatedCheckId);
        selectAllTop = ControlTop(window, kRelatedSelectAllId);
        okAtFirst = LControlIsEnabled(&window, kLCommandOK);
        laterAtFirst = LControlIsEnabled(&window, kExtrasAskLaterId);
        image = Grab(TopModalWindow(), "optional-extras-dark-desktop");
        // The fourth listed row (the burner, listed without the
        // administrator test) is checked.
        LButtonSetCheck(&window, kRelatedCheckId + 3, 1);
        // Sets off the handling that follows a click on the box. With a row checked, OK becomes
        // enabled while "Ask Me Later" and "No Thanks" become disabled, the reverse of the state
        // before.
        window.SendCommand(kRelatedCheckId + 3);
        laterChecked = LControlIsEnabled(&window, kExtrasAskLaterId);
        noThanksChecked = LControlIsEnabled(&window, kExtrasNoThanksId);
        okChecked = LControlIsEnabled(&window, kLCommandOK);
        window.SendCommand(kLCommandOK);
    });
    // OK opens a second window, the installation page, which needs its own entry in the script.
    responder.Then([](LWindow&) {});  // the installation runs by itself
    ShowOptionalExtrasDialog();
    // The global goes first, because the refresh asks the chooser again. Both come before the
    // checks, so a failing one cannot leave the desktop dark.
    theDesktopDark = false;
    LRefreshDarkTheme();
    LSetUserAdministratorForTesting(-1);

    const RelatedProgramRow* rows = RelatedProgramsTable();
    EXPECT_EQ(titles, (std::vector<std::string>{rows[0].fullName, rows[1].fullName, rows[2].fullName,
                                                 rows[3].fullName}));
    EXPECT_FALSE(fifthRow);
    EXPECT_TRUE(selectAllShown);
    EXPECT_FALSE(okAtFirst);
    EXPECT_TRUE(laterAtFirst);
    EXPECT_FALSE(laterChecked);
    EXPECT_FALSE(noThanksChecked);
    EXPECT_TRUE(okChecked);
    EXPECT_EQ(responder.titles(), (std::vector<std::string>{kExtrasTitle, kRelatedPageTitle}));
    // 8 is bit 3, table row 3. Nothing is installed or left out here, so the fourth listed row is
    // also the fourth of the table.
    EXPECT_EQ(LRelatedProgramsSelection(), 8u);
    EXPECT_EQ(RelatedRuns(), "-1");
    // The choice was really carried out: the program is found as installed and its folder lies
    // below the fixture's prefix.
    EXPECT_TRUE(IsRelatedProgramInstalled(rows[3].applicationName));
    EXPECT_TRUE(PathExists(prefix_ / "opt" + "/" + rows[3].fullName));

    // 690 points wide; light although the desktop is dark; the intro, the
    // rows and the button row are drawn.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 690);
    // A lightness above 200 of 255 at the left edge is the light look; a dark window would fail
    // here and would also defeat DrawnIn, which looks for darker pixels.
    EXPECT_GT(image.pixelColor(3, image.height() / 2).lightness(), 200);
    EXPECT_TRUE(DrawnIn(image, QRect(20, 10, 400, 40)));
    EXPECT_TRUE(DrawnIn(image, QRect(60, firstRowTop, 300, 30)));
    // The strip lies 35 points above the lower edge and follows the window's height, which depends
    // on the rows listed.
    EXPECT_TRUE(DrawnIn(image, QRect(460, image.height() - 35, 90, 20)));
    // With more than one row a line and two gaps lie between "Select all"
    // and the first row's top; the box sits 12 points lower.
    LWindow probe;
    // Adding 0.5 before the cast rounds to the nearest point. With a dialogUnitY of 16, line is 20
    // (20.18 cut) and gap is 9 (9.94 cut), so the distance would be 20 + 2 x 9 + 12 = 50.
    const std::int32_t line = static_cast<std::int32_t>(1.23 * probe.dialogUnitY + 0.5);
    const std::int32_t gap = static_cast<std::int32_t>(0.59 * probe.dialogUnitY + 0.5);
    EXPECT_EQ(firstRowTop - selectAllTop, line + 2 * gap + 12);
}

TEST_F(InstallerWindows, TheOptionalExtrasDialogWritesTheRunCounterByItsButtons) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    ServeRows(server, {});
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    // One program missing: no "Select all", half a gap above the row.
    for (int row : {0, 1, 2, 4, 5}) MarkInstalled(row);
    // Closing the window counts like "Ask Me Later" and sets the counter to 0, while "No Thanks"
    // sets it to -1.
    struct Case {
        const char* what;
        std::int32_t command;  // the button pressed, or 'not!' for the close box
        const char* runs;
    } cases[] = {
        {"Ask Me Later", kExtrasAskLaterId, "0"},
        {"No Thanks", kExtrasNoThanksId, "-1"},
        {"closed", kLCommandCancel, "0"},
    };
    for (const Case& c : cases) {
        // Starting from 4, a value none of the buttons writes, shows that the dialog itself
        // changed the counter.
        ASSERT_TRUE(SharedSettingsSetValue("Settings", "RelatedRuns", "4"));
        bool selectAllShown = true;
        std::int32_t gap = 0;
        std::string title;
        ScriptedModalResponder responder;
        responder.Then([&](LWindow& window) {
            ASSERT_TRUE(WaitFor([&] { return window.shown; }));
            selectAllShown = LControlIsShown(&window, kRelatedSelectAllId);
            char text[kLShortStringSize];
            LControlGetCaption(&window, kRelatedTitleId, text);
            title = text;
            gap = ControlTop(window, kRelatedCheckId) - ControlTop(window, kRelatedSelectAllId);
            // The window looks the same in the three cases, so it is grabbed once.
            if (c.command == kExtrasAskLaterId) Grab(TopModalWindow(), "optional-extras-one-row");
            window.SendCommand(c.command);
        });
        ShowOptionalExtrasDialog();
        EXPECT_FALSE(selectAllShown) << c.what;
        // The list closes up over installed programs: its first row is row 3 of the table, the one
        // row not marked as installed.
        EXPECT_EQ(title, RelatedProgramsTable()[3].fullName) << c.what;
        // The row's top is half a gap below "Select all"; its box sits 12
        // points lower.
        LWindow probe;
        // The gap is rounded first and then halved as an integer, so the order matters. With a
        // dialogUnitY of 16 the gap is 9, its half 4, and the box sits 4 + 12 = 16 points below
        // "Select all".
        const std::int32_t halfGap = static_cast<std::int32_t>(0.59 * probe.dialogUnitY + 0.5) / 2;
        EXPECT_EQ(gap, halfGap + 12) << c.what;
        EXPECT_EQ(RelatedRuns(), c.runs) << c.what;
        // None of these buttons starts an installation, so the selection stays at the 0 that the
        // fixture's TearDown leaves behind.
        EXPECT_EQ(LRelatedProgramsSelection(), 0u) << c.what;
    }
}

TEST_F(InstallerWindows, TheFourthRunOffersTheExtrasOnlyWhenTheyCanBeInstalled) {
    struct Case {
        const char* what;
        bool server;
        const char* svar;  // the recorded split-test codes
        bool offered;
        const char* runs;
    } cases[] = {
        {"no component server", false, "OptX", false, "4"},
        {"the split test is off", true, "Optd", false, "4"},
        {"offered, asked later", true, "OptX", true, "0"},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        ServeRows(server, {});
        // The server runs in each case, but the variable is set only where the case has one.
        // Without it the program has no way to know the server.
        ScopedEnv endpoint;
        if (c.server) endpoint.Set("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
        ASSERT_TRUE(SettingsWriteStringCurrentUser("Software", "SVar", c.svar));
        // CountRelatedRuns raises the 3 to 4 and makes the offer on that fourth run. Where no
        // window appears the 4 stays; where it is answered with "Ask Me Later" the dialog sets the
        // counter back to 0.
        ASSERT_TRUE(SharedSettingsSetValue("Settings", "RelatedRuns", "3"));
        ScriptedModalResponder responder;  // a window the case does not expect fails it
        if (c.offered) responder.Then([](LWindow& window) { window.SendCommand(kExtrasAskLaterId); });
        CountRelatedRuns(OfferOptionalExtras);
        EXPECT_EQ(responder.titles().empty(), !c.offered) << c.what;
        EXPECT_EQ(RelatedRuns(), c.runs) << c.what;
        if (!c.server) {
            // The decision is made without contacting anything: the running server that was not
            // named saw no request.
            EXPECT_TRUE(server.Requests().empty()) << c.what;
        }
    }
}

// The language offer's download in its progress dialog.

// A zip of a localized edition whose program leaves a mark when started.
std::string MakeEditionZip(const std::string& mark) {
    // Packs a shell script as the edition's program. The mark is put between single quotes in it,
    // so its path must not contain one. The rename makes the file appear complete, so a reader
    // that finds it also finds the whole process id. exec keeps that id for the sleep, which is
    // therefore the process the test ends later, and which stops by itself after 60 seconds if the
    // test does not get that far.
    ScopedTempDir work;
    MakeFolders(work / "Tessary_i/bin");
    const std::string program = work / "Tessary_i/bin/tessary";
    // The edition writes its process id (whole, by a rename) and stays.
    EXPECT_TRUE(WriteFile(program, "#!/bin/sh\necho $$ > '" + mark + ".part'\nmv '" + mark + ".part' '" + mark +
                                       "'\nexec sleep 60\n"));
    // The executable bit has to be set before packing, as zip stores the mode with the file.
    chmod(program.c_str(), 0755);
    EXPECT_EQ(RunTool({"zip", "-qr", work / "z.zip", "Tessary_i"}, work.path()).exitCode, 0);
    // The zip is read into the result before the work folder is deleted on return.
    return ReadFile(work / "z.zip");
}

// The visible top-level window with the title, or null.
QWidget* VisibleWindowTitled(const QString& title) {
    // Qt lists hidden windows here as well, so a dialog that was closed but not yet destroyed must
    // be passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title) return widget;
    }
    return nullptr;
}

TEST_F(InstallerWindows, TheLanguageDownloadShowsItsProgressAndEndsByItsResult) {
    const InstallerLanguageTexts* german = GetInstallerLanguageTexts("de");
    ASSERT_NE(german, nullptr);
    ScopedTempDir work;
    const std::string mark = work / "started";
    const std::string zip = MakeEditionZip(mark);
    // One line in the form of sha256sum: the hash, two spaces, the file's name. The hash is that
    // of the very zip served below.
    const std::string manifest = LSha256OfBytes(zip.data(), zip.size()) + "  tessary_dei.zip\n";
    // Stalled serves the manifest and the beginning of the zip, Missing serves neither of them,
    // Whole serves both.
    enum class Serve { Stalled, Missing, Whole };
    struct Case {
        const char* what;
        Serve serve;
        std::vector<std::string> boxes;  // what the progress dialog reports
        bool finished;                   // the wizard ended and the edition started
    } cases[] = {
        {"cancelled while it downloads", Serve::Stalled, {}, false},
        {"not on the server", Serve::Missing, {"The installer could not be downloaded."}, false},
        {"downloaded, unpacked and started", Serve::Whole, {}, true},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        if (c.serve != Serve::Missing) server.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, manifest));
        if (c.serve == Serve::Whole) server.Route("/components/linux/tessary_dei.zip", HttpReply::WithLength(200, zip));
        if (c.serve == Serve::Stalled) {
            HttpReply stalled;
            // The header announces the full size but 100 bytes follow, and the connection is then
            // held open. The download can neither finish nor fail, which leaves time to find the
            // dialog and cancel it.
            stalled.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(zip.size()) + "\r\n\r\n" +
                            zip.substr(0, 100);
            stalled.end = HttpReply::End::Stall;
            server.Route("/components/linux/tessary_dei.zip", stalled);
        }
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
        ScriptedAnswerer answerer;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) answerer.AnswerBox(1);

        // While the stalled download waits: its window with its status line
        // (grabbed), then Cancel.
        std::string progressStatus;
        QTimer watch;
        watch.setInterval(5);
        // The handler runs from the event loop that turns while the download is in progress, at a
        // time when the test's own code is blocked in SendCommand.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (c.serve != Serve::Stalled || !progressStatus.empty()) return;
            QWidget* progress = VisibleWindowTitled(QString::fromUtf8(german->progressTitle));
            // Two requests are the manifest and the zip. Waiting for the second makes sure that
            // Cancel strikes the download itself and not the look-up before it.
            if (!progress || server.Requests().size() < 2) return;
            for (QWidget* child : progress->findChildren<QWidget*>()) {
                // Not each child widget has traits, so null is passed over. The status is recorded
                // once its text is really found on a control, which also keeps later ticks from
                // cancelling again.
                LViewTraits* traits = LViewTraits::Of(child);
                if (traits && traits->GetLWindowText() == german->progressStatus) progressStatus = german->progressStatus;
            }
            if (progressStatus.empty()) return;
            Grab(progress, "language-download-progress");
            if (QAbstractButton* cancel = FindButton(progress, "Cancel")) cancel->click();
        });

        bool pageStayed = false, bothOffered = false;
        ScriptedModalResponder responder;
        responder.Then([&](LWindow& window) {
            LWizard& wizard = static_cast<LWizard&>(window);
            ASSERT_TRUE(WaitFor([&] { return window.shown && wizard.CurrentPage() != nullptr; }));
            LWizardPage* page = wizard.CurrentPage();
            watch.start();
            // Returns when the download has ended, by Cancel, by failure or by success, so the
            // timer is needed just around this call.
            page->SendCommand(kLanguageDownloadId);
            watch.stop();
            // After a success the wizard has ended and its page must not be touched any more. Both
            // flags stay false, which is what the finished case expects.
            if (!wizard.IsAlive()) return;
            pageStayed = wizard.CurrentPage() == page;
            // After a cancelled or failed download both links are back with their own titles, so
            // the user can try again or go on in English.
            bothOffered = LinkTitle(page, kLanguageDownloadId) == "Auf Deutsch (V 11.11) herunterladen und installieren" &&
                          LinkTitle(page, kLanguageContinueId) == kLanguageContinueText;
            // Without this the wizard would stay open in the two unfinished cases and Create would
            // not return.
            wizard.SendCommand(kLCommandFinish);
        });
        LWizard wizard;
        LInstallerLanguagePage language("de");
        ASSERT_TRUE(language.Offers()) << c.what;
        wizard.AddPage(&language, "Language Selection", "", 325, 166, false);
        // Shows the wizard and runs it to its end with the handler above, so the script has to be
        // in place before this call.
        wizard.Create(nullptr, "Tessary Setup");

        EXPECT_TRUE(responder.ScriptDone()) << c.what;
        if (c.serve == Serve::Stalled) {
            EXPECT_EQ(progressStatus, german->progressStatus) << c.what;
        }
        std::vector<std::string> texts, headlines;
        for (const AskedMessageBox& box : answerer.boxes()) {
            texts.push_back(box.text);
            headlines.push_back(box.headline);
        }
        EXPECT_EQ(texts, c.boxes) << c.what;
        for (const std::string& headline : headlines) EXPECT_EQ(headline, german->progressTitle) << c.what;
        EXPECT_EQ(pageStayed, !c.finished) << c.what;
        EXPECT_EQ(bothOffered, !c.finished) << c.what;
        EXPECT_EQ(language.localizedChosen, c.finished) << c.what;
        if (c.finished) {
            // The edition starts as a separate process and may need a moment, so its mark is
            // waited for.
            ASSERT_TRUE(WaitFor([&] { return PathExists(mark); })) << c.what;
            // The edition runs on in a session of its own, apart from the
            // installer that started it, which ends now.
            const int pid = std::atoi(ReadFile(mark).c_str());
            // atoi gives 0 for an empty or unreadable text. The test must stop then, because kill
            // with 0 would strike its own process group and getsid with 0 would ask about itself.
            ASSERT_GT(pid, 0) << c.what;
            // A process whose session id equals its own id leads that session, and so it does not
            // go down with the installer's terminal or group.
            EXPECT_EQ(getsid(pid), pid) << c.what;
            EXPECT_NE(getpgid(pid), getpgid(0)) << c.what;
            // Ends the sleeping process now rather than leaving it behind for the rest of its 60
            // seconds.
            kill(pid, SIGKILL);
        } else {
            // A cancelled or failed download must not have started anything.
            EXPECT_FALSE(PathExists(mark)) << c.what;
        }
    }
}

}  // namespace
