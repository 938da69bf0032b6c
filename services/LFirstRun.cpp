/*
 * Decides at program start whether the running copy goes into the install prefix, whether the
 * first-run wizard is due and whether the launch goes on. RunFirstRunInstallStep drives it: it
 * sets gApplicationPath to the running prefix, InstallIntoApplications may change it to the
 * installed one, and RelaunchInstalledCopy starts the program found there. State between runs
 * lives in the settings: IsNewInstall reads the date and version that UpdateVersionBookkeeping
 * writes, so the check must come before the writing. A background thread works while the wizard is
 * open and is waited for before the bookkeeping.
 */
#include "services/LFirstRun.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/components/LComponentInstall.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LFileBirthTime.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/process/LPrivilegedRun.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LPollWait.h"
#include "platform/cocoa/controls/LCursors.h"
#include "foundation/system/LDesktopEntry.h"
#include "services/LFirstRunThread.h"
#include "services/core/LPrefixCopy.h"
#include "services/LInstallerLanguage.h"
#include "services/core/LRelatedPrograms.h"
#include "services/LRelatedProgramsWizard.h"
#include "services/core/LStartFlags.h"
#include "ui/framework/LWizard.h"

namespace {

// Overrides both regular prefixes while it is not empty; a null folder given to the setter clears
// it again.
std::string gApplicationsFolder;
// Empty until the first-run step or an install sets it; AddApplicationToDock returns at once for
// such an empty prefix.
LShortString gApplicationPath;

constexpr const char* kDesktopEntryName = "tessary.desktop";

bool Exists(const std::string& path) {
    // lstat does not follow links, so a symbolic link counts as present even when its target is
    // gone.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool SameObject(const char* a, const char* b) {
    // Device and inode identify a folder however its path is spelled, so a path through a symbolic
    // link equals the real one. False when either cannot be read.
    struct stat first {}, second {};
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Major and minor of a version text ("12.00"); false when it has none.
bool ParseVersion(const char* text, int* major, int* minor) {
    // The first character must be a digit, since strtol would skip blanks and take a sign. "11.17"
    // gives 11 and 17, "12" gives 12 and 0; on false the outputs keep their values.
    if (text == nullptr || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    *major = static_cast<int>(std::strtol(text, &end, 10));
    *minor = (*end == '.') ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
    return true;
}

void ShowInstallFailure(const char* text, const char* title) {
    LMessageBoxParams box;
    box.Init(nullptr, text, title);
    box.alertStyle = 2;
    LMessageBox(box);
}

}  // namespace

const char* LApplicationPath() { return gApplicationPath.c_str(); }

void LSetApplicationsFolderForTesting(const char* folder) { gApplicationsFolder = folder ? folder : ""; }

bool GetApplicationsFolder(LShortString& folder) {
    // The first case that applies decides: the folder named for tests, then the administrator's
    // prefix, then the user's own.
    if (!gApplicationsFolder.empty()) return folder.Set(gApplicationsFolder.c_str());
    if (IsUserAdministrator()) return folder.Set("/usr/local");
    return LGetUserInstallPrefix(folder);
}

int RunPrivilegedCommand(const char* commandLine, bool wait, const char* prompt) {
    (void)prompt;  // the authentication agent words its own request
    int status = -1;
    const LTaskResult result = RunPrivilegedWithAuthorization(commandLine, wait, &status);
    if (result == LTaskResult::Cancelled) return 1;
    // The exit status counts only when the command was waited for; if nothing filled it in, it is
    // still -1 and the run counts as failed.
    if (result != LTaskResult::Done || (wait && status != 0)) return 2;
    return 0;
}

bool IsInApplicationsFolder() {
    LShortString bundle, applications;
    if (!LGetBundlePath(bundle) || !GetApplicationsFolder(applications)) return false;
    // Compares the bundle and then each parent in turn. For /usr/local/x the tries are
    // /usr/local/x, /usr/local, /usr and /, ending at the first match.
    std::string folder = bundle.c_str();
    while (!folder.empty()) {
        if (SameObject(folder.c_str(), applications.c_str())) return true;
        if (folder == "/") return false;
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return false;
        // The parent of "/usr" is "/", not the empty text substr(0, 0) would give, so the root is
        // compared too before the walk ends.
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return false;
}

bool InstallIntoApplications() {
    LShortString source, applications;
    if (!LGetBundlePath(source) || !GetApplicationsFolder(applications)) return false;
    // An installed copy that is not older than this one stays.
    LShortString installed;
    int haveMajor = 0, haveMinor = 0, ownMajor = 0, ownMinor = 0;
    ParseVersion(kTessaryVersionText, &ownMajor, &ownMinor);
    // With 12.00 installed, a running 11.17 or 12.00 leaves it in place; an installed 11.30 is
    // replaced by 12.00. A missing program or an unreadable version leads on to the copy.
    if (Exists(std::string(applications.c_str()) + "/bin/tessary") && LReadPrefixVersion(applications.c_str(), installed) &&
        ParseVersion(installed.c_str(), &haveMajor, &haveMinor) &&
        (haveMajor > ownMajor || (haveMajor == ownMajor && haveMinor >= ownMinor))) {
        gApplicationPath.Set(applications.c_str());
        return true;
    }
    // The direct copy needs a folder that exists or can be made and that this user may write to.
    // If one of the three steps fails, the copy with administrator rights is tried.
    if (LEnsureFolder(applications.c_str(), 0755) && access(applications.c_str(), W_OK) == 0 &&
        LCopyProgramIntoPrefix(source.c_str(), applications.c_str())) {
        gApplicationPath.Set(applications.c_str());
        return true;
    }
    // Another prefix than the user's: the same copy with administrator
    // rights, made by this program's own "-installinto" mode.
    LShortString program, line, title;
    LGetExecutablePath(program);
    // The quotes keep a path with spaces together as one word when the command line is split.
    line.Format("\"%s\" -installinto \"%s\"", program.c_str(), applications.c_str());
    LString prompt, text;
    prompt.Format("Installing %s Version %s.", kTessaryFullName, kTessaryVersionText);
    const int result = RunPrivilegedCommand(line.c_str(), true, prompt.c_str());
    // Success of the command is not enough: the program must be present in the prefix before the
    // application path changes.
    if (result == 0 && Exists(std::string(applications.c_str()) + "/bin/tessary")) {
        gApplicationPath.Set(applications.c_str());
        return true;
    }
    // 1 is a refused authorisation. Other values, also a 0 that left no program in the prefix, are
    // reported as a failed install.
    if (result == 1) {
        text.Format("Please move %s to %s folder and launch it from there.", "tessary", applications.c_str());
        title.Format("Failed to authenticate installing of %s Version %s", kTessaryFullName, kTessaryVersionText);
    } else {
        text.Format("Please move %s to %s and run.", "tessary", applications.c_str());
        title.Format("Failed to install %s Version %s", kTessaryFullName, kTessaryVersionText);
    }
    ShowInstallFailure(text.c_str(), title.c_str());
    return false;
}

void RelaunchInstalledCopy() {
    const std::string program = std::string(gApplicationPath.c_str()) + "/bin/tessary";
    // A program that is missing or may not be executed is not started, and the caller gets no
    // answer about it.
    if (access(program.c_str(), X_OK) != 0) return;
    LToolCommand command({program});
    RunShellCommandDetached(nullptr, command, 0, nullptr);
}

void AddApplicationToDock(const char* prefix) {
    if (prefix == nullptr || prefix[0] == 0) return;
    // Only an installed program (with its resources in the prefix) gets an
    // entry; one run from its build folder does not.
    const std::string program = std::string(prefix) + "/bin/tessary";
    if (!LFolderExists((std::string(prefix) + "/share/tessary").c_str()) || access(program.c_str(), X_OK) != 0) return;
    LShortString entries;
    if (!LApplicationEntriesFolder(prefix, entries)) return;
    const std::string path = std::string(entries.c_str()) + "/" + kDesktopEntryName;
    // An existing entry is kept as it is, so a user's changes to it survive later calls.
    if (Exists(path) || !LEnsureFolder(entries.c_str(), 0755)) return;
    // The path is quoted as an argument first and the result is then escaped as a value, because a
    // reader of the entry undoes the two in the opposite order. %F stays outside the quotes, where
    // it is replaced by the files to open.
    const std::string text = "[Desktop Entry]\nType=Application\nName=Tessary\nGenericName=Archive Manager\n"
                             "Exec=" + LDesktopEntry::EscapeValue(LDesktopEntry::QuoteExecArgument(program)) +
                             " %F\nIcon=tessary\nTerminal=false\nCategories=Utility;Archiving;Compression;\n";
    if (LWriteTextFileReplacing(path, text, 0644)) LRefreshDesktopDatabases(entries.c_str());
}

bool IsNewInstall() {
    char installDate[kSettingsTextSize] = {}, version[kSettingsTextSize] = {};
    // One of three signs is enough for a new install: no recorded date, another version, or an
    // executable created after that date.
    if (!SettingsReadStringCurrentUser("Settings", "InstallDate", "", installDate) || installDate[0] == 0) return true;
    SettingsReadStringCurrentUser("Settings", "CurrentVersion", "", version);
    // Only the length of this program's version text is compared, so a stored text that merely
    // begins with it counts as the same version.
    if (std::strncmp(version, kTessaryVersionText, std::strlen(kTessaryVersionText)) != 0) return true;
    LShortString executable;
    std::int64_t created = 0;
    // Without a birth time the value is 0, which is not later than a recorded date, so the file
    // alone does not make the install new.
    if (!LGetExecutablePath(executable) || !LGetFileBirthTime(executable.c_str(), &created)) created = 0;
    const std::int32_t installed = static_cast<std::int32_t>(std::strtol(installDate, nullptr, 10));
    return created > installed;
}

void UpdateVersionBookkeeping() {
    char previous[kSettingsTextSize] = {};
    // Read before the new version is written at the end; the old text decides about
    // "OSCheckRequired" and "PreviousVersion".
    SettingsReadStringCurrentUser("Settings", "CurrentVersion", "", previous);
    for (const char* name : {"VersionCheckAfterCrash", "LastCrashCheck", "OSCheck", "NewerVersion", "Thanks"}) {
        SettingsDeleteValueAndEncrypted("Settings", name);
    }
    if (previous[0] == 0) SettingsWriteStringCurrentUser("Settings", "OSCheckRequired", "1");
    LShortString now;
    now.Format("%d", static_cast<std::int32_t>(std::time(nullptr)));
    SettingsWriteStringCurrentUser("Settings", "InstallDate", now.c_str());
    // Written once and then kept, while "InstallDate" is renewed by each call.
    if (SettingsReadInt64("Settings", "InstallDateFirst", 0) == 0) {
        SettingsWriteStringCurrentUser("Settings", "InstallDateFirst", now.c_str());
    }
    SettingsWriteStringCurrentUser("Settings", "RunsSinceLastInstall", "0");
    // Going from 11.17 to 12.00 stores 11.17; installing 12.00 over itself leaves the earlier
    // value alone.
    if (previous[0] != 0 && std::strcmp(previous, kTessaryVersionText) != 0) {
        SettingsWriteStringCurrentUser("Settings", "PreviousVersion", previous);
    }
    // Written last: an update broken off before this point still finds the old version and is
    // taken as new at the next start.
    SettingsWriteStringCurrentUser("Settings", "CurrentVersion", kTessaryVersionText);
}

void ResetUsageCountsForInstall() {
    SettingsDeleteValueAndEncrypted("Software", "SVar");
    LShortString caches;
    if (GetCachesFolder(caches)) unlink((std::string(caches.c_str()) + "/TessaryCounts.txt").c_str());
}

void WaitForFirstRunThread(LThreadOwner& thread) {
    LSetCursorImage350();
    // A thread that was not started would never set finished, so the wait is left out for it; the
    // arrow comes back either way.
    if (thread.started.IsSet()) {
        while (!thread.finished.IsSet()) LWaitForStopFd(thread.finished.ReadFd(), 200);
    }
    LCursorSetArrow();
}

bool RunFirstRunInstallStep() {
    LShortString bundle;
    LGetBundlePath(bundle);
    gApplicationPath.Set(bundle.c_str());
    const bool installer = LIsInstallerStart();
    bool copied = false;
    if (installer && !IsInApplicationsFolder()) {
        if (!InstallIntoApplications()) return false;
        // Also true when an installed copy that is not older was kept: the path then names that
        // copy and not this bundle.
        copied = std::strcmp(gApplicationPath.c_str(), bundle.c_str()) != 0;
    }
    // An installer start goes on even when its version is already recorded.
    if (!IsNewInstall() && !installer) return true;

    // Declared before the wizard and its pages, so it is destroyed after them; its destructor
    // stops it and waits, which also covers the early return below.
    LFirstRunThread thread;
    thread.Start(4);
    SettingsWriteStringCurrentUser("Settings", "ContinueInstallAtExit", "1");
    ResetUsageCountsForInstall();

    LWizard wizard;
    LInstallerLanguagePage language;
    LRelatedProgramsPage related;
    related.insideInstaller = true;
    int pages = 0;
    if (language.Offers()) {
        wizard.AddPage(&language, "Language Selection", "", 325, 166, false);
        ++pages;
    }
    // Related programs come from the component server: without one there
    // is nothing the page could do.
    LComponentSource* source = LGetComponentSource();
    const int missing = source != nullptr && source->IsConfigured() ? CountMissingRelatedPrograms() : 0;
    if (missing > 0) {
        wizard.AddPage(&related, kRelatedPageTitle, kRelatedPageSubtitle, 325, RelatedProgramsPageHeight(missing),
                       false);
        ++pages;
    }
    // Cleared first, so that only a choice made in this wizard starts the related programs below.
    LSetRelatedProgramsSelection(0);
    // With no page to show, no wizard is made and the step counts as finished.
    const bool finished = pages == 0 || wizard.Create(nullptr, kTessaryInstallWizardTitle);

    WaitForFirstRunThread(thread);
    // The localized edition has been started by the language page and takes over, so this program
    // ends without recording its version.
    if (language.localizedChosen) return false;
    // Only a first run that got this far counts: an interrupted one runs
    // again at the next start.
    UpdateVersionBookkeeping();
    if (finished && LRelatedProgramsSelection() != 0) LaunchRelatedProgramsInstaller(LRelatedProgramsSelection());
    if (copied) {
        RelaunchInstalledCopy();
        WaitForFirstRunThread(thread);
    }
    thread.SignalStopAndWait();
    // After a copy the installed program carries on and this process must end; otherwise the
    // launch continues.
    return !copied;
}
