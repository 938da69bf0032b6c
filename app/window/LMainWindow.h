#pragma once
// LMainWindow: the base of the program's single main window.
//
// It is a laid-out dialog that also takes keys, owns the status bar along its
// bottom and lays itself out when resized. It holds what lives as long as the
// main window: the tool bar, the about box, the state the desktop events keep
// (documents waiting for the window to be ready, the launch text, whether the
// system asked the program to quit), and the main menu bar with its Window
// and Help menus. The archiver's window (MainDialog) derives from it and
// handles its own commands before it passes the rest here.
//
// Life: the application delegate constructs the window, runs
// RunStartupChecks, then SetUpMainWindow, which builds the native window, the
// menu bar and the status bar, restores the placement under "MainWindow" and
// shows it (a command word never reaches the window: the program's entry
// runs it without one). A quit (the menu, Ctrl+Q, the desktop's
// quit) goes through RequestClose and Close: a progress task that runs is
// asked to cancel and allowed to finish first, then Shutdown saves the
// placement and the program's event loop ends. Closing the window with its
// close box only hides it.
//
// Main thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/window/LInfoBar.h"
#include "foundation/ipc/LMainWindowPipeListenerThread.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTimerOwner.h"
#include "graphics/LGuiImage.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LResizable.h"
#include "ui/framework/LStatusBar.h"

class LAboutBox;
class LTabbedToolBar;
struct LInstanceRequest;
struct LMenuBarItem;
struct LAcceleratorEntry;

// Commands of the main window's base.
inline constexpr std::int32_t kLCommandStartupReady = 3332;
// What later starts handed over, taken up once the window is free for it.
inline constexpr std::int32_t kLCommandInstanceRequests = 3333;
inline constexpr std::int32_t kLCommandHideWindow = static_cast<std::int32_t>(LFourCC("clos"));
inline constexpr std::int32_t kLCommandQuit = static_cast<std::int32_t>(LFourCC("quit"));
inline constexpr std::int32_t kLCommandQuitNow = static_cast<std::int32_t>(LFourCC("QtNc"));
inline constexpr std::int32_t kLCommandSettings = static_cast<std::int32_t>(LFourCC("pref"));
inline constexpr std::int32_t kLCommandAbout = static_cast<std::int32_t>(LFourCC("abou"));
inline constexpr std::int32_t kLCommandMaximize = static_cast<std::int32_t>(LFourCC("maxi"));
inline constexpr std::int32_t kLCommandMinimize = static_cast<std::int32_t>(LFourCC("mini"));
inline constexpr std::int32_t kLCommandMinimizeAll = static_cast<std::int32_t>(LFourCC("mina"));
inline constexpr std::int32_t kLCommandHideApp = static_cast<std::int32_t>(LFourCC("hide"));
inline constexpr std::int32_t kLCommandHideOthers = static_cast<std::int32_t>(LFourCC("hido"));
inline constexpr std::int32_t kLCommandShowAll = static_cast<std::int32_t>(LFourCC("shal"));
inline constexpr std::int32_t kLCommandBringAllToFront = static_cast<std::int32_t>(LFourCC("bfrt"));
inline constexpr std::int32_t kLCommandArrangeInFront = static_cast<std::int32_t>(LFourCC("frnt"));
// The program-suite command is the character code of "b".
inline constexpr std::int32_t kLCommandProgramSuite = 98;
inline constexpr std::int32_t kLCommandRelatedTools = 9002;
inline constexpr std::int32_t kLCommandHomePage = 9005;
inline constexpr std::int32_t kLCommandSupportPage = 9006;
inline constexpr std::int32_t kLCommandSuggestion = 9007;
inline constexpr std::int32_t kLCommandBugReport = 9008;
inline constexpr std::int32_t kLCommandMakerHomePage = 9009;
inline constexpr std::int32_t kLCommandNewsletter = 9010;
inline constexpr std::int32_t kLCommandUtilitiesPage = 9012;
inline constexpr std::int32_t kLCommandForumPage = 9014;
inline constexpr std::int32_t kLCommandPrivacyPage = 9015;
inline constexpr std::int32_t kLCommandProgramHelp = 9020;
inline constexpr std::int32_t kLCommandFacebookPage = 9030;
inline constexpr std::int32_t kLCommandTwitterPage = 9031;
inline constexpr std::int32_t kLCommandCheckForNewVersion = 9405;
inline constexpr std::int32_t kLInfoBarId = 9599;
// The notification-area menu's items: bring the window back, hide it (the
// program keeps running in the notification area), end the program.
inline constexpr std::int32_t kLCommandNotificationAreaOpen = 1007;
inline constexpr std::int32_t kLCommandCloseToNotificationArea = 802;
inline constexpr std::int32_t kLCommandTurnOff = 801;

// The settings section of the main window's placement.
inline constexpr const char* kLMainWindowSection = "MainWindow";
// The program's name and the version its stamps and pages carry.
inline constexpr const char* kLProductName = "Tessary";

