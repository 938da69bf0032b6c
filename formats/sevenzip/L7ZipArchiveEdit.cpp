// Changing archives through the 7-Zip tool: adding, replacing, moving,
// renaming and deleting items, and the password changes.
//
// Every change goes the same way (ChangeArchive): the tool works on a second
// name of the archive in a private folder beside it (LSiblingRewrite), and
// only when every run of the change succeeded does its result take the
// archive's place, in one rename, and only when the archive is still the
// file it was when the change began. A failure, a cancel (the tool is killed
// and reaped) or a killed program leaves the archive byte for byte as it
// was, so there is never anything to take back.

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/LAddQuestions.h"
#include "archive/LArchiveNameHelpers.h"
#include "archive/LReadOnlyArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipExtractRepair.h"
#include "formats/sevenzip/L7ZipListFile.h"
#include "formats/sevenzip/L7ZipListing.h"
#include "formats/sevenzip/L7ZipStagedSources.h"
#include "formats/tar/LTarListing.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LSiblingRewrite.h"
#include "foundation/text/LTextSearch.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kEncryptionCanceledText = "Encryption Canceled";

constexpr const char* kNoRewriteText = "The archive cannot be changed: no private folder can be made beside it.";
constexpr const char* kNoStagingText = "The archive cannot be changed: no private folder can be made for the files.";
constexpr const char* kNoListText = "The archive cannot be changed: the list of names for the 7-Zip tool could not be "
                                    "written.";
constexpr const char* kChangedMeanwhileText =
    "The archive was changed by another program meanwhile; it was left as it is now.";
constexpr const char* kChangeFailedText = "The changed archive could not take the old one's place.";
constexpr const char* kNeedsPasswordToChangeText = "The archive is encrypted: a password is needed to change it.";
constexpr const char* kSourceMissingText = "The file \"%s\" cannot be read.";
constexpr const char* kBadNameText = "\"%s\" cannot be used as a name inside the archive.";
constexpr const char* kNameTakenText = "The item \"%s\" cannot be moved there: an item of that name exists already.";
constexpr const char* kIntoItselfText = "The folder \"%s\" cannot be moved into itself.";
constexpr const char* kItemNotFoundText = "The item \"%s\" is not in the archive.";
constexpr const char* kNoPasswordText = "The password is empty.";
constexpr const char* kUnsafeNamesText =
    "The archive holds entries whose names lead out of a folder (\"%s\"); it cannot be made anew without changing "
    "them.";
constexpr const char* kNotRecreatedText =
    "The archive could not be made anew with every entry it holds; it was left as it was.";
constexpr const char* kNotEncryptedText =
    "The new archive did not come out encrypted as asked; the archive was left as it was.";
// The first %s takes a shown entry name, the second one of two phrases from CheckChange: "is
// missing" when the name should be there and is not, "is still there" when the archive holds it
// more often than the change allows.
constexpr const char* kChangeNotMadeText =
    "The 7-Zip tool reported success, but the archive does not hold what it should: \"%s\" %s. Nothing was "
    "changed.";
constexpr const char* kNoInnerTarText = "The compressed tar archive holds no tar archive to add to.";

constexpr std::size_t kStatusWidth = 50;
constexpr std::size_t kSourceStatusWidth = 49;
// One less than the buffer of a short string, which leaves room for the closing zero. MoveEntry
// checks the names below a moved folder against it too, because a longer new prefix makes them
// grow.
constexpr std::size_t kMaxEntryName = kLShortStringSize - 1;

// ---- Names inside the archive ----

std::string ParentPart(const std::string& path) {
    // "docs/img/a.png" gives "docs/img", and a name at the top gives "". The loop in MoveEntry
    // that climbs from folder to folder ends on that empty result.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The slash at the end of the prefix is what counts: "docs/a.txt" is below "docs", while
// "docs2/a.txt" and "docs" itself are not. The folder has to come without a trailing slash, or
// nothing matches.
bool IsBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A name the archive can take: relative, no empty, "." or ".." parts, and
// short enough for the listing.
bool IsUsableEntryName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxEntryName && LIsNormalizedEntryName(name.c_str());
}

// ---- Small helpers ----

bool ExtensionIs(const LShortString& extension, const char* wanted) {
    // The wanted extension is given with its dot, as in ".7z", and case is ignored, so "A.7Z" is
    // treated like "a.7z".
    return strcasecmp(extension.c_str(), wanted) == 0;
}

void ShowStatus(LWaitable& progress, const char* text, int line, std::size_t width = kStatusWidth) {
    char status[kLShortStringSize];
    LShortenWithEllipsis(status, sizeof status, text, width);
    progress.SetStatusText(status, line);
}

// The source is the archive itself: the same path (in any case) or file.
bool IsArchiveItself(const char* source, const char* archivePath) {
    if (strcasecmp(source, archivePath) == 0) return true;
    struct stat a;
    struct stat b;
    // stat follows symbolic links, so a link that points at the archive is recognised as well. If
    // either path cannot be read the answer is false, and the caller deals with the unreadable
    // source itself.
    return stat(source, &a) == 0 && stat(archivePath, &b) == 0 && LSameFile(a, b);
}

// Without this, FileNameOf("/home/u/docs/") would be empty and the added folder would have no
// name. A lone "/" stays as it is, and null becomes an empty string, which callers test for.
std::string WithoutTrailingSlashes(const char* path) {
    std::string text = path ? path : "";
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when a file (anything but a folder) lies anywhere below the folder.
bool HoldsAFile(const char* folder) {
    bool found = false;
    LFolderWalker walker(LFolderWalkPolicy{});
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        if (entry.isFolder) return LFolderWalkStep::Continue;
        found = true;
        // One file is enough to answer the question, so the walk ends there and a large tree is
        // not read to its end. A tree that consists of nothing but folders gives false.
        return LFolderWalkStep::Stop;
    };
    walker.Walk(folder);
    return found;
}

// A list file of the names; false when one cannot be written.
bool WriteList(L7ZipListFile& list, const std::string& folder, const std::vector<std::string>& names) {
    if (!list.Create(folder)) return false;
    for (const std::string& name : names) {
        if (!list.Add(name)) return false;
    }
    // The tool reads the list in a process of its own, so the list counts as written only when
    // closing it succeeded too. After any failure the caller gives up before the archive is
    // touched.
    return list.Close();
}

// The entries of a technical listing, as the check of a made-anew archive
// compares them: files by name and size, folders by name.
struct EntrySet {
    // A multiset, because an archive may hold two entries of the same name and size; with a plain
    // set, losing one of them would go unnoticed. Folders are compared by presence alone, so a set
    // is enough for them.
    std::multiset<std::pair<std::string, std::uint64_t>> files;
    std::set<std::string> folders;
    // Both flags start true and each file clears one of them. One encrypted and one plain file
    // leave both false, which fails either check in Recreate; an archive without files leaves both
    // true and passes either.
    bool allEncrypted = true;
    bool noneEncrypted = true;

