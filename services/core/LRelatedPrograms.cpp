/*
 * Keeps the table of related programs, answers names, web pages and installed states from it, and
 * installs a program on demand into the user's prefix. Lookups that cover both tables try the
 * related programs before the suite. An install starts in DownloadInstallOnDemandComponent, which
 * finds a row and fetches the zip into a private cache folder; InstallBundle then unpacks and
 * checks it in staging, commits it and writes its desktop entry. The identifier read from the
 * bundle names that entry and, without its prefix, the settings domain. Two file-level overrides
 * replace the administrator answer and the prefix for tests.
 */
#include "services/core/LRelatedPrograms.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/components/LComponentInstall.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPrivateCacheFolder.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/process/LToolPath.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "foundation/system/LDesktopEntry.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/text/LTextSearch.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/threads/LWaitable.h"
#include "net/endpoints/LEndpointTable.h"
#include "services/core/LSuiteTables.h"

namespace {

// The row with a null fullName ends the table and the loops over it stop there, so a new row goes
// before it and kRelatedProgramRows must grow too. A leading '+' in the web word selects the main
// web endpoint in RelatedProgramWebPage. The table is not const because the state column changes
// while the program runs.
RelatedProgramRow gRows[kRelatedProgramRows + 1] = {
    {"Orvel Video Converter", "Cinevert", "+videoconverter", 0,
     "Convert video files between many formats, or for phones, tablets and the web.", false},
    {"Orvel Audio Converter", "Sonavert", "+audioconverter", 0,
     "Convert audio files and extract the sound of videos in a few clicks.", false},
    {"Orvel Image Converter", "Pixavert", "imageconverter", 0,
     "Convert, resize and rotate pictures one at a time or many at once.", false},
    {"Flintdisc Disc Burner", "Flintdisc", "+flintdisc", 0,
     "Burn data, audio and video discs, and copy or erase discs.", true},
    {"Orvel Document Converter", "Docavert", "documentconverter", 0,
     "Convert documents between word processor, text and PDF formats.", false},
    {"Orvel PDF Editor", "Pageforge", "+pdfeditor", 0, "Edit, merge and annotate PDF documents.", false},
    {nullptr, nullptr, nullptr, 0, nullptr, false},
};

// -1 asks the system, 1 means administrator, and any other value from 0 up means not.
int gAdministratorAnswer = -1;
// While this is empty the prefix is derived from the home folder.
std::string gUserPrefix;

constexpr const char* kIdentifierPrefix = "com.orvelsoftware.";

void NoteStatus(LWaitable& observer, const char* line0, const char* line1) {
    observer.SetStatusText(line0, 0);
    observer.SetStatusText(line1, 1);
}

// The bundle's own desktop entry: the one file at its top named
// "com.orvelsoftware.<domain>.desktop".
bool FindBundleIdentity(const std::string& bundle, std::string& identifier) {
    DIR* dir = opendir(bundle.c_str());
    if (dir == nullptr) return false;
    identifier.clear();
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t prefix = std::strlen(kIdentifierPrefix);
        // The size test demands at least one character between prefix and suffix: with 18 and 8
        // characters a name needs 27 or more, so the domain cut from the identifier later is not
        // empty. The first match in directory order wins.
        if (name.size() > prefix + 8 && name.compare(0, prefix, kIdentifierPrefix) == 0 &&
            name.compare(name.size() - 8, 8, ".desktop") == 0) {
            identifier = name.substr(0, name.size() - 8);
            break;
        }
    }
    closedir(dir);
    return !identifier.empty();
}