// What the desktop asks of the running program (a start with documents, a
// second start handing over its arguments, a signal asking it to end).
struct LAppleEvent {
    enum class Kind { OpenApplication, Reopen, OpenDocuments, Quit, GetURL };
    // Why a quit was asked.
    enum class QuitReason { None, Shutdown, Restart, LogOut, QuitAll };
    Kind kind = Kind::OpenApplication;
    std::vector<std::string> documents;  // absolute paths, for OpenDocuments
    std::string launchText;              // OpenApplication and Reopen: arguments as one text
    QuitReason reason = QuitReason::None;
};

// Apple-event result codes.
inline constexpr int kLAppleEventNoError = 0;
inline constexpr int kLAppleEventUserCancelled = -128;

class LMainWindow;

// The one-shot timer of the weekly page, 30 minutes after an activation.
class LThanksForTheWeekTimerHelper : public LTimerOwner {
public:
    static constexpr int kTimerId = 1;
    static constexpr std::int64_t kIntervalMs = 1800000;
    explicit LThanksForTheWeekTimerHelper(LMainWindow* window) : mainWindow(window) {}
    void OnTimer(int id) override;
    LMainWindow* mainWindow;
};

// The channel of the single-instance socket.
inline constexpr const char* kLInstanceChannel = "Tessary";
// Whether a launch agent started the program ("-scheduled_launch" or a
// survey start).
bool LIsScheduledLaunchFlagSet();

class LUserNotificationManager;
struct LNotificationAreaIcon;

class LMainWindow : public LDialog, public LKeyHandler, public LStatusBar, public LResizable {
public:
    LMainWindow();
    ~LMainWindow() override;
    LMainWindow(const LMainWindow&) = delete;
    LMainWindow& operator=(const LMainWindow&) = delete;

    // The window's view (the key handler names its own view too).
    using LDialog::view;

    // The one main window while it exists, else null.
    static LMainWindow* Instance();

    // Start-up: whether this launch goes on (false: the program ends quietly).
    bool RunStartupChecks();
    // Hands this start's arguments to a running instance; true when one took
    // them.
    bool SendCommandLineToRunningInstance();
    // A start by the survey's launch agent ("-surveysched"): true when the
    // launch must end after it; *surveyShown tells whether the survey ran.
    bool RunScheduledSurvey(bool* surveyShown);
    // The survey wizard; answers the first page's remind flag.
    bool RunLikeSurvey();
    // The first-run thanks page, once (only to a configured referral page
    // host), and the survey scheduling.
    void ShowThanksPage();
    // The like survey's timer after the first run: only with the survey's
    // split-test variable on and a survey host configured.
    void ScheduleSurveyAfterFirstRun();
    // Builds and shows the window once launching has finished. A start for
    // one archive being read ahead keeps the window hidden
    // (windowHeldForArchive): its first frame is that archive.
    void SetUpMainWindow();
    // Shows the window held for the start's archive and paints its frame
    // (nothing when none is held): once the archive's rows are in it, or
    // before anything else (a question, a message) is shown over it.
    void ShowWindowHeldForArchive();

    // The menu bar: the application menu, the derived window's menus from a
    // table (-1 with a title opens a menu or submenu, -1 without one closes
    // it, a record without a title is a separator), and the Window and Help
    // menus at the end.
    void BuildMenuBar();
    void BuildMenus(const LMenuBarItem* table, int count);
    void RemoveWindowAndHelpMenus();
    void AddWindowAndHelpMenus();
    // The weekly page's timer (30 minutes after an activation).
    void OnThanksTimer();
    // The thanks page and launch-at-login steps at the end of the set-up.
    void RunStartupExtras();
    // A session ended by the system before the thanks page was shown: the
    // program starts once at the next login to show it (the start removes
    // the registration again).
    void RegisterStartForThanksPage();
    // Run time of this session into the settings, then the end-of-session
    // services.
    void RecordRunTime();

    // The desktop's events; answers an Apple-event result code.
    int HandleAppleEvent(const LAppleEvent& event);
    // What a later start handed over on the single-instance socket. It
    // arrives from the main queue, which runs inside modal runs too, so
    // documents are held and opened by a command to this window, which
    // waits while a progress window, question or dialog is up and until
    // the derived window is ready (ReadyForInstanceRequests): no archive
    // changes under an operation still running. What the program's end
    // leaves unopened goes to the log.
    void HandleInstanceRequest(const LInstanceRequest& request);

    // The quit request: false while a foreign modal window is up or the
    // window refuses to close.
    bool RequestClose();
    void Close() override;
    void Shutdown();

    void ProcessOpenDocuments();
    void OnStartupReady();
    void RunLaunchParameterText();
    // The argument list of a start (the program path first). One argument
    // brings the window to the front; "-surveysched" alone handles the
    // survey; every other list goes to ProcessStartupArguments.
    void RunCommandLine(const std::vector<std::string>& arguments);
    // The kept command line as a start hands it on (at most 128 arguments
    // of any length).
    static std::vector<std::string> StartupCommandLine();