    explicit EntrySet(const L7ZipListing& listing) {
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            const L7ZipEntry& entry = listing.entries[i];
            // A folder may be listed as "docs/" in one archive and "docs" in another; trimming
            // makes the two compare equal.
            const std::string name = LEntryTrimSlashes(entry.path);
            if (entry.isFolder) {
                folders.insert(name);
                continue;
            }
            files.emplace(name, entry.size);
            // Records are matched to entries by index. A file without a record counts as not
            // encrypted, so a short list of records cannot make an archive look fully encrypted.
            const bool encrypted = i < listing.records.size() && listing.records[i].Value("Encrypted") == "+";
            allEncrypted = allEncrypted && encrypted;
            noneEncrypted = noneEncrypted && !encrypted;
        }
    }
    // Every file again with its size, every folder again (a made-anew
    // archive may hold folder entries the old one only implied).
    bool HeldBy(const EntrySet& other) const {
        // The comparison has a direction: the old set is asked whether the new one holds it. Files
        // must match exactly both ways, by name and size but not by content, while additional
        // folders in the new set are accepted.
        return files == other.files &&
               std::all_of(folders.begin(), folders.end(), [&](const std::string& f) { return other.folders.count(f); });
    }
};

// The names in a folder, for a list file of what it holds.
std::vector<std::string> TopLevelNames(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder. Names that
    // start with a dot are kept; leaving them out would lose entries when Recreate packs the
    // folder again.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    // readdir returns names in no particular order; sorting gives the tool the same list for the
    // same contents.
    std::sort(names.begin(), names.end());
    return names;
}

// A private folder, removed with everything in it on every way out.
class PrivateFolder {
public:
    ~PrivateFolder() {
        // The path stays empty until Create has succeeded, so an object whose folder was not made
        // deletes nothing.
        if (!path.empty()) LDeleteFolderTreeForce(path.c_str());
    }
    bool Create(const char* parent) {
        std::string pattern = parent ? parent : "";
        // An empty parent would turn the pattern into "/0XXXXXX", a folder in the root of the file
        // system.
        if (pattern.empty()) return false;
        pattern += "/0XXXXXX";
        // mkdtemp writes the chosen letters over the X characters, so it needs the string's own
        // writable buffer. After this call the pattern holds the name of the folder that was made.
        if (mkdtemp(pattern.data()) == nullptr) return false;
        chmod(pattern.c_str(), 0700);
        // The real path: the tool points links into the folder by it.
        char real[PATH_MAX];
        path = realpath(pattern.c_str(), real) ? std::string(real) : pattern;
        return true;
    }
    std::string path;
};

}  // namespace

// ---- Capabilities ----

bool L7ZipArchive::IsEditable() {
    // The editable flag is a precondition for each format, whatever the extension. A ".tgz" is
    // missing from the list below because it takes additions but no renames or deletions; AddFile
    // and AddFiles admit it by checks of their own.
    if (!editable) return false;
    for (const char* writable : {".7z", ".tar", ".wim", ".zip"}) {
        if (ExtensionIs(extension, writable)) return true;
    }
    return false;
}

bool L7ZipArchive::SupportsPassword() {
    return editable && (ExtensionIs(extension, ".7z") || ExtensionIs(extension, ".zip"));
}

