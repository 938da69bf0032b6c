/*
 * Runs the par2 tool to create, check or repair recovery files and turns its exit status into an
 * LPar2Outcome with a text for the user. Create, Verify and Repair start with Prepare, which fills
 * the path members that the later steps read, then pass a command to Run and end in Finish or
 * Refuse, which store the outcome and text. Create and Repair let the tool write into a temporary
 * sibling folder, and CommitCreated or CommitRepaired moves the results out only after the tool
 * has succeeded. Repair chains three runs: a verify in place, the repair on staged links, and a
 * verify of the staged results.
 */
#include "archive/par2/LPar2CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/par2/LPar2Output.h"
#include "archive/zip/LZipArchive.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LRenameNoReplace.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kResultTitle = "Par2 Process Result";
constexpr const char* kAllCorrect = "All files are correct, repair is not required";

// par2's exit statuses.
constexpr int kPar2Correct = 0;         // all files correct, or created, or repaired
// Repair goes on to staging only when its first verify ends with this status; Verify reports it as
// RepairNeeded.
constexpr int kPar2RepairPossible = 1;  // damage found, enough recovery data
constexpr int kPar2RepairImpossible = 2;

// The text is copied out of the local LString before that goes away. Callers pass std::string
// values through c_str().
template <typename... Args>
std::string Formatted(const char* format, const Args&... args) {
    LString text;
    text.Format(format, args...);
    return std::string(text.view());
}

// Keeps the machine awake while the tool works.
class SleepBracket {
public:
    explicit SleepBracket(const void* owner) { PreventSleepBegin(owner); }
    ~SleepBracket() { PreventSleepEnd(); }
    // A copy would end the sleep prevention a second time, so each begin is matched by exactly one
    // end.
    SleepBracket(const SleepBracket&) = delete;
    SleepBracket& operator=(const SleepBracket&) = delete;
};

