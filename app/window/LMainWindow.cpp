#include "app/window/LMainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "app/headless/LCommandWords.h"
#include "app/LWebPages.h"
#include "app/headless/LEarlyListing.h"
#include "foundation/files/LLogFile.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/ipc/LInstanceRequest.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "platform/cocoa/controls/LModalSession.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "platform/cocoa/desktop/LNotificationAreaIcon.h"
#include "platform/cocoa/desktop/LUserNotificationManager.h"
#include "platform/qt/LEventPump.h"
#include "services/core/LProductServices.h"
#include "services/LShareLinks.h"
#include "services/LSurveyReport.h"
#include "services/core/LSuiteTables.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LAboutBox.h"
#include "net/endpoints/LEndpointTable.h"
#include "ui/framework/LGUILayoutWindow.h"
#include "ui/framework/LKey.h"

namespace {

LMainWindow* theMainWindow = nullptr;

// Window style of the main window: titled, closable, miniaturisable, resizable.
constexpr std::uint32_t kMainWindowStyle = kLWindowTitled | kLWindowClosable | kLWindowMiniaturizable |
                                           kLWindowResizable;

// How long a window held for the start's archive waits, once shown, for the
// desktop to put it on screen before it goes on with its work.
constexpr int kHeldWindowPaintWaitMs = 1000;

// Half-up rounding of a length in dialog units.
std::int32_t Units(double count, float unit) { return static_cast<std::int32_t>(count * unit + 0.5); }

// The arguments as the C-style vector the derived window's operations take.
struct ArgumentVector {
    explicit ArgumentVector(const std::vector<std::string>& arguments) : storage(arguments) {
        for (std::string& argument : storage) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(storage.size()); }
    char** Data() { return pointers.data(); }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

}  // namespace

namespace {

// What a later start hands over reaches the main window of the moment (none
// once it has gone).
LMainWindowPipeListenerThread::Context InstanceRequestsToMainWindow() {
    LMainWindowPipeListenerThread::Context context;
    context.handler = std::make_shared<const LInstanceRequestHandler>([](const LInstanceRequest& request) {
        if (LMainWindow* window = LMainWindow::Instance()) window->HandleInstanceRequest(request);
    });
    return context;
}

}  // namespace

LMainWindow::LMainWindow() : instanceListener(InstanceRequestsToMainWindow()) {
    LResizable::window = nullptr;
    sessionStart = static_cast<std::int64_t>(std::time(nullptr));
    LGetProductServices().LoadUsageCounters();
    theMainWindow = this;
}

LMainWindow::~LMainWindow() {
    // The notification worker asks this window whether it may show one.
    LGetProductServices().StopPushNotifications();
    if (theMainWindow == this) theMainWindow = nullptr;
    RemoveNotificationAreaIcon();
    delete aboutBox;
    aboutBox = nullptr;
    thanksTimer.KillAllTimers();
    thanksTimer.mainWindow = nullptr;
    instanceListener.SignalStopAndWait();
    // A start that ended before its window was set up leaves them here.
    LogHeldInstanceRequests();
    if (LMainMenuBarExists() && LMainMenuBarWindow() == this) LMainMenuBarDestroy();
}

LMainWindow* LMainWindow::Instance() { return theMainWindow; }

// --- Set-up ----------------------------------------------------------------

void LMainWindow::SetUpMainWindow() {
    // The window starts as large as the screens allow; the placement below
    // gives it its size.
    LPixelRect work;
    LGetWorkAreaForView(nullptr, &work);
    LWindowCreate(this, std::max(work.Width(), 1), std::max(work.Height(), 1), kMainWindowStyle, false, nullptr);
    SetWindowText(kLProductName);
    BuildMenuBar();
    LStatusBar::Create(view);
    infoBar.Create(this);
    notifications = std::make_unique<LUserNotificationManager>(
        this, [this](int type) { type == 1 ? OnNotificationClicked() : OnNotificationAction(); });
    notificationAreaIcon = LNotificationAreaIconCreate(
        kLProductName, [this] { ShowNotificationAreaMenu(); },
        [this] { PostCommand(kLCommandNotificationAreaOpen); });
    LGetProductServices().StartPushNotifications(this);
    LGetProductServices().MarkRunStarted();
    PostCommand(kLCommandStartupReady);

    LResizable::window = this;
    LWindowSetResizeHandler(this, this);
    limitWidth = Units(129, dialogUnitX);
    limitHeight = Units(30, dialogUnitY);
    LWindowSetMinSize(this, limitWidth, limitHeight);
    LWindowRestorePlacement(this, kLMainWindowSection, Units(133, dialogUnitX), Units(30, dialogUnitY), limitWidth,
                            limitHeight, false);

    SettingsWriteStringCurrentUser("Settings", "FirstRun", "1");
    LKeyHandler::window = this;
    LKeyHandler::view = view;
    LViewSetKeyHandler(view, this);

    char shownAtStartup[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "MainWindowShownAtStartup", "", shownAtStartup);
    // A command word works with the window hidden from the start.
    const bool show = std::strcmp(shownAtStartup, "0") != 0 && !LStartsWithCommandWord();
    // A start whose archive is being read shows the window with that
    // archive's rows in it, never the empty new archive first.
    windowHeldForArchive = show && QXEarlyListingPending();
    // The first showing: OnInitDialog (the derived window builds its
    // controls), UpdateControls, the shown flag; placed where restored.
    LWindowPrepareToShow(this, 0, show && !windowHeldForArchive);
    LWindowRelayoutControls(this);

    RunStartupExtras();
}

void LMainWindow::ShowWindowHeldForArchive() {
    if (!windowHeldForArchive) return;
    windowHeldForArchive = false;
    if (!IsAlive() || destroying || shutDown) return;
    // Long enough for a loaded desktop to map the window; the frame is
    // painted at the latest when the event loop runs again.
    LWindowShowAndPaint(this, kHeldWindowPaintWaitMs);
}

// --- Desktop events --------------------------------------------------------

int LMainWindow::HandleAppleEvent(const LAppleEvent& event) {
    switch (event.kind) {
    case LAppleEvent::Kind::OpenApplication:
    case LAppleEvent::Kind::Reopen: {
        char shownAtStartup[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "MainWindowShownAtStartup", "", shownAtStartup);
        if (std::strcmp(shownAtStartup, "0") != 0 || LWindowIsMinimized(this)) {
            LApplicationDeminimizeAll();
            LWindowOrderFront(this);
            ActivateApplication(this);
        }
        if (!event.launchText.empty()) {
            launchParameterSet = true;
            launchParameterText = event.launchText.c_str();
        }
        return kLAppleEventNoError;
    }
    case LAppleEvent::Kind::OpenDocuments:
        if (documentsPending) return kLAppleEventNoError;
        pendingDocuments = event.documents;
        documentsPending = true;
        if (shown) ProcessOpenDocuments();
        return kLAppleEventNoError;
    case LAppleEvent::Kind::Quit:
        quitBySystem = event.reason != LAppleEvent::QuitReason::None;
        LApplicationDeminimizeAll();
        ActivateApplication(this);
        if (!RequestClose()) {
            quitBySystem = false;
            return kLAppleEventUserCancelled;
        }
        return kLAppleEventNoError;
    case LAppleEvent::Kind::GetURL:
        return kLAppleEventNoError;
    }
    return kLAppleEventNoError;
}

void LMainWindow::HandleInstanceRequest(const LInstanceRequest& request) {
    if (destroying || shutDown) {
        for (const std::string& path : request.documents) LogDocumentNotOpened(path);
        return;
    }
    switch (request.kind) {
    case LInstanceRequest::Kind::Activate:
        // Changes nothing under a task: at once, so that a question or
        // progress window hidden behind others is found (not as the window
        // ends).
        if (IsAlive() && !ending) RunCommandLine(std::vector<std::string>{""});
        break;
    case LInstanceRequest::Kind::ScheduledSurvey:
        // Only looks whether this window runs modally, else schedules itself
        // again: at once too.
        if (IsAlive()) RunCommandLine(std::vector<std::string>{"", "-surveysched"});
        break;
    case LInstanceRequest::Kind::OpenDocuments:
        // Documents wait until the window is free for them (before it is set
        // up, for the start's own documents), each on its own, so that an
        // end between two leaves the rest to the log.
        heldDocuments.insert(heldDocuments.end(), request.documents.begin(), request.documents.end());
        ResumeHeldInstanceRequests();
        break;
    }
}

void LMainWindow::ResumeHeldInstanceRequests() {
    if (!heldDocuments.empty() && IsAlive() && !destroying && !shutDown && !ending)
        PostCommand(kLCommandInstanceRequests);
}

void LMainWindow::RunHeldInstanceRequests() {
    // A quit under way (its modal runs being ended first) opens nothing more.
    while (!heldDocuments.empty() && !ending && !shutDown && !LModalRunsEndingForQuit() && IsAlive() &&
           !destroying && ReadyForInstanceRequests()) {
        const std::string path = std::move(heldDocuments.front());
        heldDocuments.erase(heldDocuments.begin());
        const std::string entry = "Opening a document handed over by another start: " + path;
        LLogFile::Shared().Write(entry.c_str());
        OpenDocument(path.c_str());
        LWindowOrderFront(this);
    }
}

void LMainWindow::BeginEnding() {
    ending = true;
    instanceListener.SignalStopAndWait();
}

void LMainWindow::LogDocumentNotOpened(const std::string& path) {
    const std::string entry = "Not opened, the program was ending: a document handed over by another start: " + path;
    LLogFile::Shared().Write(entry.c_str());
}

void LMainWindow::LogHeldInstanceRequests() {
    for (const std::string& path : heldDocuments) LogDocumentNotOpened(path);
    heldDocuments.clear();
}

void LMainWindow::ProcessOpenDocuments() {
    std::vector<std::string> documents;
    documents.swap(pendingDocuments);
    documentsPending = false;
    for (const std::string& path : documents) OpenDocument(path.c_str());
}

void LMainWindow::OnStartupReady() {
    if (documentsPending) {
        startedForOneDocument = pendingDocuments.size() == 1;
        ProcessOpenDocuments();
    }
    if (launchParameterSet && !launchParameterText.IsEmpty()) {
        startedForOneDocument = false;
        RunLaunchParameterText();
        launchParameterText.Empty();
    } else {
        const std::vector<std::string> arguments = StartupCommandLine();
        if (arguments.size() == 2) startedForOneDocument = true;
        RunCommandLine(arguments);
    }
    startedForOneDocument = false;
    // An open that ended without showing the archive shows the window now.
    ShowWindowHeldForArchive();
    SendCommand(kLCommandWindowReady);
    // What later starts handed over meanwhile comes after the start's own.
    ResumeHeldInstanceRequests();
}

std::vector<std::string> LMainWindow::StartupCommandLine() {
    std::vector<std::string> arguments;
    char** kept = LProgramArguments();
    for (int i = 0; i < LProgramArgumentCount() && i < 128 && kept[i]; ++i) {
        arguments.emplace_back(kept[i]);
    }
    return arguments;
}

void LMainWindow::RunLaunchParameterText() {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, any = false;
    for (const char* p = launchParameterText.c_str(); *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
            if (!current.empty()) arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(*p);
        }
    }
    if (!current.empty()) arguments.push_back(current);
    (void)any;
    launchParameterSet = false;
    if (arguments.empty()) return;
    ArgumentVector vector(arguments);
    ProcessStartupArguments(vector.Data(), vector.Count());
}

