#pragma once
// LPar2CommandLine: making, checking and using par2 recovery files for an
// archive with the par2 tool.
//
// Each operation takes the progress of its task and the archive's path, runs
// the tool through the program's tool runner (an argument vector in the
// archive's folder: names with blanks, quotes, a leading '-' or any UTF-8
// reach the tool as they are) and judges the run by the tool's exit status;
// the tool's text is only what the user is shown. When the runner has an
// owner dialog, that text appears in the "Par2 Process Result" box.
//
//   Create  writes "<archive>.par2" and its recovery volumes beside the
//           archive (all the parts of a split zip are protected together).
//           The tool writes them into a private staging folder beside the
//           archive; they are moved into place only when it succeeded, never
//           over existing files. A failed or cancelled create leaves nothing.
//   Verify  checks the archive against its recovery files. Only "all files
//           are correct" succeeds; damage reads as RepairNeeded or
//           NotRepairable. Nothing is written.
//   Repair  first verifies; when a repair is possible, the tool repairs
//           links to the archive's files in a staging folder, a second verify
//           checks the repaired files there, and only when that verify finds
//           everything correct do they take the damaged files' places (each
//           damaged file is kept beside as "<name>.1", the next free number
//           when that is taken, as the tool itself does). A failed or
//           cancelled repair leaves the archive as it was.
//
// Cancel (the task's waitable reports stop) ends the tool with the runner's
// kill and reap before the operation returns: the heading becomes
// "Canceling ...", no result is shown and nothing is changed.
//
// par2 reads '*' and '?' in file names as wildcards (and refuses them in the
// name of a recovery file) and stores '\' as a folder separator, so an
// archive whose name holds any of them is refused with a message instead of
// protecting other files, or a name that is not the archive's.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LString.h"

class LWaitable;
class LPar2OutputReader;
struct LPar2Target;
struct LToolCommand;

enum class LPar2Outcome {
    Done,           // created; verified correct; repaired (or nothing needed repair)
    RepairNeeded,   // verify: files damaged or missing, and the recovery data suffices
    NotRepairable,  // verify or repair: not enough recovery data
    Failed,         // refused, the tool failed, or the results could not be put in place
    Cancelled,      // the task was cancelled; nothing was changed
};

class LPar2CommandLine {
public:
    // toolPath: the par2 program. ownerDialog: a view of the dialog the
    // result box belongs to; null: no result box (the text stays readable
    // through ResultText).
    explicit LPar2CommandLine(const char* toolPath, void* ownerDialog = nullptr);

    // Each answers true exactly when the outcome is Done.
    // redundancyPercent 0 and blockCount 0 leave the tool's defaults.
    bool Create(LWaitable& progress, const char* archivePath, unsigned redundancyPercent, std::uint64_t blockCount);
    bool Verify(LWaitable& progress, const char* archivePath);
    bool Repair(LWaitable& progress, const char* archivePath);

    LPar2Outcome Outcome() const { return outcome_; }
    // What the result box shows (or would show without an owner dialog).
    const std::string& ResultText() const { return resultText_; }

    const char* ToolPath() const { return toolPath_.c_str(); }
    const char* ArchivePath() const { return archivePath_.c_str(); }
    const char* ArchiveFileName() const { return archiveFileName_.c_str(); }
    const char* ArchiveFolder() const { return archiveFolder_.c_str(); }
    // "<archive file name>.par2" and its path in the archive's folder.
    const char* Par2FileName() const { return par2FileName_.c_str(); }
    const char* Par2Path() const { return par2Path_.c_str(); }

    // The tool's options for a create: "-r<percent>" unless 0, then
    // "-b<count>" unless 0 (nothing at all for the defaults).
    static std::vector<std::string> CreateOptions(unsigned redundancyPercent, std::uint64_t blockCount);

private:
    struct StagedTarget;

    // Stores the archive's path, its folder and file name and the par2 file's
    // name and path, and checks that the tool can work with them (with
    // needsPar2File, that "<archive>.par2" exists: otherwise the "Par2 File
    // Missing" box). False when it cannot, after showing why.
    bool Prepare(LWaitable& progress, const char* archivePath, bool needsPar2File);
    bool SetArchive(const char* archivePath);
    bool Par2FileExists();
    // Runs the command in the archive's folder, its output going to the
    // reader; exitCode is -1 when the tool did not exit by itself. False when
    // the task was cancelled (the tool has then been ended and reaped).
    bool Run(LWaitable& progress, LToolCommand command, LPar2OutputReader& reader, int& exitCode);
    // "verify" of "<archive>.par2", with the files looked for in baseFolder
    // (empty: the archive's folder).
    LToolCommand VerifyCommand(const std::string& baseFolder) const;
    // The split parts of a split zip and then the archive, as "./name".
    std::vector<std::string> SourceArguments() const;
    // Moves the recovery files from the staging folder beside the archive,
    // all or none, never over an existing file.
    bool CommitCreated(const std::string& staging, std::string& failure);
    // Puts links to (or copies of) the files the recovery set protects into
    // the staging folder. Done, Cancelled or Failed.
    LPar2Outcome Stage(LWaitable& progress, const std::vector<LPar2Target>& targets, const std::string& staging,
                       std::vector<StagedTarget>& staged, std::string& failure);
    // Puts the repaired files in the places of the damaged and missing ones.
    bool CommitRepaired(const std::string& staging, const std::vector<StagedTarget>& staged, std::string& failure);
    // Sets the outcome and the text; shows the result box when there is an
    // owner dialog (never for a cancel). Answers outcome == Done.
    bool Finish(LWaitable& progress, LPar2Outcome outcome, std::string text);
    bool Refuse(LWaitable& progress, std::string text) { return Finish(progress, LPar2Outcome::Failed, std::move(text)); }

    LShortString toolPath_;
    LShortString archivePath_;
    LShortString archiveFileName_;
    LShortString archiveFolder_;
    LShortString par2FileName_;
    LShortString par2Path_;
    std::string realFolder_;  // the archive's folder with links resolved
    void* ownerDialog_;
    LPar2Outcome outcome_ = LPar2Outcome::Failed;
    std::string resultText_;
};