// The format name is the extension without its dot in capitals: ".cab" becomes "CAB". An archive
// without an extension passes an empty name. The result is false in every case, so that callers
// can return it directly; Recreate calls it just for the text.
bool L7ZipArchive::RefuseChange() {
    std::string format = extension.IsEmpty() ? std::string() : std::string(extension.c_str() + 1);
    for (char& c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    errorText.Set(std::string_view(LReadOnlyArchive::ReadOnlyRefusal(format.c_str())));
    return false;
}

// Used where many copies may be out of date at once, after renames and after a password change.
// Clearing workingFolderReady along with the folder keeps the flag from claiming a folder that is
// gone.
void L7ZipArchive::DropWorkingCopies() {
    if (!workingFolder.IsEmpty() && LFolderExists(workingFolder.c_str())) {
        LDeleteFolderTreeForce(workingFolder.c_str());
        workingFolderReady = false;
    }
}

// ---- Names as stored, and the check of every change ----

bool L7ZipArchive::IsDotted(const std::string& shown) const {
    return allDotted_ || dottedNames_.count(shown) != 0;
}

// With "a.txt" stored under "./" this gives "./a.txt"; any other name comes back unchanged.
std::string L7ZipArchive::StoredName(const std::string& shown) const {
    return IsDotted(shown) ? "./" + shown : shown;
}

// Works on a copy, so the caller's item keeps its spelling. An item named "./docs/a.txt" comes
// back with folder "docs", name "a.txt" and stored name "./docs/a.txt". Null gives an empty item,
// which MoveItems relies on to mean the top of the archive.
LArchiveItem L7ZipArchive::ListedItem(const LArchiveItem* item) {
    LArchiveItem listed;
    if (item == nullptr) return listed;
    listed = *item;
    // An item that already carries a stored name has been through the listing, so its folder and
    // name are the shown ones and must not be worked out again.
    if (!item->storedName.IsEmpty()) return listed;
    const std::string path = LEntryPathOfItem(item);
    const std::string shown = L7ZipShownPath(path);
    if (shown.empty() || shown == path) return listed;
    listed.folder.Set(std::string_view(ParentPart(shown)));
    listed.name.Set(std::string_view(LEntryLastPart(shown)));
    listed.storedName.Set(std::string_view(path));
    return listed;
}

// The item's own stored name goes before the "./" sets, because it is the exact spelling of that
// one entry; the sets can only tell whether a prefix is needed.
std::string L7ZipArchive::StoredNameOfItem(const LArchiveItem* item) const {
    if (item != nullptr && !item->storedName.IsEmpty()) return item->storedName.c_str();
    return StoredName(LEntryPathOfItem(item));
}

std::string L7ZipArchive::ToolPattern(const std::string& shown) const {
    return IsDotted(shown) ? "?/" + shown : shown;
}

// Gives the names in the form in which the item list shows them, so that they can be compared with
// names that come from items. The password is passed because an archive with encrypted names
// cannot be listed without it. On failure the caller's vector keeps its former contents.
bool L7ZipArchive::ListShownNames(LWaitable& progress, const std::string& toolArchive,
                                  std::vector<std::string>& names) {
    L7ZipCommandLine listing;
    if (listing.Run(k7ZipTechnicalList, toolPath.c_str(), toolArchive, {}, password.c_str(), false)) listing.Wait(progress);
    L7ZipListing technical;
    const L7ZipVerdict verdict = listing.Verdict(false);
    if (verdict.outcome != L7ZipOutcome::Ok || !L7ZipReadTechnicalListing(listing.GetOutput(), technical)) {
        errorText.Set(std::string_view(verdict.message));
        return false;
    }
    names.clear();
    for (const L7ZipEntry& entry : technical.entries) {
        std::string name = L7ZipShownPath(entry.path);
        // An entry whose shown name is empty, such as the "./" folder itself, stands for the top
        // and is left out. Duplicates stay in, because CheckChange counts them.
        if (!name.empty()) names.push_back(std::move(name));
    }
    return true;
}

// Works out what the archive must hold and compares it with a new listing. From "a", "a/x" and
// "b", with the pair "a" to "c" and the deletion of "b", the expected names are "c" and "c/x".
// This must run on the tool's copy before the commit, because a false result is what keeps the
// change from taking the archive's place.
bool L7ZipArchive::CheckChange(LWaitable& progress, const std::string& toolArchive,
                               const std::vector<std::string>& before, const std::vector<std::string>& pairs,
                               const std::vector<std::string>& deletions) {
    std::multiset<std::string> expected;
    for (const std::string& name : before) {
        // The renames come first; the deletions take what is left of the old names.
        bool renamed = false;
        // Pairs lie flat in the vector, the old name at an even index and the new one right after
        // it. The first pair that matches decides, so a name is renamed at most once.
        for (std::size_t i = 0; !renamed && i + 1 < pairs.size(); i += 2) {
            if (name == pairs[i] || IsBelow(name, pairs[i])) {
                // Keeps whatever follows the old name: with the pair "docs" to "texts",
                // "docs/a.txt" becomes "texts" plus "/a.txt". For the entry itself the rest is
                // empty.
                expected.insert(pairs[i + 1] + name.substr(pairs[i].size()));
                renamed = true;
            }
        }
        if (renamed) continue;
        bool gone = false;
        for (const std::string& deleted : deletions) gone = gone || name == deleted || IsBelow(name, deleted);
        if (!gone) expected.insert(name);
    }
    std::vector<std::string> after;
    if (!ListShownNames(progress, toolArchive, after)) return false;
    // Multisets compare how often a name occurs as well as whether it does, so an archive with two
    // entries of one name must still have both after a change that did not concern them.
    const std::multiset<std::string> found(after.begin(), after.end());
    if (found == expected) return true;
    for (const std::string& name : expected) {
        // Missing names are reported before surplus ones. A rename that did nothing therefore
        // shows up under its new name, as missing, rather than under the old one.
        if (found.count(name) < expected.count(name)) {
            errorText.Format(kChangeNotMadeText, name.c_str(), "is missing");
            return false;
        }
    }
    for (const std::string& name : found) {
        if (expected.count(name) < found.count(name)) {
            errorText.Format(kChangeNotMadeText, name.c_str(), "is still there");
            return false;
        }
    }
    // Two unequal multisets differ in the count of at least one name, so one of the loops above
    // has returned by now; this line satisfies the compiler.
    return false;
}

// ---- The one way a change is made ----

bool L7ZipArchive::RunChange(LWaitable& progress, int code, const std::string& toolArchive,
                             const std::vector<std::string>& extra, bool listFlag, const std::string& folder,
                             const std::string& runPassword) {
    L7ZipCommandLine tool;
    // Wait is called only for a tool that started. Both cases go on to the verdict, which is the
    // single place where a run is judged.
    if (tool.Run(code, toolPath.c_str(), toolArchive, extra, runPassword, listFlag, folder)) tool.Wait(progress);
    const L7ZipVerdict verdict = tool.Verdict(code != k7ZipTechnicalList);
    if (verdict.outcome == L7ZipOutcome::Ok) return true;
    // A cancel leaves errorText alone, since there is no failure to describe. The caller
    // recognises it by the signalled progress object.
    if (verdict.outcome != L7ZipOutcome::Cancelled) {
        // The password text is meant for a run that had no password at all. With a wrong one the
        // tool's own message is shown.
        const bool needsPassword = runPassword.empty() && L7ZipAskedForPassword(tool.Result());
        errorText.Set(needsPassword ? std::string_view(kNeedsPasswordToChangeText) : std::string_view(verdict.message));
    }
    return false;
}

// The order is fixed: begin, let the callback run its commands on the tool's path, then commit.
// Every return before Commit leaves the archive file as it was. With fresh set the callback builds
// a new archive at that path, as Recreate and the ".tgz" case do; otherwise it changes the present
// contents. The callback sets errorText for its own failures.
bool L7ZipArchive::ChangeArchive(LWaitable& progress, bool fresh,
                                 const std::function<bool(LWaitable&, const std::string& toolArchive)>& runs) {
    LSiblingRewrite rewrite;
    if (!rewrite.Begin(path.c_str(), fresh)) {
        errorText = kNoRewriteText;
        return false;
    }
    // The signal is looked at once more after the commands succeeded, so a cancel that arrives
    // during the last run or check still prevents the commit.
    if (!runs(progress, rewrite.ToolPath()) || progress.IsSignalled()) return false;
    switch (rewrite.Commit()) {
        case LStagedCommit::Done:
            // The commit has put another file under the archive's name, so the time kept from the
            // old one no longer fits.
            RefreshModificationTime();
            return true;
        case LStagedCommit::TargetChanged: errorText = kChangedMeanwhileText; break;
        case LStagedCommit::Failed: errorText = kChangeFailedText; break;
    }
    return false;
}

// ---- Adding ----

bool L7ZipArchive::AddStaged(LWaitable& progress, const L7ZipStagedSources& staged,
                             const std::vector<std::string>& names) {
    // Declared outside the callbacks because they hand its path to the tool; the list has to exist
    // until the last run has ended.
    L7ZipListFile list;
    if (!WriteList(list, temporaryFolder.c_str(), names)) {
        errorText = kNoListText;
        return false;
    }
    if (!ExtensionIs(extension, ".tgz")) {
        return ChangeArchive(progress, false, [&](LWaitable& p, const std::string& target) {
            // "a" replaces an entry of the same name whatever its date ("u"
            // would keep an entry newer than the file).
            return RunChange(p, k7ZipAdd, target, {list.Path()}, true, staged.Root(), password.c_str());
        });
    }
    // A tar in gzip: the tar the archive holds now takes the new entries, and
    // a new gzip stream is made of it.
    const bool changed = ChangeArchive(progress, true, [&](LWaitable& p, const std::string& target) {
        // All intermediate files lie in the folder of the tool's target, beside the new archive,
        // and not in the user's folder.
        const std::string folder = ParentPart(target);
        // This is the name under which the gzip stream gets its inner tar: an archive titled
        // "backup" holds "backup.tar".
        const std::string tarName = std::string(title.c_str()) + ".tar";
        const std::string tar = folder + "/" + tarName;
        // A ".tgz" that does not exist yet has nothing to unpack; the first run below then starts
        // a new tar.
        if (LFileExists(path.c_str())) {
            const std::string unpacked = folder + "/stream";
            // The stream is unpacked into a subfolder of its own, so that listing the folder shows
            // what the tool wrote and nothing else.
            if (mkdir(unpacked.c_str(), 0700) != 0 ||
                !RunChange(p, k7ZipExtract, path.c_str(), L7ZipExtractArguments(unpacked, "", "", k7ZipOverwriteAll),
                           false, "", "")) {
                return false;
            }
            const std::vector<std::string> inner = TopLevelNames(unpacked);
            struct stat st;
            // Exactly one result is accepted, and it must be a regular file; lstat is used so that
            // a symbolic link does not count as one. Whatever name it had, the rename brings it to
            // the place where the next runs expect it.
            const std::string innerPath = inner.size() == 1 ? unpacked + "/" + inner[0] : std::string();
            if (innerPath.empty() || lstat(innerPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                rename(innerPath.c_str(), tar.c_str()) != 0) {
                errorText = kNoInnerTarText;
                return false;
            }
        }
        // The first run adds the staged names to the tar, from the staging root; the second packs
        // that tar, from its own folder, so that it is stored under its bare name. If the first
        // fails, the second does not start.
        return RunChange(p, k7ZipAdd, tar, {list.Path()}, true, staged.Root(), "") &&
               RunChange(p, k7ZipAdd, target, {tarName}, false, folder, "");
    });
    // The inner tar unpacked for reading is not the archive's any more.
    if (changed) DropInnerTar();
    return changed;
}

// Checks come first, then the name is settled with the user, then the source is staged under that
// name, and only then does the tool run. Everything up to AddStaged leaves the archive untouched,
// so each early return needs no undoing.
bool L7ZipArchive::AddFile(LWaitable* progressIn, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                           int flags) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    if (!IsEditable() && !(editable && ExtensionIs(extension, ".tgz"))) return RefuseChange();
    const std::string source = WithoutTrailingSlashes(sourcePath);
    if (source.empty()) return false;
    if (IsArchiveItself(source.c_str(), path.c_str())) {
        progress.ReportError(kAddArchiveToItselfText);
        errorText = kAddArchiveToItselfText;
        return false;
    }
    struct stat sourceStat;
    // lstat looks at the link itself, so a symbolic link whose target is gone is not refused here,
    // and a link to a folder is staged through StageFile rather than as a tree.
    if (lstat(source.c_str(), &sourceStat) != 0) {
        errorText.Format(kSourceMissingText, source.c_str());
        return false;
    }
    const std::string folder = LEntryTrimSlashes(LEntryWithSlashes(targetFolder ? targetFolder : ""));
    // The entry takes the source's last part inside the target folder: "/home/u/a.txt" added to
    // "docs" becomes "docs/a.txt".
    std::string relative = LEntryJoin(folder, FileNameOf(source));
    if (!IsUsableEntryName(relative)) {
        errorText.Format(kBadNameText, relative.c_str());
        return false;
    }
    L7ZipStagedSources staged;
    if (!staged.Create(temporaryFolder.c_str())) {
        errorText = kNoStagingText;
        return false;
    }
    bool replace = flags != 0;
    std::string stagedPath = staged.PathOf(relative);
    if (!replace) {
        LShortString relativeName, stagedName;
        // Both names are handed over in short strings, which ResolveAddConflict may rewrite when
        // the user chooses a copy name. A name that does not fit ends the addition here instead of
        // being cut.
        if (!relativeName.Set(relative.c_str()) || !stagedName.Set(stagedPath.c_str()) ||
            !ResolveAddConflict(owner, items, folder.c_str(), relativeName, stagedName, replace)) {
            return false;
        }
        relative = relativeName.c_str();
        stagedPath = stagedName.c_str();
    }
    // Taken from the staged path, not from the relative name, so that the tool is given the name
    // under which the source really lies there. The one added to the length skips the slash after
    // the root.
    const std::string name = stagedPath.substr(staged.Root().size() + 1);

    struct stat archiveStat;
    // Null when there is no archive file to look at, as for one that has not been written yet.
    const struct stat* archive = stat(path.c_str(), &archiveStat) == 0 ? &archiveStat : nullptr;
    const LTaskResult placed = S_ISDIR(sourceStat.st_mode)
                                   ? staged.StageTree(source.c_str(), name, &progress, archive)
                                   : staged.StageFile(source.c_str(), name, &progress);
    if (placed != LTaskResult::Done) {
        if (placed == LTaskResult::Failed) errorText.Format(kSourceMissingText, source.c_str());
        return false;
    }
    // Placing something in a folder changes that folder's modification time, so the folder times
    // are set last, after everything is in place.
    staged.SetFolderTimes();
    if (!AddStaged(progress, staged, {name})) return false;
    if (item != nullptr) {
        item->name.Set(std::string_view(LEntryLastPart(name)));
        item->folder.Set(std::string_view(ParentPart(name)));
        item->time = sourceStat.st_mtime;
        item->isFolder = S_ISDIR(sourceStat.st_mode);
        // Only a regular file has a size of its own here; folders and symbolic links are shown
        // with 0.
        item->size = S_ISREG(sourceStat.st_mode) ? static_cast<std::uint64_t>(sourceStat.st_size) : 0;
    }
    return true;
}

// Stages all sources first and then runs the tool once, so either everything staged enters the
// archive or nothing does. Unlike AddFile it does not ask about entries of the same name.
bool L7ZipArchive::AddFiles(LWaitable* progressIn, const LStringList* sources, int, const char* baseFolder,
                            const char* targetFolder) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    bool known = false;
    for (const char* writable : {".7z", ".wim", ".tar", ".zip", ".tgz"}) known = known || ExtensionIs(extension, writable);
    if (!known || !editable) return RefuseChange();
    // All sources are compared with the archive before the first is staged, so that a selection
    // which includes the archive is refused at once and not after a long copy.
    for (std::uint64_t i = 0; sources != nullptr && i < sources->count; ++i) {
        if (IsArchiveItself((*sources)[i], path.c_str())) {
            progress.ReportError(kAddArchiveToItselfText);
            errorText = kAddArchiveToItselfText;
            return false;
        }
    }
    progress.SetStatusText("Preparing ...", 0);
    const std::string base = WithoutTrailingSlashes(baseFolder);
    // The test is made only when a base folder is given. A base with nothing but folders in it
    // leads to a message over the owner and no change.
    if (!base.empty() && !HoldsAFile(base.c_str())) {
        ShowAddEmptyFolder(owner);
        return false;
    }
    L7ZipStagedSources staged;
    if (!staged.Create(temporaryFolder.c_str())) {
        errorText = kNoStagingText;
        return false;
    }

    const std::string folder = LEntryTrimSlashes(LEntryWithSlashes(targetFolder ? targetFolder : ""));
    std::vector<std::string> names;
    // Without an owner there is nobody to ask, so sources that cannot be staged are passed over
    // from the start.
    bool skipAll = owner == nullptr;
    for (std::uint64_t i = 0; sources != nullptr && i < sources->count; ++i) {
        if (progress.IsSignalled()) return false;
        const std::string source = WithoutTrailingSlashes((*sources)[i]);
        LShortString relative;
        const bool inside = !base.empty() && PathGetRelativeToFolder(relative, base.c_str(), source.c_str());
        // With base "/home/u" and target "docs", "/home/u/pics/a.jpg" becomes "docs/pics/a.jpg". A
        // source outside the base, such as "/mnt/b.jpg", becomes "docs/b.jpg".
        std::string name = LEntryJoin(folder, inside ? LEntryWithSlashes(relative.c_str()) : FileNameOf(source));
        if (!IsUsableEntryName(name)) {
            errorText.Format(kBadNameText, name.c_str());
            return false;
        }
        struct stat st;
        LTaskResult placed = LTaskResult::Failed;
        if (lstat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // Makes the folder alone, without what it holds; its contents arrive as sources of
            // their own, and staging the tree here would place them twice.
            placed = staged.StageFolder(source.c_str(), name) ? LTaskResult::Done : LTaskResult::Failed;
        } else {
            // This happens with sources outside the base: "/a/x.txt" and "/b/x.txt" both want the
            // name "x.txt". The check looks at the staging folder only; an entry of that name in
            // the archive is replaced.
            if (staged.Holds(name)) {
                // Two sources of one name: the later one takes a copy name.
                LShortString copy;
                unsigned long counter = 1;
                if (!LMakeCopyName(copy, staged.PathOf(name).c_str(), counter)) continue;
                name = std::string(copy.c_str()).substr(staged.Root().size() + 1);
            }
            LString detail;
            char shown[kLShortStringSize];
            LShortenWithEllipsis(shown, sizeof shown, source.c_str(), kSourceStatusWidth);
            detail.Format("%s... (%.2f MB)", shown, static_cast<double>(st.st_size) / 1048576.0);
            progress.SetStatusText(detail.c_str(), 1);
            placed = staged.StageFile(source.c_str(), name, &progress);
        }
        if (placed == LTaskResult::Cancelled) return false;
        if (placed == LTaskResult::Done) {
            names.push_back(name);
            continue;
        }
        if (skipAll) continue;
        // Answer 2 ends the whole addition, which costs nothing because the archive has not been
        // touched. Answer 3 skips this source and asks no more; any other answer skips this source
        // alone.
        const int answer = AskCopyFailure(owner, source.c_str());
        if (answer == 2) return false;
        if (answer == 3) skipAll = true;
    }
    staged.SetFolderTimes();

    progress.SetIndeterminate();
    progress.SetStatusText(ExtensionIs(extension, ".tar") ? "Archiving" : "Compressing", 0);
    ShowStatus(progress, path.c_str(), 1);
    // If no source was staged the tool is not started, and the call counts as done with the
    // archive unchanged.
    if (names.empty()) return true;
    return AddStaged(progress, staged, names);
}