void LMainWindow::RunCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> list(arguments.begin(), arguments.begin() + std::min<std::size_t>(arguments.size(), 128));
    if (list.size() == 1) {
        LApplicationDeminimizeAll();
        LWindowOrderFront(this);
        ActivateApplication(this);
        return;
    }
    if (list.size() == 2 && list[1] == "-surveysched") {
        if (!LSurveyHasHost()) {
            LGetProductServices().RemoveLikeSurveyAgent();
        } else if (LCurrentModalWindowView() == view) {
            RunLikeSurvey();
        } else {
            LGetProductServices().RemoveLikeSurveyAgent();
            LGetProductServices().ScheduleLikeSurvey(120);
        }
        return;
    }
    ArgumentVector vector(list);
    ProcessStartupArguments(vector.Data(), vector.Count());
}

void LMainWindow::ProcessStartupArguments(char**, int) {}
void LMainWindow::OpenDocument(const char*) {}
void LMainWindow::ShowSettings(std::int32_t, std::int32_t) {}
void LMainWindow::ShowNotificationAreaMenu() {}

void LMainWindow::RemoveNotificationAreaIcon() {
    LNotificationAreaIconDestroy(notificationAreaIcon);
    notificationAreaIcon = nullptr;
}

// --- Closing ---------------------------------------------------------------