// The program the bundle's entry starts, as a path below the bundle: a
// normalised relative name of a program file inside it.
bool BundleProgram(const std::string& bundle, const LDesktopEntry& entry, std::string& program) {
    const char* exec = entry.Get("Exec");
    std::vector<std::string> arguments;
    if (exec == nullptr || !LDesktopEntry::SplitExec(exec, &arguments) || arguments.empty()) return false;
    std::string relative;
    // An absolute path, or a name that normalising would change, is refused rather than corrected,
    // so the program path cannot lead out of the bundle by its text.
    if (arguments[0].empty() || arguments[0][0] == '/' ||
        LNormalizeEntryName(arguments[0].c_str(), relative) != LEntryNameVerdict::Ok || relative != arguments[0]) {
        return false;
    }
    program = bundle + "/" + relative;
    struct stat info {};
    // lstat does not follow a final link, so a symbolic link fails the regular-file test. One
    // execute bit, for owner, group or others, is enough.
    return lstat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

bool WriteDesktopEntry(const std::string& path, const char* name, const std::string& program) {
    // The path is escaped twice, and the order matters: a reader of a desktop entry first undoes
    // the escapes of the string value and then the quoting of the Exec argument, so the quoting is
    // applied first here.
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + LDesktopEntry::EscapeValue(name) +
                             "\nExec=" + LDesktopEntry::EscapeValue(LDesktopEntry::QuoteExecArgument(program)) +
                             "\nTerminal=false\n";
    LReplacementFile file;
    if (!file.Create(path.c_str(), 0644)) return false;
    file.SetMode(0644);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(file.Descriptor(), data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return file.Commit();
}

// Installs the verified zip's bundle into the user's prefix; the earlier
// bundle stays until the new one is whole.
LTaskResult InstallBundle(const RelatedProgramRow& row, const char* zipPath, std::string& identifier) {
    LShortString prefix, entries;
    // Both folders are worked out before anything is written, so a missing home or data folder
    // ends the install without a trace on disk.
    if (!LGetUserInstallPrefix(prefix) || !LApplicationEntriesFolder(prefix.c_str(), entries)) {
        return LTaskResult::Failed;
    }
    const std::string opt = std::string(prefix.c_str()) + "/opt";
    const std::string target = opt + "/" + row.fullName;
    if (!LEnsureFolder(opt.c_str(), 0755) || !LEnsureFolder(entries.c_str(), 0755)) {
        return LTaskResult::Failed;
    }
    // The staging folder is created for the target's path and the zip is unpacked there, so the
    // installed bundle is not touched while the new one is unpacked and checked.
    LSiblingTemporaryFolder staging;
    if (!staging.Create(target.c_str()) || !UnzipToFolder(zipPath, staging.Path())) return LTaskResult::Failed;
    const std::string bundle = std::string(staging.Path()) + "/" + row.fullName;
    // The folder is opened without following a link, and the bundle is then looked up relative to
    // this descriptor. The zip must hold a real folder named exactly like the row's full name; a
    // link or a file of that name fails.
    int stagingFd = open(staging.Path(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (stagingFd < 0) return LTaskResult::Failed;
    struct stat info {};
    const bool plain = fstatat(stagingFd, row.fullName, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
                       LSetInstalledModes(stagingFd, row.fullName);
    close(stagingFd);
    // The identity and the program are checked while the bundle is still in staging, so a bundle
    // that lacks either one never replaces the installed one.
    if (!plain || !FindBundleIdentity(bundle, identifier)) return LTaskResult::Failed;
    LDesktopEntry own;
    std::string program;
    if (!own.Load((bundle + "/" + identifier + ".desktop").c_str()) || !BundleProgram(bundle, own, program)) {
        return LTaskResult::Failed;
    }
    // Moves the program path from staging to the target: with a bundle "S/Orvel PDF Editor" and a
    // program "S/Orvel PDF Editor/bin/x", the part "/bin/x" is appended to the target. The written
    // entry must name this path, as the staged one is gone after the commit.
    const std::string installedProgram = target + program.substr(bundle.size());
    if (LCommitStagedFile(bundle.c_str(), target.c_str()) != LStagedCommit::Done) return LTaskResult::Failed;
    // Written only after the commit, so the menu entry does not name a program that is not there
    // yet.
    const std::string entryPath = std::string(entries.c_str()) + "/" + identifier + ".desktop";
    if (!WriteDesktopEntry(entryPath, row.fullName, installedProgram)) return LTaskResult::Failed;
    LRefreshDesktopDatabases(entries.c_str());
    return LTaskResult::Done;
}

const RelatedProgramRow* FindRow(const char* applicationName) {
    if (applicationName == nullptr) return nullptr;
    for (const RelatedProgramRow* row = gRows; row->fullName; ++row) {
        if (std::strcmp(row->applicationName, applicationName) == 0) return row;
    }
    return nullptr;
}

// The row of a program that can be installed: a related program, or a
// program of the suite (installed under its full name the same way).
bool FindInstallableRow(const char* applicationName, RelatedProgramRow& found) {
    // A related program wins over a suite program of the same name. For a suite program a row is
    // built with state 0 and no need of administrator rights; found is left unchanged when neither
    // table knows the name.
    if (const RelatedProgramRow* row = FindRow(applicationName)) {
        found = *row;
        return true;
    }
    const LSuiteProgram* program = LFindSuiteProgram(applicationName);
    if (program == nullptr) return false;
    found = RelatedProgramRow{program->fullName, program->shortName, program->webWord, 0, program->description, false};
    return true;
}

// The identifier of the installed program's desktop entry.
bool InstalledIdentifier(const RelatedProgramRow& row, std::string& identifier) {
    LShortString prefix;
    // Looks only in the user's own prefix, which is where InstallBundle puts bundles.
    if (!LGetUserInstallPrefix(prefix)) return false;
    const std::string bundle = std::string(prefix.c_str()) + "/opt/" + row.fullName;
    return FindBundleIdentity(bundle, identifier);
}

}  // namespace

RelatedProgramRow* RelatedProgramsTable() { return gRows; }

// A false answer from the creation is accepted when the folder is there anyway. stat follows
// links, so a link to a folder counts as one.
bool LEnsureFolder(const char* path, mode_t mode) {
    struct stat info {};
    return LCreateFolderRecursive(path, mode) || (stat(path, &info) == 0 && S_ISDIR(info.st_mode));
}

const RelatedProgramRow* LFindRelatedProgramRow(const char* applicationName) { return FindRow(applicationName); }

namespace {

// One row of the table of the maker's programs.
struct MakerProgram {
    const char* shortName;
    const char* fullName;
    const char* webWord;
};

// Calls visit with every row in order until it answers true.
template <typename Visit>
bool EachMakerProgram(Visit visit) {
    // Related programs come first, so they win when a name is in both tables. The result tells
    // callers whether a row was accepted, which they use to choose a fallback.
    for (const RelatedProgramRow* row = gRows; row->fullName; ++row) {
        if (visit(MakerProgram{row->applicationName, row->fullName, row->webWord})) return true;
    }
    for (const LSuiteProgram& program : kLSuitePrograms) {
        if (visit(MakerProgram{program.shortName, program.fullName, program.webWord})) return true;
    }
    return false;
}

// Copies the text into a buffer of kLShortStringSize bytes, lower-cased
// (ASCII) when asked.
void CopyName(char* out, const char* text, bool lower) {
    std::size_t i = 0;
    // Stops one byte short of the buffer size to keep room for the ending zero; longer text is
    // cut.
    for (; text[i] != 0 && i + 1 < kLShortStringSize; ++i) out[i] = lower ? LAsciiToLower(text[i]) : text[i];
    out[i] = 0;
}

}  // namespace

// An unknown name is answered with the caller's own pointer, so that result lives only as long as
// the argument; null gives "".
const char* LRelatedProgramFullName(const char* shortName) {
    if (shortName == nullptr) return "";
    const char* fullName = shortName;
    EachMakerProgram([&](const MakerProgram& row) {
        if (std::strcmp(row.shortName, shortName) != 0) return false;
        fullName = row.fullName;
        return true;
    });
    return fullName;
}

// The buffer must hold kLShortStringSize bytes. A known program's word is copied as it stands,
// with its '+': "Orvel Video Converter" gives "+videoconverter". An unknown name is copied in
// lower case.
void LRelatedProgramWebWord(char* out, const char* fullName) {
    if (fullName == nullptr) fullName = "";
    const bool found = EachMakerProgram([&](const MakerProgram& row) {
        if (std::strcmp(row.fullName, fullName) != 0) return false;
        CopyName(out, row.webWord, false);
        return true;
    });
    if (!found) CopyName(out, fullName, true);
}

// Unlike the web word, the key is lower-cased for known programs too: "Orvel PDF Editor" gives
// "pageforge". The buffer needs kLShortStringSize bytes.
void LRelatedProgramKeyName(char* out, const char* fullName) {
    if (fullName == nullptr) fullName = "";
    const bool found = EachMakerProgram([&](const MakerProgram& row) {
        if (std::strcmp(row.fullName, fullName) != 0) return false;
        CopyName(out, row.shortName, true);
        return true;
    });
    if (!found) CopyName(out, fullName, true);
}

void ResetRelatedProgramStates() {
    // Keeps the remainder below 64 and drops the higher part: a state of 70 becomes 6, and one of
    // 64 becomes 0.
    for (RelatedProgramRow* row = gRows; row->fullName; ++row) row->state %= 64;
}

bool IsRelatedProgramInstalled(const char* applicationName) {
    char path[kLShortStringSize];
    // Related programs are looked up by full name with ".app" added, so "Cinevert" is searched as
    // "Orvel Video Converter.app".
    if (FindRow(applicationName) != nullptr) {
        LShortString bundle;
        bundle.Format("%s.app", LRelatedProgramFullName(applicationName));
        return LFindInstalledApplication(path, sizeof path, bundle.c_str());
    }
    // A program of the suite: a desktop entry or a program named after its
    // installer name or short name, or the entry of its install on demand
    // (named after its full name).
    const LSuiteProgram* program = LFindSuiteProgram(applicationName);
    return program != nullptr && (LFindInstalledApplication(path, sizeof path, program->installerName) ||
                                  LFindInstalledApplication(path, sizeof path, program->shortName) ||
                                  LFindInstalledApplication(path, sizeof path, program->fullName));
}

bool IsAdministratorGroupName(const char* group) {
    return group != nullptr &&
           (std::strcmp(group, "sudo") == 0 || std::strcmp(group, "wheel") == 0 || std::strcmp(group, "admin") == 0);
}

void LSetUserAdministratorForTesting(int answer) { gAdministratorAnswer = answer; }

bool IsUserAdministrator() {
    // The test answer comes before every system query, the root check included.
    if (gAdministratorAnswer >= 0) return gAdministratorAnswer == 1;
    if (LIsRunningAsRoot()) return true;
    const long most = sysconf(_SC_NGROUPS_MAX);
    // When the system gives no limit, 64 groups are assumed; the extra element keeps the vector
    // larger than the limit.
    std::vector<gid_t> groups(static_cast<std::size_t>(most > 0 ? most : 64) + 1);
    const int count = getgroups(static_cast<int>(groups.size()), groups.data());
    // A failed getgroups returns -1, so the loop does not run and the answer is no.
    for (int i = 0; i < count; ++i) {
        group entry {};
        group* found = nullptr;
        std::vector<char> buffer(16384);
        // getgrgid_r also returns 0 for a group id that has no entry and then leaves found null,
        // so both must be tested before the name is read.
        if (getgrgid_r(groups[static_cast<std::size_t>(i)], &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && IsAdministratorGroupName(found->gr_name)) {
            return true;
        }
    }
    return false;
}

int CountMissingRelatedPrograms() {
    int count = 0;
    // Stops at 4, so a result of 4 means four or more. Programs that need an administrator are not
    // counted for other users, as those could not install them.
    for (const RelatedProgramRow* row = gRows; row->fullName && count < 4; ++row) {
        if (row->needsAdministrator && !IsUserAdministrator()) continue;
        if (!IsRelatedProgramInstalled(row->applicationName)) ++count;
    }
    return count;
}

bool RelatedProgramWebPage(const RelatedProgramRow& row, LShortString& url) {
    char word[kLShortStringSize];
    LRelatedProgramWebWord(word, row.fullName);
    // The '+' picks the endpoint and is not part of the path: "+flintdisc" becomes "/flintdisc" on
    // the main one, "imageconverter" becomes "/imageconverter" on the second. Without an address
    // the result is false.
    const bool main = word[0] == '+';
    const std::string path = "/" + std::string(main ? word + 1 : word);
    const std::optional<std::string> address =
        LEndpointUrl(main ? kEndpointWeb : kEndpointWebSecond, path.c_str(), nullptr, "http");
    return address && url.Set(address->c_str());
}

bool LGetUserInstallPrefix(LShortString& prefix) {
    if (!gUserPrefix.empty()) {
        if (!prefix.Set(gUserPrefix.c_str())) return false;
        return true;
    }
    LShortString home;
    // An empty home is refused because the prefix would otherwise become "/.local" at the root.
    if (!LGetHomeFolder(home) || home.c_str()[0] == 0) return false;
    prefix.Format("%s/.local", home.c_str());
    return true;
}

void LSetUserInstallPrefixForTesting(const char* prefix) { gUserPrefix = prefix ? prefix : ""; }

bool LApplicationEntriesFolder(const char* prefix, LShortString& folder) {
    LShortString user;
    // The comparison is by text, so the user's prefix written with a trailing slash is treated as
    // another prefix. The user's entries go below the data folder, others below the prefix's share
    // folder. The prefix must not be null.
    if (LGetUserInstallPrefix(user) && std::strcmp(user.c_str(), prefix) == 0) {
        LShortString data;
        // The data folder need not exist yet: the entry's folder is made.
        GetDataFolder(data);
        if (data.IsEmpty()) return false;
        folder.Format("%s/applications", data.c_str());
    } else {
        folder.Format("%s/share/applications", prefix);
    }
    return folder.c_str()[0] != 0;
}

void LRefreshDesktopDatabases(const char* entriesFolder) {
    // The refresh is best effort: a tool that cannot be found is skipped, the results of the runs
    // are not looked at, and each run has a limit of 60000 ms, one minute.
    LWaitHandler nobody;
    LShortString tool;
    if (ResolveToolPath(tool, "update-desktop-database")) {
        LToolCommand command({tool.c_str(), "-q", entriesFolder});
        command.timeoutMs = 60000;
        LRunTool(command, nobody);
    }
    // The MIME folder beside the entries folder, when the prefix has one.
    std::string mime = entriesFolder;
    const std::size_t slash = mime.rfind('/');
    if (slash == std::string::npos) return;
    // "/usr/share/applications" leads to "/usr/share/mime". The tool runs only when that folder
    // has a "packages" folder.
    mime = mime.substr(0, slash) + "/mime";
    struct stat info {};
    if (stat((mime + "/packages").c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        ResolveToolPath(tool, "update-mime-database")) {
        LToolCommand command({tool.c_str(), mime});
        command.timeoutMs = 60000;
        LRunTool(command, nobody);
    }
}

LTaskResult DownloadInstallOnDemandComponent(LWaitable& observer, const InstallOnDemandRequest& request) {
    const char* name = request.applicationName ? request.applicationName : "";
    NoteStatus(observer, "Download install-on-demand", name);
    // Checked before the component source, so a program already installed succeeds without one.
    // This return also passes by the installer tag, so no settings are written for such a program.
    if (IsRelatedProgramInstalled(name)) return LTaskResult::Done;
    RelatedProgramRow found{};
    // Points at the local copy, which stays valid until the function returns; null marks an
    // unknown name, reported below.
    const RelatedProgramRow* row = FindInstallableRow(name, found) ? &found : nullptr;
    LComponentSource* source = LGetComponentSource();
    if (source == nullptr || !source->IsConfigured()) {
        observer.ReportError(kInstallOnDemandNotAvailable);
        return LTaskResult::Failed;
    }
    if (row == nullptr) {
        LShortString text;
        text.Format("%s cannot be installed on demand.", name);
        observer.ReportError(text.c_str());
        return LTaskResult::Failed;
    }
    // The download lives in a private folder of the program's caches until
    // its digest has been checked and its bundle unpacked.
    LPrivateCacheFolder download;
    std::string identifier;
    LTaskResult result = LTaskResult::Failed;
    if (download.Create()) {
        // For "Cinevert" the file is "Cineverti.zip" in the private folder.
        const std::string zip = std::string(download.Path()) + "/" + name + "i.zip";
        result = LFetchVerifiedComponent(observer, name, zip.c_str());
        if (result == LTaskResult::Done) result = InstallBundle(*row, zip.c_str(), identifier);
    }
    // One message covers a failed cache folder, download or unpacking. A cancel is not reported as
    // an error.
    if (result == LTaskResult::Failed) {
        observer.ReportError("Download failed, please check your internet connection and try again");
    }
    // Without a tag the result goes back unchanged, a cancel included; the steps below only record
    // who asked for the install.
    const char* tag = request.installerTag ? request.installerTag : "";
    if (tag[0] == 0) return result;
    // With an installer tag, a program that is still missing (a cancel
    // too) counts as failed.
    if (!IsRelatedProgramInstalled(name) || !InstalledIdentifier(*row, identifier)) return LTaskResult::Failed;
    // Cutting by the prefix length is valid because FindBundleIdentity accepts only names that
    // begin with it. The rest, "x" for "com.orvelsoftware.x", is the installed program's settings
    // domain.
    const std::string domain = identifier.substr(std::strlen(kIdentifierPrefix));
    if (domain.empty()) return LTaskResult::Failed;
    SettingsWriteStringOtherApp(kSettingsCurrentUser, domain.c_str(), "Software", "InstalledBy", tag);
    char svar[kSettingsTextSize] = {};
    // This program's own value is passed on to the installed program, and only when it is set, so
    // no empty value is written there.
    SettingsReadStringCurrentUser("Software", "SVar", "", svar);
    if (svar[0] != 0) SettingsWriteStringOtherApp(kSettingsCurrentUser, domain.c_str(), "Software", "InstallerSVar", svar);
    return result;
}