bool L7ZipArchive::AddFilesWithRename(LWaitable* progress, const LStringList* sources, int options,
                                      const char* baseFolder, const char* targetFolder) {
    return AddFiles(progress, sources, options, baseFolder, targetFolder);
}

// Takes no staging folder of its own: the working folder already has the archive's layout, so the
// tool runs there and the relative path becomes the entry's name. The base folder argument is not
// used.
bool L7ZipArchive::AddStagedFile(const char* stagedPath, const char*, LWaitable* progressIn) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    if (!IsEditable()) return RefuseChange();
    char working[PATH_MAX];
    char staged[PATH_MAX];
    // The working folder is prepared first because realpath needs an existing path. Both paths are
    // resolved so that the comparison below is not misled by links: a link in the working folder
    // that points elsewhere resolves to a path outside and is turned down.
    if (stagedPath == nullptr || !PrepareWorkingFolder() || realpath(workingFolder.c_str(), working) == nullptr ||
        realpath(stagedPath, staged) == nullptr) {
        return false;
    }
    const std::string folder = working;
    const std::string file = staged;
    if (!IsBelow(file, folder)) return false;
    // With the working folder "/tmp/w" the file "/tmp/w/docs/a.txt" gets the name "docs/a.txt".
    // IsBelow has made sure that a slash stands at the skipped position.
    const std::string name = file.substr(folder.size() + 1);
    if (!IsUsableEntryName(name)) {
        errorText.Format(kBadNameText, name.c_str());
        return false;
    }
    return ChangeArchive(progress, false, [&](LWaitable& p, const std::string& target) {
        return RunChange(p, k7ZipAdd, target, {name}, false, folder, password.c_str());
    });
}