bool LMainWindow::RequestClose() {
    if (shutDown) return true;
    // The modal windows up (a dialog of another window, a message box, a file
    // panel, a task's progress) end first, each as its Cancel would end it,
    // and the quit is asked again once none is left.
    if (LModalRunOfAnotherWindow(this)) {
        LEndModalRunsThen([life = Life(), this] {
            if (life && life->window == this) RequestClose();
        });
        return true;
    }
    if (!OnCancel()) {
        // Staying: what was handed over meanwhile is taken up now.
        ResumeHeldInstanceRequests();
        return false;
    }
    if (LWindowIsMinimized(this)) LWindowDeminimize(this);
    Close();
    return true;
}

void LMainWindow::Close() {
    if (shutDown) return;
    LNativeView* modal = LCurrentModalWindowView();
    if (modal && modal != view) {
        // A progress task or dialog runs: ask it to stop and try again once
        // its run has ended (commands for this window wait until then).
        if (LWindow* other = LGetWindowForView(modal)) other->PostCommand(kLCommandCancel);
        PostCommand(kLCommandQuitNow);
        BeginEnding();
        return;
    }
    // The events still queued run before the end; what a later start handed
    // over is no longer opened (its archive would only flash up), and later
    // starts run on their own.
    BeginEnding();
    LProcessPendingEvents();
    if (shutDown) return;
    Shutdown();
    LRequestApplicationQuit();
}