    // The derived window's document and argument handling.
    virtual void ProcessStartupArguments(char** argv, int argc);
    // Opens one document given by its path.
    virtual void OpenDocument(const char* path);
    // The settings dialog ('pref').
    virtual void ShowSettings(std::int32_t id, std::int32_t detail);
    // Writes what the derived window keeps to write later, as the program ends.
    virtual void WritePendingRecords() {}
    // The menu of the program's icon in the notification area, at the mouse.
    virtual void ShowNotificationAreaMenu();

    // Window operations.
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnHelp() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void SavePlacement(const char* section) override;
    void EnableMenuItem(std::int32_t command, bool enabled) override;
    // A list of command ids ended by 0.
    void EnableMenuItems(const std::int32_t* commands, bool enabled) override;
    // Every command from first to last; nothing when first > last.
    void EnableMenuItemRange(std::int32_t first, std::int32_t last, bool enabled) override;
    void CheckMenuItem(std::int32_t command, bool checked) override;
    // Unchecks first to last, then checks the command.
    void CheckMenuRadioItem(std::int32_t first, std::int32_t last, std::int32_t command) override;
    void SetMenuItemTitle(std::int32_t command, const char* title) override;
    // Sets the title, then gives the item the key of the first entry of the
    // key table with the same command as its shortcut.
    void SetMenuItemTitle(std::int32_t command, const char* title, const LAcceleratorEntry* keys, int count);
    void RemoveMenuItem(std::int32_t command) override;
    void InsertMenuSeparator(std::int32_t beforeCommand) override;
    // Inserts an item with the command before the item of another command.
    void InsertMenuItem(std::int32_t beforeCommand, std::int32_t command, const char* title);

    // Keys: key down goes to the standard shortcuts.
    bool OnKeyDown(std::uint64_t key) override;
    // Lays out tool bar, info bar and the rest for the client size (the
    // status bar keeps the strip below).
    void LayoutPass(LWindow* target) override;
    // The info bar came or went: the window fits itself to its screen and
    // lays out again.
    void RelayoutForInfoBar();

    // The share commands: 9301 hides the tool bar's share icons, 9302 and
    // 9303 show them, 9310, 9311, 9316 and 9320 open their share links.
    // Answers 0 for a command it does not handle.
    int OnShareCommand(std::int32_t command);
    // Opens the Twitter status link for a percent-encoded web address.
    bool ShareOnTwitter(const char* encodedWebAddress);

    LTabbedToolBar* toolBar = nullptr;  // the window's tool bar, if it has one
    LThanksForTheWeekTimerHelper thanksTimer{this};
    LInfoBar<LMainWindow> infoBar{this};  // control 9599, above the status bar
    LMainWindowPipeListener instanceListener;
    LAboutBox* aboutBox = nullptr;      // while the about box is up
    // The pictures beside the two social-page items of the Help menu
    // (pictures 343 and 344), loaded when the window is set up.
    LGuiCocoaImage likePicture;
    LGuiCocoaImage followPicture;

protected:
    // Takes up what was handed over, oldest first, while the window is ready.
    void RunHeldInstanceRequests();
    // Called when the derived window ends what it answered not ready for.
    void ResumeHeldInstanceRequests();
    // Whether the derived window may take up what was handed over now: not
    // in the middle of opening an archive, a pop-up menu or a drag.
    virtual bool ReadyForInstanceRequests() { return true; }

private:
    // What was handed over and is not opened goes to the log as the
    // program ends.
    void LogHeldInstanceRequests();
    static void LogDocumentNotOpened(const std::string& path);
    // The window ends: hand-offs are no longer taken (later starts run on
    // their own), and what was handed over is no longer opened.
    void BeginEnding();

public:
    bool documentsPending = false;
    bool windowHeldForArchive = false;
    std::vector<std::string> pendingDocuments;
    std::vector<std::string> heldDocuments;  // handed over, not yet opened
    bool ending = false;                     // Close runs the last events before the end
    // True while the program's own start hands its one document (or its one
    // argument) to the window: only then may a file nothing reads end the
    // program. A running window never ends for a document handed to it.
    bool startedForOneDocument = false;
    bool launchParameterSet = false;
    LString launchParameterText;
    bool quitBySystem = false;
    bool thanksTimerStarted = false;
    bool shutDown = false;
    // Usage record: set when the program ends because the system goes down.
    bool endedBySystem = false;
    bool skipEndOfSessionServices = false;
    std::int64_t sessionStart = 0;  // seconds

    // Desktop notifications: the manager made with the window, and what a
    // click on a notification (1) or its dismissal (2) does (nothing yet).
    std::unique_ptr<LUserNotificationManager> notifications;
    // The program's icon in the notification area, made with the window
    // where the desktop has one (else null) and gone with the shutdown.
    LNotificationAreaIcon* notificationAreaIcon = nullptr;
    void RemoveNotificationAreaIcon();
    void OnNotificationClicked() {}
    void OnNotificationAction() {}

    // Push notifications: shown only while the window has the keyboard
    // focus and nothing holds them back. Both flags are read by the
    // notification worker thread.
    std::atomic<bool> isKeyWindow{false};
    std::atomic<bool> holdNotifications{false};
    bool MayShowPushNotification() const { return isKeyWindow && !holdNotifications; }
};