// ---- Moving, renaming, deleting ----

bool L7ZipArchive::RenameEntries(LWaitable& progress, const std::vector<std::string>& pairs,
                                 const std::vector<std::string>& deletions, const StoredPair* exact) {
    // The tool renames by stored names and deletes by patterns.
    std::vector<std::string> storedPairs;
    // The names in pairs are shown names; the tool gets stored ones, in the same flat order of old
    // and new. The shown pairs are kept as they are, because CheckChange compares against them.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        // The item the user picked may have a stored spelling that no "./" prefix explains, so its
        // pair is taken ready-made from ExactPair. The remaining pairs are converted by the rule
        // below.
        if (exact != nullptr && pairs[i] == exact->shown) {
            storedPairs.push_back(exact->stored);
            storedPairs.push_back(exact->storedNew);
            continue;
        }
        // Old and new name get the same prefix, so an entry stored as "./a.txt" becomes "./b.txt"
        // and keeps its way of being stored.
        const bool dotted = IsDotted(pairs[i]);
        storedPairs.push_back(dotted ? "./" + pairs[i] : pairs[i]);
        storedPairs.push_back(dotted ? "./" + pairs[i + 1] : pairs[i + 1]);
    }
    std::vector<std::string> deletionPatterns;
    for (const std::string& name : deletions) deletionPatterns.push_back(StoredName(name));
    // As soon as one entry is stored under "./", patterns may start with that prefix, and the
    // delete command that takes names as stored is used for the whole list.
    const int deleteCode = allDotted_ || !dottedNames_.empty() ? k7ZipDeleteAsStored : k7ZipDelete;
    L7ZipListFile renames;
    L7ZipListFile deleted;
    if (!WriteList(renames, temporaryFolder.c_str(), storedPairs) ||
        (!deletions.empty() && !WriteList(deleted, temporaryFolder.c_str(), deletionPatterns))) {
        errorText = kNoListText;
        return false;
    }
    const bool changed = ChangeArchive(progress, false, [&](LWaitable& p, const std::string& target) {
        std::vector<std::string> before;
        // Listed through the tool's path inside the change, not from the item list: this also
        // counts entries the user is not shown, and it describes the same contents the rename will
        // work on.
        if (!ListShownNames(p, target, before)) return false;
        // Renaming goes first. A deleted folder takes everything below it along, so its contents
        // must have moved out before the folder entry may go.
        if (!RunChange(p, k7ZipRename, target, {renames.Path()}, true, "", password.c_str())) return false;
        if (deletions.empty()) return CheckChange(p, target, before, pairs, {});
        // The folder entries that joined folders of their names are deleted,
        // once nothing else is left below them.
        L7ZipCommandLine listing;
        // A second listing, made after the rename, shows whether the folders about to be deleted
        // are really empty.
        if (listing.Run(k7ZipTechnicalList, toolPath.c_str(), target, {}, password.c_str(), false)) listing.Wait(p);
        L7ZipListing technical;
        if (listing.Verdict(false).outcome != L7ZipOutcome::Ok ||
            !L7ZipReadTechnicalListing(listing.GetOutput(), technical)) {
            errorText.Set(std::string_view(listing.Verdict(false).message));
            return false;
        }
        for (const L7ZipEntry& entry : technical.entries) {
            for (const std::string& folder : deletions) {
                // Something still lies below a joining folder, for instance an entry the item list
                // did not have and which was therefore not in the pairs. Deleting the folder would
                // take it along, so the change is given up.
                if (IsBelow(LEntryTrimSlashes(entry.path), folder)) {
                    errorText.Format(kNameTakenText, folder.c_str());
                    return false;
                }
            }
        }
        return RunChange(p, deleteCode, target, {deleted.Path()}, true, "", password.c_str()) &&
               CheckChange(p, target, before, pairs, deletions);
    });
    // The working folder's copies carry the old names.
    if (changed) DropWorkingCopies();
    return changed;
}