void LMainWindow::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    LogHeldInstanceRequests();
    if (aboutBox) aboutBox->SendCommand(kLCommandOK);
    LGetProductServices().StopPushNotifications();
    LWindowSetResizeHandler(this, nullptr);
    LResizable::window = nullptr;
    SavePlacement(kLMainWindowSection);
    WritePendingRecords();
    ShowWindow(false);
    // Nothing of the program stays on the desktop once it ends.
    RemoveNotificationAreaIcon();
    LViewSetKeyHandler(view, nullptr);
    if (quitBySystem) {
        endedBySystem = true;
        skipEndOfSessionServices = true;
    }
    RecordRunTime();
    if (quitBySystem) RegisterStartForThanksPage();
    instanceListener.SignalStopAndWait();
    LMainMenuBarDestroy();
    EndDialog(kLCommandOK);
    LGetProductServices().MarkRunEndedCleanly();
}

void LMainWindow::SavePlacement(const char* section) { SaveWindowPlacement(this, section); }

// --- Commands --------------------------------------------------------------

void LMainWindow::OnCommand(std::int32_t id, std::int32_t detail) {
    switch (id) {
    case kLCommandStartupReady:
        OnStartupReady();
        return;
    case kLCommandInstanceRequests:
        RunHeldInstanceRequests();
        return;
    case kLCommandHideWindow:
    case kLCommandCloseToNotificationArea:
        ShowWindow(false);
        return;
    case kLCommandQuit:
    case kLCommandTurnOff:
        RequestClose();
        return;
    case kLCommandNotificationAreaOpen:
        LApplicationDeminimizeAll();
        LWindowOrderFront(this);
        ActivateApplication(this);
        return;
    case kLCommandCancel:
        if (OnCancel()) RequestClose();
        return;
    case kLCommandQuitNow:
        Close();
        return;
    case kLCommandSettings:
        ShowSettings(id, detail);
        return;
    case kLCommandHelp:
    case kLCommandProgramHelp:
        OnHelp();
        return;
    case kLCommandAbout: {
        LAboutBox box;
        if (const std::optional<std::string> page = LEndpointUrl(kEndpointProductSite, "", nullptr, "http"))
            box.productPage = page->c_str();
        aboutBox = &box;
        box.Run(view);
        aboutBox = nullptr;
        return;
    }
    case kLCommandMaximize:
        if (LWindowIsMinimized(this)) {
            LWindowDeminimize(this);
        } else if (LWindowIsVisible(this)) {
            LWindowZoom(this);
        } else {
            LWindowOrderFront(this);
        }
        return;
    case kLCommandMinimize:
        if (!LWindowIsMinimized(this)) LWindowMinimize(this);
        return;
    case kLCommandMinimizeAll:
        LApplicationMinimizeAll();
        return;
    case kLCommandHideApp:
        LApplicationHide();
        return;
    case kLCommandHideOthers:
        // Other programs' windows are the desktop's to hide.
        return;
    case kLCommandShowAll:
        LApplicationUnhide();
        return;
    case kLCommandBringAllToFront:
    case kLCommandArrangeInFront:
        LApplicationDeminimizeAll();
        LWindowOrderFront(this);
        return;
    case kLCommandProgramSuite:
        // From the main window (its tool bar or menu): counted as opened from
        // inside, over the window, without the archiver's own row.
        SettingsWriteStringCurrentUser("SuiteUsage", "oi",
                                       std::to_string(SettingsReadInt("SuiteUsage", "oi", 0) + 1).c_str());
        LGetProductServices().OpenProgramSuite(this, kLSuiteDefaultTab);
        return;
    case kLCommandRelatedTools:
        LGetProductServices().OpenRelatedProgramsWizard(this);
        return;
    case kLCommandCheckForNewVersion:
        LGetProductServices().CheckForNewVersion(this);
        return;
    default:
        break;
    }
    if (LGetProductServices().OnCommand(id)) return;
    if (LOpenWebPageForCommand(id)) return;
    if (OnShareCommand(id)) return;
    LWindow::OnCommand(id, detail);
}