// "/data/a.zip" gives "a.zip", a path without a slash comes back whole, and one that ends in a
// slash gives an empty name.
std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Avoids a double slash for the root folder: "/" and "a.zip" give "/a.zip", "/data" and "a.zip"
// give "/data/a.zip".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string RealPath(const char* path) {
    // With a null second argument realpath allocates the result, so it has to be freed here. An
    // empty string is the sign of failure, and SetArchive tests for it.
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return std::string();
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// A name the tool was given or reported that stands for a file directly in
// the archive's folder.
bool IsPlainName(const std::string& name) {
    // Names that pass are joined to the archive's or the staging folder, so a slash, "." or ".."
    // must be refused: the joined path would no longer name an entry directly in that folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Flushes a file's data (or a folder's entries) to the disk.
void SyncPath(const std::string& path, int flags) {
    // Callers pass 0 for a file and O_DIRECTORY for a folder. This is best effort: a path that
    // does not open is skipped and the result of fsync is not reported.
    const int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The text shown after a run that did not succeed: the tool's own text and,
// below it, what it wrote to its error output.
std::string WithErrors(std::string text, const LPar2OutputReader& reader) {
    if (!reader.ErrorText().empty()) {
        // The newline is added only when needed, so the error text starts on its own line and an
        // empty text gets no blank line above it.
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += reader.ErrorText();
    }
    return text;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    // Tells whether a path still names the same unmodified file: device and inode catch a replaced
    // file, size and modification time a rewritten one. The change time is left out on purpose,
    // because making a hard link to the file, as Stage does, updates it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

LPar2CommandLine::LPar2CommandLine(const char* toolPath, void* ownerDialog) : ownerDialog_(ownerDialog) {
    toolPath_.Set(toolPath ? toolPath : "");
}

// For example (10, 0) gives only "-r10", (5, 200) gives "-r5" and "-b200", and (0, 0) gives an
// empty list.
std::vector<std::string> LPar2CommandLine::CreateOptions(unsigned redundancyPercent, std::uint64_t blockCount) {
    std::vector<std::string> options;
    if (redundancyPercent != 0) options.push_back(Formatted("-r%u", redundancyPercent));
    // The cast makes the argument match %llu on platforms where std::uint64_t is unsigned long.
    if (blockCount != 0) options.push_back(Formatted("-b%llu", static_cast<unsigned long long>(blockCount)));
    return options;
}

bool LPar2CommandLine::SetArchive(const char* archivePath) {
    // Everything is cleared first, so a failed call does not leave the paths of an earlier archive
    // behind.
    archivePath_.Set("");
    archiveFileName_.Set("");
    archiveFolder_.Set("");
    par2FileName_.Set("");
    par2Path_.Set("");
    realFolder_.clear();
    if (archivePath == nullptr || *archivePath == 0) return false;

    std::string path = archivePath;
    // A relative path is completed with the current folder, so the stored paths do not depend on
    // it later: "a.zip" in "/data" becomes "/data/a.zip".
    if (path[0] != '/') {
        LShortString current;
        if (!LGetCurrentDirectory(current)) return false;
        path = JoinPath(current.c_str(), path);
    }
    const std::size_t slash = path.rfind('/');
    // For a file in the root folder the slash is at index 0 and the part before it is empty, so
    // "/" is put in by hand. "/data/a.zip" splits into "/data" and "a.zip".
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    // Set and Format answer false when the text does not fit. Stopping here matters because a
    // shortened path could name another file.
    if (!archivePath_.Set(path) || !archiveFolder_.Set(folder) || !archiveFileName_.Set(name) ||
        !par2FileName_.Format("%s.par2", name.c_str()) ||
        !par2Path_.Set(JoinPath(folder, par2FileName_.c_str()))) {
        return false;
    }
    realFolder_ = RealPath(folder.c_str());
    // The name is empty when the path ends in a slash; the real folder is empty when realpath
    // could not resolve it. Run needs that folder as the tool's working folder.
    return !name.empty() && !realFolder_.empty();
}

// Reads par2Path_, so SetArchive must have succeeded before. The failure is recorded here directly
// and not through Finish, because this box has its own title and text.
bool LPar2CommandLine::Par2FileExists() {
    if (LFileExists(par2Path_.c_str())) return true;
    outcome_ = LPar2Outcome::Failed;
    resultText_ = "Par2 File Missing";
    LMessageBoxParams box;
    box.Init(ownerDialog_, "Par2 File Missing", "Par2 File Not Found");
    LMessageBox(box);
    return false;
}

bool LPar2CommandLine::Prepare(LWaitable& progress, const char* archivePath, bool needsPar2File) {
    // This comes first because the checks below read the members it fills. The message uses the
    // caller's path, since archivePath_ may be empty after a failure.
    if (!SetArchive(archivePath))
        return Refuse(progress, Formatted("The archive \"%s\" cannot be used: its path is too long or its folder "
                                          "cannot be read.", archivePath ? archivePath : ""));
    if (needsPar2File && !Par2FileExists()) return false;
    if (std::strpbrk(archiveFileName_.c_str(), "*?\\") != nullptr)
        return Refuse(progress, Formatted("The par2 tool cannot work with \"%s\": it reads \"*\" and \"?\" in file "
                                          "names as patterns and \"\\\" as a folder separator. Rename the archive to "
                                          "use recovery files with it.", archiveFileName_.c_str()));
    // A cancel that arrived before the tool was started ends the operation here, so no process is
    // launched for it.
    if (progress.IsSignalled()) return Finish(progress, LPar2Outcome::Cancelled, {});
    return true;
}

// Stores the outcome before any box is shown and returns true only for Done, so callers can return
// its answer directly. For a cancel the text passed in is dropped and ResultText() becomes empty.
bool LPar2CommandLine::Finish(LWaitable& progress, LPar2Outcome outcome, std::string text) {
    outcome_ = outcome;
    if (outcome == LPar2Outcome::Cancelled) {
        progress.SetStatusText("Canceling ...", 0);
        resultText_.clear();
        return false;
    }
    // The text is moved into the member first, because the box below is given a pointer into
    // resultText_.
    resultText_ = std::move(text);
    if (ownerDialog_ != nullptr) {
        LMessageBoxParams box;
        box.Init(ownerDialog_, resultText_.c_str(), kResultTitle);
        LMessageBox(box);
    }
    return outcome == LPar2Outcome::Done;
}

std::vector<std::string> LPar2CommandLine::SourceArguments() const {
    std::vector<std::string> names;
    // A split zip needs its other volumes protected too. The archive itself is skipped in the loop
    // and added once at the end: volumes a.z01, a.z02 and a.zip give "./a.z01", "./a.z02",
    // "./a.zip".
    if (LZipArchive::IsSplitZip(archivePath_.c_str())) {
        for (const std::string& volume : LZipArchive::CollectVolumePaths(archivePath_.c_str())) {
            const std::string name = LastComponent(volume);
            if (name != archiveFileName_.c_str()) names.push_back("./" + name);
        }
    }
    // "./" keeps a name that begins with '-' from reading as an option.
    names.push_back(std::string("./") + archiveFileName_.c_str());
    return names;
}

// Takes the command by value, because it adds the working folder, output capture, null input and
// environment that the runs have in common. Both exitCode and the reader are filled before it
// returns.
bool LPar2CommandLine::Run(LWaitable& progress, LToolCommand command, LPar2OutputReader& reader, int& exitCode) {
    // The "./name" arguments built elsewhere are relative to this folder, so they work only with
    // this setting.
    command.workingFolder = realFolder_;
    command.captureOutput = true;
    command.stdinMode = LStdinMode::Null;
    // par2 works in OpenMP threads, which by default spin while they wait
    // for each other: on a busy machine that turns a create of a fraction of
    // a second into many seconds of burnt processor time. Waiting threads
    // sleep instead.
    command.environment.emplace_back("OMP_WAIT_POLICY", "PASSIVE");
    LToolProcess process;
    // The sink has to be set before Start, so that the tool's first lines reach the reader as
    // well.
    process.SetOutputSink(&reader);
    process.Start(command);
    const LToolResult& result = process.Wait(progress);
    // A tool that was killed or never started has no exit status of its own. The -1 matches none
    // of the kPar2 constants, so callers treat it as a failure.
    exitCode = result.end == LToolEnd::Exited ? result.exitCode : -1;
    if (result.end == LToolEnd::FailedToStart) {
        // The start error is fed to the reader as if the tool had written it, so WithErrors shows
        // it like other error output.
        reader.OnToolLine(LToolStream::Error, Formatted("The par2 tool (%s) could not be started: %s.", toolPath_.c_str(),
                                                        std::strerror(result.error)));
    }
    // A failed start still returns true: false is kept for a cancel, and the caller sees the
    // failure through exitCode.
    return result.end != LToolEnd::Cancelled;
}

bool LPar2CommandLine::Create(LWaitable& progress, const char* archivePath, unsigned redundancyPercent,
                              std::uint64_t blockCount) {
    progress.SetStatusText("Creating...", 0);
    if (!Prepare(progress, archivePath, false)) return false;
    // Checked before the tool runs to spare the user a long create that could not be put in place.
    // CommitCreated still guards against a file that appears later.
    if (LFileExists(par2Path_.c_str()))
        return Refuse(progress, Formatted("Could not create \"%s\": File already exists.", par2Path_.c_str()));

    // Begun after the early refusals and ended by the destructor on each return below.
    SleepBracket awake(this);
    // The tool writes into a private folder beside the archive; what a failed
    // or cancelled run wrote there goes away with the folder.
    LSiblingTemporaryFolder staging;
    if (!staging.Create(archivePath_.c_str()))
        return Refuse(progress, Formatted("Could not write in the folder \"%s\".", archiveFolder_.c_str()));

    LToolCommand command;
    const bool split = LZipArchive::IsSplitZip(archivePath_.c_str());
    command.argv = {toolPath_.c_str(), split ? "create" : "c"};
    for (std::string& option : CreateOptions(redundancyPercent, blockCount)) command.argv.push_back(std::move(option));
    // Source names are kept relative to the archive's folder, so the files
    // moved there from the staging folder find the archive.
    command.argv.push_back("-B" + realFolder_);
    // The output path is relative to the working folder, which works because the staging folder is
    // a direct child of the archive's folder. For a.zip it reads "./", the staging folder's name,
    // then "/a.zip.par2".
    command.argv.push_back("./" + LastComponent(staging.Path()) + "/" + par2FileName_.c_str());
    for (std::string& source : SourceArguments()) command.argv.push_back(std::move(source));

    LPar2OutputReader reader(&progress);
    int exitCode = -1;
    if (!Run(progress, std::move(command), reader, exitCode)) return Finish(progress, LPar2Outcome::Cancelled, {});
    std::string text = LPar2TextFrom(reader.Text(), "Block size:");
    // This also covers -1 from Run. Nothing has been moved yet, so the staging folder takes the
    // partial output with it.
    if (exitCode != kPar2Correct) return Finish(progress, LPar2Outcome::Failed, WithErrors(std::move(text), reader));
    std::string failure;
    if (!CommitCreated(staging.Path(), failure)) return Refuse(progress, std::move(failure));
    return Finish(progress, LPar2Outcome::Done, std::move(text));
}

// Collects the regular files in the staging folder, moves them one by one in name order and moves
// them back when one fails. On false, failure holds the message for the user.
bool LPar2CommandLine::CommitCreated(const std::string& staging, std::string& failure) {
    std::vector<std::string> names;
    if (DIR* folder = opendir(staging.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            struct stat st;
            // IsPlainName drops the "." and ".." entries that readdir returns; lstat does not
            // follow links, so a symbolic link is not counted as a recovery file.
            if (IsPlainName(name) && lstat(JoinPath(staging, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                names.push_back(name);
        }
        closedir(folder);
    }
    // readdir gives no fixed order. Sorting makes the moves repeatable and puts "a.zip.par2"
    // before "a.zip.vol0+1.par2", so a clash on the index file is met first.
    std::sort(names.begin(), names.end());
    // A staging folder that could not be opened ends here too, since the list is then empty.
    if (names.empty()) {
        failure = Formatted("The par2 tool wrote no recovery files for \"%s\".", archivePath_.c_str());
        return false;
    }
    std::vector<std::string> placed;
    for (const std::string& name : names) {
        const std::string from = JoinPath(staging, name);
        const std::string to = JoinPath(archiveFolder_.c_str(), name);
        // The data is flushed before the rename, so that after a crash the final name does not
        // stand for contents that never reached the disk.
        SyncPath(from, 0);
        // The result is 0 or an errno value, which is why it can be compared with EEXIST and
        // passed to strerror.
        const int error = LRenameNoReplace(from.c_str(), to.c_str());
        if (error == 0) {
            placed.push_back(name);
            continue;
        }
        // Take back what was placed: the set is put in place whole or not at all.
        for (const std::string& back : placed)
            LRenameNoReplace(JoinPath(archiveFolder_.c_str(), back).c_str(), JoinPath(staging, back).c_str());
        failure = error == EEXIST ? Formatted("Could not create \"%s\": File already exists.", to.c_str())
                                  : Formatted("Could not create \"%s\": %s.", to.c_str(), std::strerror(error));
        return false;
    }
    // One flush of the folder after the last move covers all the new names.
    SyncPath(archiveFolder_.c_str(), O_DIRECTORY);
    return true;
}

bool LPar2CommandLine::Verify(LWaitable& progress, const char* archivePath) {
    progress.SetStatusText("Verifying...", 0);
    if (!Prepare(progress, archivePath, true)) return false;
    SleepBracket awake(this);
    LPar2OutputReader reader(&progress);
    int exitCode = -1;
    // The empty base folder means that no "-B" is passed and the files are checked where they are.
    if (!Run(progress, VerifyCommand({}), reader, exitCode)) return Finish(progress, LPar2Outcome::Cancelled, {});
    bool found = false;
    std::string text = LPar2TextFrom(reader.Text(), "Target:", &found);
    // Without a "Target:" section the text is looked up by the all-correct line instead. The text
    // does not affect the outcome, which comes from exitCode alone.
    if (!found) text = LPar2TextFrom(reader.Text(), kAllCorrect);
    switch (exitCode) {
    case kPar2Correct:
        return Finish(progress, LPar2Outcome::Done, std::move(text));
    case kPar2RepairPossible:
        return Finish(progress, LPar2Outcome::RepairNeeded, WithErrors(std::move(text), reader));
    case kPar2RepairImpossible:
        return Finish(progress, LPar2Outcome::NotRepairable, WithErrors(std::move(text), reader));
    // Takes other statuses and the -1 that Run sets when the tool did not start or exit by itself.
    default:
        return Finish(progress, LPar2Outcome::Failed, WithErrors(std::move(text), reader));
    }
}

LToolCommand LPar2CommandLine::VerifyCommand(const std::string& baseFolder) const {
    LToolCommand command{toolPath_.c_str(), "verify"};
    if (!baseFolder.empty()) command.argv.push_back("-B" + baseFolder);
    // The recovery file is named relative to the working folder even when baseFolder points
    // elsewhere, so a verify of staged files still reads the recovery data beside the archive.
    command.argv.push_back(std::string("./") + par2FileName_.c_str());
    return command;
}

// A file of the recovery set as it was when it was put into the staging folder.
struct LPar2CommandLine::StagedTarget {
    std::string name;
    // Decides the commit: Found files are left alone, Missing ones are moved in as new files, and
    // others replace the damaged original.
    LPar2TargetState state;
    struct stat original;  // the file in the archive's folder (not for a missing one)
};

bool LPar2CommandLine::Repair(LWaitable& progress, const char* archivePath) {
    progress.SetStatusText("Repairing...", 0);
    if (!Prepare(progress, archivePath, true)) return false;
    SleepBracket awake(this);

    // What needs repair, found by a verify in place (which writes nothing).
    LPar2OutputReader check(&progress);
    int exitCode = -1;
    if (!Run(progress, VerifyCommand({}), check, exitCode)) return Finish(progress, LPar2Outcome::Cancelled, {});
    // Nothing needs repair, which counts as success; no staging folder is made.
    if (exitCode == kPar2Correct) return Finish(progress, LPar2Outcome::Done, LPar2TextFrom(check.Text(), kAllCorrect));
    if (exitCode == kPar2RepairImpossible)
        return Finish(progress, LPar2Outcome::NotRepairable, WithErrors(check.Text(), check));
    if (exitCode != kPar2RepairPossible) return Finish(progress, LPar2Outcome::Failed, WithErrors(check.Text(), check));

    // The tool repairs in a staging folder beside the archive, which holds
    // links to the set's files: it renames a damaged file there and writes
    // the repaired one anew, so the archive's own files stay untouched.
    LSiblingTemporaryFolder staging;
    if (!staging.Create(archivePath_.c_str()))
        return Refuse(progress, Formatted("Could not write in the folder \"%s\".", archiveFolder_.c_str()));
    const std::string stagingPath = staging.Path();
    const std::string realStaging = RealPath(stagingPath.c_str());
    std::vector<StagedTarget> staged;
    std::string failure;
    // The targets come from the check run above, so staging depends on that verify having listed
    // them. Stage returns Cancelled as its own outcome because a file copy can be interrupted.
    const LPar2Outcome stagedOutcome = Stage(progress, check.Targets(), stagingPath, staged, failure);
    if (stagedOutcome != LPar2Outcome::Done) return Finish(progress, stagedOutcome, std::move(failure));
    progress.SetStatusText("Repairing...", 0);

    LPar2OutputReader repair(&progress);
    // "-B" points the tool at the staged links, while the recovery files are still read from the
    // archive's folder, Run's working folder. They are therefore not staged.
    LToolCommand command{toolPath_.c_str(), "repair", "-B" + realStaging, std::string("./") + par2FileName_.c_str()};
    if (!Run(progress, std::move(command), repair, exitCode)) return Finish(progress, LPar2Outcome::Cancelled, {});
    bool found = false;
    std::string text = LPar2TextFrom(repair.Text(), "Verifying repaired files:", &found);
    if (!found) text = LPar2TextFrom(repair.Text(), kAllCorrect);
    if (exitCode == kPar2RepairImpossible)
        return Finish(progress, LPar2Outcome::NotRepairable, WithErrors(std::move(text), repair));
    if (exitCode != kPar2Correct) return Finish(progress, LPar2Outcome::Failed, WithErrors(std::move(text), repair));

    // The repair counts only when a verify of its results agrees.
    LPar2OutputReader recheck(&progress);
    if (!Run(progress, VerifyCommand(realStaging), recheck, exitCode))
        return Finish(progress, LPar2Outcome::Cancelled, {});
    if (exitCode != kPar2Correct) {
        std::string after = LPar2TextFrom(recheck.Text(), "Target:");
        return Finish(progress, LPar2Outcome::Failed,
                      WithErrors("The repaired files did not pass a verify; the archive was left as it was.\n" + after,
                                 recheck));
    }
    // The last point where a cancel is honoured: CommitRepaired gets no progress object and does
    // not stop between files.
    if (progress.IsSignalled()) return Finish(progress, LPar2Outcome::Cancelled, {});
    if (!CommitRepaired(stagingPath, staged, failure)) return Refuse(progress, std::move(failure));
    return Finish(progress, LPar2Outcome::Done, std::move(text));
}

LPar2Outcome LPar2CommandLine::Stage(LWaitable& progress, const std::vector<LPar2Target>& targets,
                                     const std::string& staging, std::vector<StagedTarget>& staged,
                                     std::string& failure) {
    if (targets.empty()) {
        failure = "The par2 tool named no files to repair.";
        return LPar2Outcome::Failed;
    }
    for (const LPar2Target& target : targets) {
        if (!IsPlainName(target.name)) {
            failure = Formatted("The recovery files protect \"%s\", which is not in the archive's folder; it cannot "
                                "be repaired here.", target.name.c_str());
            return LPar2Outcome::Failed;
        }
        // A target may be listed more than once. Linking it again would fail because its name is
        // already taken in the staging folder, so only the first entry is kept.
        const bool seen = std::any_of(staged.begin(), staged.end(),
                                      [&](const StagedTarget& other) { return other.name == target.name; });
        if (seen) continue;
        StagedTarget entry{target.name, target.state, {}};
        // A missing file has nothing to link. It is still recorded, so that CommitRepaired expects
        // the tool to have made it; its original stays zeroed and is not read.
        if (target.state == LPar2TargetState::Missing) {
            staged.push_back(entry);
            continue;
        }
        const std::string original = JoinPath(archiveFolder_.c_str(), target.name);
        // The state is recorded before the file is linked or copied, so a change made at any time
        // after this shows up in SameFile. Symbolic links are refused, as lstat reports the link
        // itself.
        if (lstat(original.c_str(), &entry.original) != 0 || !S_ISREG(entry.original.st_mode)) {
            failure = Formatted("\"%s\" is not a plain file; it cannot be repaired here.", original.c_str());
            return LPar2Outcome::Failed;
        }
        const std::string copy = JoinPath(staging, target.name);
        if (link(original.c_str(), copy.c_str()) != 0) {
            // A file system without hard links: a copy serves as well.
            const LTaskResult copied = LCopyFileWithProgress(&progress, original.c_str(), copy.c_str());
            if (copied == LTaskResult::Cancelled) return LPar2Outcome::Cancelled;
            if (copied != LTaskResult::Done) {
                failure = Formatted("Could not write in the folder \"%s\".", archiveFolder_.c_str());
                return LPar2Outcome::Failed;
            }
        }
        staged.push_back(entry);
    }
    return LPar2Outcome::Done;
}

// Goes through the staged entries and puts each repaired file in place, stopping at the first
// problem with a message in failure. It must run only after the second verify has passed, since it
// does not check the contents itself.
bool LPar2CommandLine::CommitRepaired(const std::string& staging, const std::vector<StagedTarget>& staged,
                                      std::string& failure) {
    const std::string folder = archiveFolder_.c_str();
    for (const StagedTarget& entry : staged) {
        if (entry.state == LPar2TargetState::Found) continue;
        const std::string repaired = JoinPath(staging, entry.name);
        const std::string target = JoinPath(folder, entry.name);
        struct stat st;
        // The tool's success status is not enough here: the repaired file must really be there
        // under its own name before the target is touched.
        if (lstat(repaired.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            failure = Formatted("The par2 tool did not write \"%s\".", target.c_str());
            return false;
        }
        if (entry.state == LPar2TargetState::Missing) {
            // A file the tool made anew: never over one that appeared meanwhile.
            SyncPath(repaired, 0);
            const int error = LRenameNoReplace(repaired.c_str(), target.c_str());
            if (error != 0) {
                failure = Formatted("Could not put the repaired file \"%s\" in place: %s.", target.c_str(),
                                    std::strerror(error));
                return false;
            }
            continue;
        }
        // Compares the target with the state Stage recorded, so that a file edited or replaced
        // during the repair is not overwritten. The variable st is reused and now describes the
        // target.
        if (lstat(target.c_str(), &st) != 0 || !SameFile(st, entry.original)) {
            failure = Formatted("\"%s\" was changed while it was repaired; it was left as it was.", target.c_str());
            return false;
        }
        // The damaged file stays beside the repaired one, as the tool itself
        // keeps it: "<name>.1", or the next free number.
        const std::string damaged = repaired + ".1";
        std::string kept;
        if (lstat(damaged.c_str(), &st) == 0) {
            // With a.zip.1 taken, EEXIST leads on to a.zip.2, and so on up to 999. A success fills
            // kept, and any result other than EEXIST ends the loop.
            for (int number = 1; number < 1000 && kept.empty(); ++number) {
                const std::string name = Formatted("%s.%d", target.c_str(), number);
                const int error = LRenameNoReplace(damaged.c_str(), name.c_str());
                if (error == 0) kept = name;
                if (error != EEXIST) break;
            }
        }
        // The recorded state is passed along so that a change since the check above can still be
        // reported as TargetChanged.
        switch (LCommitStagedFile(repaired.c_str(), target.c_str(), &entry.original)) {
        case LStagedCommit::Done:
            // This continues the for loop with the next entry; leaving the switch by break is the
            // failure path below.
            continue;
        case LStagedCommit::TargetChanged:
            failure = Formatted("\"%s\" was changed while it was repaired; it was left as it was.", target.c_str());
            break;
        case LStagedCommit::Failed:
            failure = Formatted("Could not put the repaired file \"%s\" in place.", target.c_str());
            break;
        }
        if (!kept.empty()) std::remove(kept.c_str());  // a second name of the file that stays
        return false;
    }
    SyncPath(folder, O_DIRECTORY);
    return true;
}