// Plans the move of the entry (a folder with everything below it) from
// oldPath to newPath against the item list and runs it.
static bool MoveEntry(L7ZipArchive& archive, const std::string& oldPath,
                      const std::string& newPath, const std::function<bool(const std::vector<std::string>&,
                                                                           const std::vector<std::string>&)>& run) {
    // Plans on the item list alone; the archive is not read until the run callback is called, and
    // every conflict found here costs no run of the tool. An empty old path would stand for the
    // top, which cannot be moved.
    if (oldPath.empty() || !IsUsableEntryName(newPath)) {
        archive.errorText.Format(kBadNameText, newPath.c_str());
        return false;
    }
    // Nothing to do is a success, for example when an item is dropped onto the folder it is
    // already in.
    if (newPath == oldPath) return true;
    // Moving "a" to "a/b/a" would put the folder below itself, and the new path would depend on
    // the one that is being taken away.
    if (IsBelow(newPath, oldPath)) {
        archive.errorText.Format(kIntoItselfText, oldPath.c_str());
        return false;
    }
    // The entries that move, and the names that stay (with the folders they
    // imply).
    std::vector<std::pair<std::string, bool>> moving;
    std::unordered_map<std::string, bool> staying;  // name -> is a folder
    for (const LArchiveItem* item = archive.items; item != nullptr; item = item->next) {
        const std::string name = LEntryPathOfItem(item);
        if (name == oldPath || IsBelow(name, oldPath)) {
            moving.emplace_back(name, item->isFolder);
            continue;
        }
        // A name once known as a folder stays one, even if another item of the same name is a
        // file. A name seen for the first time starts as false.
        staying[name] = staying[name] || item->isFolder;
        for (std::string folder = ParentPart(name); !folder.empty(); folder = ParentPart(folder)) {
            // If the folder is known already, so are the folders above it, because they were
            // entered together with it. The climb can stop there, which keeps long lists in deep
            // folders quick.
            if (!staying.emplace(folder, true).second) break;
        }
    }
    if (moving.empty()) {
        archive.errorText.Format(kItemNotFoundText, oldPath.c_str());
        return false;
    }
    std::vector<std::string> joined;  // folder entries that join a folder of their new name
    for (const auto& [name, isFolder] : moving) {
        // Moving "docs" to "old/docs" turns "docs/a.txt" into "old/docs/a.txt". The entry itself
        // has an empty rest and becomes the new path.
        const std::string renamed = newPath + name.substr(oldPath.size());
        if (renamed.size() > kMaxEntryName) {
            archive.errorText.Format(kBadNameText, renamed.c_str());
            return false;
        }
        const auto taken = staying.find(renamed);
        if (taken == staying.end()) continue;
        // A taken name is acceptable only when a folder meets a folder. A file on either side
        // would leave two different things under one name.
        if (!isFolder || !taken->second) {
            archive.errorText.Format(kNameTakenText, renamed.c_str());
            return false;
        }
        joined.push_back(name);
    }
    std::vector<std::string> pairs;
    if (joined.empty()) {
        // Without collisions one pair is enough, because the tool's rename of a folder takes along
        // what is below it; CheckChange expects the same.
        pairs = {oldPath, newPath};
    } else {
        // Every entry but the joining folders takes its new name; those go.
        for (const auto& [name, isFolder] : moving) {
            // Example: "a" with "a/x" moves into "b", where "b/a" exists. Then joined holds "a",
            // the pairs hold "a/x" and "b/a/x", and the leftover folder entry "a" is deleted after
            // the rename.
            if (std::find(joined.begin(), joined.end(), name) != joined.end()) continue;
            pairs.push_back(name);
            pairs.push_back(newPath + name.substr(oldPath.size()));
        }
    }
    return run(pairs, joined);
}

// Builds the pair in the spelling of the archive. From "./docs/a.txt", a rename to "b.txt" gives
// "./docs/b.txt"; a move into a folder stored as "./pics" gives "./pics/a.txt"; a move to the top
// gives "a.txt".
L7ZipArchive::StoredPair L7ZipArchive::ExactPair(const LArchiveItem* item, const std::string& oldPath,
                                                 const std::string& newPath, const std::string& storedFolder) const {
    StoredPair exact;
    // The empty pair is the sign for "no special spelling": the callers test its stored name and
    // pass null to RenameEntries, which then applies the prefix rule.
    if (item == nullptr || item->storedName.IsEmpty()) return exact;
    // The entry keeps the spelling of its folder when it stays in it, and
    // takes the stored spelling of the folder it is moved into.
    const std::string stored = item->storedName.c_str();
    // Stored names may use either slash. The cut keeps the separator with the parent, so the new
    // last part can be appended without choosing one.
    const std::size_t cut = stored.find_last_of("/\\");
    const std::string storedParent = cut == std::string::npos ? std::string() : stored.substr(0, cut + 1);
    const bool staying = ParentPart(oldPath) == ParentPart(newPath);
    exact.shown = oldPath;
    exact.stored = stored;
    exact.storedNew = staying ? storedParent + LEntryLastPart(newPath)
                              : (storedFolder.empty() ? std::string() : storedFolder + "/") + LEntryLastPart(newPath);
    return exact;
}