void LMainWindow::OnHelp() { LWindow::OnHelp(); }

void LMainWindow::OnActivate() {
    isKeyWindow = true;
    if (thanksTimerStarted) return;
    thanksTimerStarted = thanksTimer.SetTimer(LThanksForTheWeekTimerHelper::kTimerId,
                                              LThanksForTheWeekTimerHelper::kIntervalMs);
}

void LMainWindow::OnDeactivate() { isKeyWindow = false; }

bool LMainWindow::OnKeyDown(std::uint64_t key) { return LHandleStandardShortcut(this, key, nullptr, 0); }

void LMainWindow::LayoutPass(LWindow* target) {
    if (!target || !target->view) return;
    std::int32_t width = 0, height = 0;
    LWindowGetSize(target, &width, &height);
    lastWidth = width;
    lastHeight = height;
    std::int32_t top = 0;
    if (toolBar && toolBar->impl) toolBar->SetPosition(&top, width);
    // The status strip along the bottom, below everything else.
    std::int32_t fullHeight = height + LWindowGetStripHeight(target->view);
    LReserveBottomBar(target->view, &width, &fullHeight);
    // The information bar sits right above what is placed along the bottom.
    std::int32_t left = 0, bottom = height;
    infoBar.Layout(&left, &top, &width, &bottom);
    LayoutControls(0, top, width, std::max(0, bottom - top));
}

void LMainWindow::RelayoutForInfoBar() { LFitWindowToScreenAndLayout(LResizable::window ? this : nullptr, this); }

// --- Menus -----------------------------------------------------------------

void LMainWindow::EnableMenuItem(std::int32_t command, bool enabled) { LMainMenuEnableItem(command, enabled); }

void LMainWindow::EnableMenuItems(const std::int32_t* commands, bool enabled) {
    for (const std::int32_t* command = commands; command && *command != 0; ++command) {
        LMainMenuEnableItem(*command, enabled);
    }
}

void LMainWindow::EnableMenuItemRange(std::int32_t first, std::int32_t last, bool enabled) {
    for (std::int64_t command = first; command <= last; ++command) {
        LMainMenuEnableItem(static_cast<std::int32_t>(command), enabled);
    }
}

void LMainWindow::CheckMenuItem(std::int32_t command, bool checked) { LMainMenuCheckItem(command, checked); }

void LMainWindow::CheckMenuRadioItem(std::int32_t first, std::int32_t last, std::int32_t command) {
    LMainMenuCheckRadioItem(first, last, command);
}

void LMainWindow::SetMenuItemTitle(std::int32_t command, const char* title) { LMainMenuSetItemTitle(command, title); }

void LMainWindow::SetMenuItemTitle(std::int32_t command, const char* title, const LAcceleratorEntry* keys,
                                   int count) {
    LMainMenuSetItemTitle(command, title);
    for (int i = 0; keys && i < count; ++i) {
        if (static_cast<std::int32_t>(keys[i].command) == command) {
            LMainMenuBarSetItemKey(command, keys[i].key.code);
            return;
        }
    }
}

void LMainWindow::RemoveMenuItem(std::int32_t command) { LMainMenuRemoveItem(command); }

void LMainWindow::InsertMenuSeparator(std::int32_t beforeCommand) { LMainMenuInsertSeparatorBefore(beforeCommand); }

void LMainWindow::InsertMenuItem(std::int32_t beforeCommand, std::int32_t command, const char* title) {
    LMainMenuBarInsertItemBefore(command, beforeCommand, title);
}

// --- Share commands --------------------------------------------------------

int LMainWindow::OnShareCommand(std::int32_t command) {
    switch (command) {
        case kLShareHideIcons:
            if (toolBar && toolBar->impl) toolBar->impl->HideShareStrip();
            return 1;
        case kLShareShowIcons:
        case kLShareShowIconsToo:
            if (toolBar && toolBar->impl) toolBar->impl->ShowShareStrip();
            return 1;
        case kLShareOnTwitter: {
            LString web;
            if (LEncodedProductPageAddress(web)) ShareOnTwitter(web.c_str());
            return 1;
        }
        case kLShareOnFacebook:
        case kLShareOnLinkedIn:
        case kLShareLikeMaker:
            LOpenShareLink(static_cast<std::uint32_t>(command));
            return 1;
        default:
            return 0;
    }
}

bool LMainWindow::ShareOnTwitter(const char* encodedWebAddress) {
    LString link;
    return LBuildTwitterLink(encodedWebAddress ? encodedWebAddress : "", link) && OpenURL(link.c_str());
}