// A move is a rename to the same last part in another folder: "a/x.txt" moved into "b" becomes
// "b/x.txt". MoveEntry looks for conflicts and RenameEntries runs the tool. The work is done on
// the archive of this object, not on the path argument.
bool L7ZipArchive::MoveItems(LWaitable* progressIn, const char*, LArchiveItem* item,
                             LArchiveItem* destinationFolderItem) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    progress.SetStatusText("Moving ...", 0);
    if (!IsEditable()) return RefuseChange();
    const LArchiveItem listed = ListedItem(item);
    const LArchiveItem listedDestination = ListedItem(destinationFolderItem);
    const std::string oldPath = LEntryPathOfItem(&listed);
    const std::string destination = LEntryPathOfItem(&listedDestination);
    const std::string newPath = LEntryJoin(destination, LEntryLastPart(oldPath));
    ShowStatus(progress, oldPath.c_str(), 1);
    // For the top the stored folder is empty, which ExactPair takes to mean that no folder is put
    // in front.
    const StoredPair exact =
        ExactPair(&listed, oldPath, newPath, destination.empty() ? destination : StoredNameOfItem(&listedDestination));
    return MoveEntry(*this, oldPath, newPath,
                     [&](const std::vector<std::string>& pairs, const std::vector<std::string>& deletions) {
                         return RenameEntries(progress, pairs, deletions, exact.stored.empty() ? nullptr : &exact);
                     });
}

// Shares MoveEntry with MoveItems, so a folder renamed to the name of another folder joins it, and
// a name held by a file is refused.
bool L7ZipArchive::RenameItem(LWaitable* progressIn, const char*, LArchiveItem* item, LArchiveItem* renamedItem) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    progress.SetStatusText("Renaming", 0);
    if (!IsEditable()) return RefuseChange();
    const LArchiveItem listed = ListedItem(item);
    const std::string oldPath = LEntryPathOfItem(&listed);
    // The new name is the renamed item's name, or the last part of its path if that field is
    // empty. A null item gives an empty name, which is refused below.
    const std::string newName = renamedItem == nullptr             ? std::string()
                                : !renamedItem->name.IsEmpty() ? std::string(renamedItem->name.c_str())
                                                               : LEntryLastPart(LEntryPathOfItem(renamedItem));
    // A separator in the name would turn the rename into a move to another folder.
    if (newName.empty() || newName.find_first_of("/\\") != std::string::npos) {
        errorText.Format(kBadNameText, newName.c_str());
        return false;
    }
    ShowStatus(progress, oldPath.c_str(), 1);
    const std::string newPath = LEntryJoin(ParentPart(oldPath), newName);
    // The folder argument can stay empty: the parent is the same before and after, so ExactPair
    // keeps the item's own stored parent and does not look at it.
    const StoredPair exact = ExactPair(&listed, oldPath, newPath, std::string());
    return MoveEntry(*this, oldPath, newPath,
                     [&](const std::vector<std::string>& pairs, const std::vector<std::string>& deletions) {
                         return RenameEntries(progress, pairs, deletions, exact.stored.empty() ? nullptr : &exact);
                     });
}

bool L7ZipArchive::DeleteItems(LWaitable* progressIn, const char*, LArchiveItem* list) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    progress.SetStatusText("Deleting ...", 0);
    if (!IsEditable()) return RefuseChange();
    // Each item names its entry by its stored name; the check compares the
    // names as shown.
    std::vector<std::string> names;
    // Runs parallel to the names: the tool receives these spellings, while the checks and the
    // clean-up of the working folder use the shown names.
    std::vector<std::string> patterns;
    bool asStored = allDotted_ || !dottedNames_.empty();
    for (const LArchiveItem* given = list; given != nullptr; given = given->next) {
        const LArchiveItem item = ListedItem(given);
        const std::string name = LEntryPathOfItem(&item);
        if (name.empty()) continue;
        names.push_back(name);
        patterns.push_back(StoredNameOfItem(&item));
        // One item with a special spelling is enough to switch the whole run, since the list goes
        // to the tool in a single command.
        asStored = asStored || patterns.back() != name;
    }
    // An empty list, or one that holds only items without a path, counts as done and starts no
    // tool.
    if (names.empty()) return true;
    ShowStatus(progress, names.front().c_str(), 1);
    const int deleteCode = asStored ? k7ZipDeleteAsStored : k7ZipDelete;
    L7ZipListFile listFile;
    if (!WriteList(listFile, temporaryFolder.c_str(), patterns)) {
        errorText = kNoListText;
        return false;
    }
    // The tool answers success also when a name matched nothing: what it
    // left is checked against a listing made before.
    const bool deleted = ChangeArchive(progress, false, [&](LWaitable& p, const std::string& target) {
        std::vector<std::string> before;
        if (!ListShownNames(p, target, before)) return false;
        for (const std::string& name : names) {
            // A folder may have no entry of its own and exist only through what lies below it, so
            // either kind of match will do. If one name is not found, none of the items is
            // deleted.
            if (std::none_of(before.begin(), before.end(),
                             [&](const std::string& held) { return held == name || IsBelow(held, name); })) {
                errorText.Format(kItemNotFoundText, name.c_str());
                return false;
            }
        }
        return RunChange(p, deleteCode, target, {listFile.Path()}, true, "", password.c_str()) &&
               CheckChange(p, target, before, {}, names);
    });
    if (!deleted) return false;
    // The working folder's copies of what went.
    const int working = workingFolder.IsEmpty() ? -1 : open(workingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A working folder that is not set or cannot be opened holds no copies to remove, and the
    // deletion in the archive stands regardless.
    if (working >= 0) {
        for (const std::string& name : names) {
            // Only the copies of deleted items go; the others still match the archive. Names with
            // parts such as ".." are passed over, so that nothing outside the working folder is
            // reached.
            if (LIsNormalizedEntryName(name.c_str())) LDeleteEntryBelow(working, name, false);
        }
        close(working);
    }
    // The archive has changed: a cancel that came after the change was made
    // does not make it unmade, so it is not reported as cancelled.
    return true;
}

bool L7ZipArchive::DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) {
    // Refused here because DeleteItems takes a null list for nothing to do and would report
    // success.
    if (folderItem == nullptr) return false;
    LArchiveItem copy(*folderItem);
    return DeleteItems(progress, archivePath, &copy);
}

// ---- Passwords ----

LArchiveResult L7ZipArchive::AddPassword(LWaitable* progress, const char* newPassword) {
    // An empty password has to be stopped here: Recreate takes it as the request to remove the
    // encryption.
    if (newPassword == nullptr || *newPassword == 0) {
        errorText = kNoPasswordText;
        return LArchiveResult::Failed;
    }
    return Recreate(progress, password.c_str(), newPassword);
}

LArchiveResult L7ZipArchive::RemovePassword(LWaitable* progress, const char* currentPassword) {
    // If the caller names no current password, the one kept from the last successful check is
    // used.
    const LShortString current = currentPassword && *currentPassword ? LShortString(currentPassword) : password;
    return Recreate(progress, current.c_str(), "");
}

// Lists the archive, unpacks it to a private folder, packs a new archive from there and compares
// the two listings before the swap. The old password serves the first two steps, the new one the
// last two. The object's password and hasPassword change only after the swap, so they match the
// file on disk on every way out.
LArchiveResult L7ZipArchive::Recreate(LWaitable* progressIn, const char* oldPassword, const char* newPassword) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& progress = progressIn ? *progressIn : nobody;
    if (!SupportsPassword()) {
        RefuseChange();
        return LArchiveResult::Failed;
    }
    LShortString kept;
    // The object keeps passwords in a short string. One that does not fit is refused before any
    // work, since the archive would otherwise be encrypted with a password the object cannot hold.
    if (!kept.Set(newPassword)) {
        errorText = kLongPasswordText;
        return LArchiveResult::Failed;
    }
    const bool encrypt = !kept.IsEmpty();
    const std::string current = oldPassword ? oldPassword : "";
    progress.SetIndeterminate();
    auto cancelled = [&] {
        errorText = kEncryptionCanceledText;
        return LArchiveResult::Cancelled;
    };

    // What the archive holds now.
    L7ZipCommandLine before;
    if (before.Run(k7ZipTechnicalList, toolPath.c_str(), path.c_str(), {}, current, false)) before.Wait(progress);
    // Asked before the verdict, because a tool stopped by the cancel has no usable listing and
    // would be reported as a failure.
    if (progress.IsSignalled()) return cancelled();
    L7ZipListing held;
    if (before.Verdict(false).outcome != L7ZipOutcome::Ok || !L7ZipReadTechnicalListing(before.GetOutput(), held)) {
        const bool needsPassword = current.empty() && L7ZipAskedForPassword(before.Result());
        errorText.Set(needsPassword ? std::string_view(kNeedsPasswordToChangeText)
                                    : std::string_view(before.Verdict(false).message));
        return LArchiveResult::Failed;
    }
    for (const L7ZipEntry& entry : held.entries) {
        LShortString normalized;
        // A name that leads out of the folder cannot lie there under its own name, so the new
        // archive could not hold it unchanged. One such entry ends the change before anything is
        // unpacked.
        if (LNormalizeEntryName(entry.path.c_str(), normalized) != LEntryNameVerdict::Ok) {
            errorText.Format(kUnsafeNamesText, entry.path.c_str());
            return LArchiveResult::Failed;
        }
    }
    const EntrySet old(held);

    // Its contents, in a private folder that goes on every way out.
    PrivateFolder contents;
    if (!contents.Create(temporaryFolder.c_str())) {
        errorText = kNoStagingText;
        return LArchiveResult::Failed;
    }
    L7ZipCommandLine unpack;
    if (unpack.Run(k7ZipExtract, toolPath.c_str(), path.c_str(),
                   L7ZipExtractArguments(contents.path, "", "", k7ZipOverwriteAll), current, false)) {
        unpack.Wait(progress);
    }
    if (progress.IsSignalled()) return cancelled();
    const L7ZipVerdict unpacked = unpack.Verdict(true);
    if (unpacked.outcome != L7ZipOutcome::Ok) {
        // The links the tool would not make are made as the archive stores
        // them; any other failure ends the change.
        std::vector<L7ZipEntryError> errors;
        std::vector<L7ZipStoredLink> refused;
        // The failure is forgiven only if the errors could be read, there is at least one, each is
        // a refused link, and each link is found in the listing. The test for emptiness is needed
        // because all_of answers true for an empty list.
        bool onlyLinks = unpacked.outcome == L7ZipOutcome::Failed &&
                         L7ZipReadEntryErrors(unpack.GetErrorOutput(), contents.path, errors) && !errors.empty() &&
                         std::all_of(errors.begin(), errors.end(), [](const L7ZipEntryError& e) { return e.refusedLink; }) &&
                         L7ZipResolveRefusedLinks(errors, L7ZipStoredLinks(held), refused);
        LExtractDestination folder;
        onlyLinks = onlyLinks && folder.Open(contents.path.c_str()) == 0;
        // The loop ends at the first link that cannot be made. One lost link is enough to end the
        // change, because the new archive would lack an entry.
        for (std::size_t i = 0; onlyLinks && i < refused.size(); ++i) onlyLinks = L7ZipMakeLink(folder, refused[i], true) == 0;
        if (!onlyLinks) {
            const bool needsPassword = current.empty() && L7ZipAskedForPassword(unpack.Result());
            errorText.Set(needsPassword ? std::string_view(kNeedsPasswordToChangeText) : std::string_view(unpacked.message));
            return LArchiveResult::Failed;
        }
    }
    if (L7ZipRestoreAbsoluteLinks(contents.path) != 0) return LArchiveResult::Failed;

    // The new archive from them, checked before it takes the old one's place.
    const std::vector<std::string> names = TopLevelNames(contents.path);
    L7ZipListFile list;
    if (!WriteList(list, temporaryFolder.c_str(), names)) {
        errorText = kNoListText;
        return LArchiveResult::Failed;
    }
    // The new archive starts empty instead of from the old contents, so no entry in the old
    // encryption can remain in it.
    const bool made = ChangeArchive(progress, true, [&](LWaitable& p, const std::string& target) {
        if (!RunChange(p, encrypt ? k7ZipEncrypt : k7ZipDecrypt, target, {list.Path()}, true, contents.path,
                       kept.c_str())) {
            return false;
        }
        L7ZipCommandLine after;
        // Listed with the new password, since the names of the new archive may be encrypted with
        // it.
        if (after.Run(k7ZipTechnicalList, toolPath.c_str(), target, {}, kept.c_str(), false)) after.Wait(p);
        L7ZipListing listed;
        if (after.Verdict(false).outcome != L7ZipOutcome::Ok || !L7ZipReadTechnicalListing(after.GetOutput(), listed)) {
            errorText.Set(std::string_view(after.Verdict(false).message));
            return false;
        }
        const EntrySet now(listed);
        if (!old.HeldBy(now)) {
            errorText = kNotRecreatedText;
            return false;
        }
        // When encrypting, a single plain file fails the check; when decrypting, a single
        // encrypted one does.
        if (encrypt ? !now.allEncrypted : !now.noneEncrypted) {
            errorText = kNotEncryptedText;
            return false;
        }
        return true;
    });
    // On a cancel the fixed text replaces whatever the interrupted run left in errorText; on a
    // failure the reason set inside ChangeArchive stays.
    if (!made) return progress.IsSignalled() ? cancelled() : LArchiveResult::Failed;
    // From here on the archive on disk is the new one, and later runs of the tool need this
    // password to open it.
    password = kept;
    hasPassword = encrypt;
    DropWorkingCopies();
    return LArchiveResult::Done;
}
