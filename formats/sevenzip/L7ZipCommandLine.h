#pragma once
// L7ZipCommandLine: the command lines given to the 7-Zip tool and one run of
// it through the program's tool runner.
//
// Every command is an argument vector (no shell). What every run gets:
//   - "-y" (answer yes to every question), unless the caller's arguments hold
//     an overwrite switch ("-ao..."), so the tool never waits for an answer;
//   - "-spd" wherever names follow, so names are taken literally: "a*.txt"
//     names that one entry, not every entry it would match as a wildcard;
//   - "-scsUTF-8" wherever a list file is read (names in it are UTF-8);
//   - names after "--", so a name that starts with '-' or '@' is a name; an
//     archive path that starts with '-' or '@' is given as "./" + path.
//   - on a change (a, u, d, rn) of an archive whose first bytes hold another
//     kind than its name says (a 7z archive named ".zip"), "-t" with the
//     kind it holds, so that the tool opens it and writes it as what it is.
// The tool changes an archive by writing the new one beside it and renaming
// it over the old one; the editing operations give it a second name of the
// archive in a private folder (LSiblingRewrite), so that it never touches the
// archive itself.
//
// Passwords never appear in the argument vector (other users can read it).
// A run with a password gets a pipe on its standard input and answers the
// tool's password prompt with it whenever the prompt appears (opening a
// header-encrypted archive, testing or extracting encrypted data). Commands
// that write encrypted data get "-p" without a value, which makes the tool
// ask for the new password too. A run without a password has /dev/null as
// its input: a password prompt then ends the run (exit code 255), and the
// prompt text in the output shows that a password is needed.

#include <string>
#include <string_view>
#include <vector>

#include "formats/sevenzip/L7ZipRunVerdict.h"
#include "foundation/process/LToolCommand.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitable.h"

// Operation codes of a run.
enum L7ZipOperation : int {
    k7ZipList = 1,           // l: plain listing
    k7ZipAdd = 2,            // a: add names (or the names of a list file)
    k7ZipUpdate = 3,         // u: update names (or the names of a list file)
    k7ZipDelete = 4,         // d: delete entries
    k7ZipTest = 5,           // t: test the archive
    k7ZipExtract = 6,        // x: extract with paths; the extra arguments say what and where
    k7ZipEncrypt = 7,        // a new archive of the listed names, encrypted (7z: the names too)
    k7ZipDecrypt = 8,        // a new archive of the listed names, not encrypted
    k7ZipTechnicalList = 9,  // l -slt: one "Key = Value" record per entry
    k7ZipRename = 10,        // rn: rename after a list file of old and new names, line by line
    k7ZipDeleteAsStored = 11,  // d, the names matched as stored ("./a" names "./a", which code 4 never finds)
    k7ZipExtractToOutput = 12,  // e -so: every file's data on standard output, back to back in the archive's order
};

// True when the archive is a zip: by its first bytes, and by its ".zip" name
// when they tell nothing (the last part of a split zip, a file not made yet).
bool L7ZipHoldsZip(const std::string& archive);

// Builds the command of one run into command (replacing what it held).
//   code        an L7ZipOperation; any other code gives false and an empty argv.
//   toolPath    the tool (ResolveComponentPath("7za3x64")).
//   archive     the archive, used directly wherever it lies.
//   extra       codes 2, 3, 4 with the list flag, and codes 7, 8 and 10:
//               extra[0] is the list file. Codes 2, 3, 4 otherwise: the
//               names. Code 6: arguments inserted after the archive as they
//               are (L7ZipExtractArguments builds them). Codes 1, 5, 9: not
//               used. Codes 7 and 8 make a new archive (7z, or zip for a
//               ".zip"), which the caller checks and puts in the old one's
//               place; adding (codes 2 and 3) stores links as links.
//   password    empty: none.
//   workingFolder  the folder the tool runs in (relative names are relative
//               to it); empty: the program's current folder.
bool L7ZipBuildCommand(LToolCommand& command, int code, const std::string& toolPath, const std::string& archive,
                       const std::vector<std::string>& extra, const std::string& password, bool listFlag,
                       const std::string& workingFolder = std::string());

// Overwrite modes of an extraction.
enum L7ZipOverwriteMode : int {
    k7ZipOverwriteNever = 0,    // existing files are kept
    k7ZipOverwriteIfNewer = 1,  // decided by the caller, file by file
    k7ZipOverwritePrompt = 2,   // decided by the caller, who asks
    k7ZipOverwriteAll = 3,      // existing files are replaced
};

// The extra arguments of code 6: extract into target (created by the tool)
// the entries named in a list file (listFile non-empty; one name a line,
// UTF-8), or the one entry item, or, when both are empty, every entry. A
// named folder brings its contents; names are literal. The entries named in
// excludeListFile (when given) are left out, whatever else names them. Mode 3
// replaces existing files ("-aoa"); every other mode keeps them ("-aos"):
// modes 1 and 2 are decided by the caller, who extracts into a fresh private
// folder and moves what the user accepts.
// With wildcards, '*' and '?' in the names are patterns ("?/a" finds the
// entry stored as "./a", which no literal name finds).
std::vector<std::string> L7ZipExtractArguments(const std::string& target, const std::string& listFile,
                                               const std::string& item, int overwriteMode,
                                               const std::string& excludeListFile = std::string(),
                                               bool wildcards = false);

// One run of the tool. The object lives on the stack of the operation that
// runs the tool; its destruction ends a tool that still runs (killed and
// reaped). One object runs one command.
class L7ZipCommandLine {
public:
    L7ZipCommandLine() = default;
    L7ZipCommandLine(const L7ZipCommandLine&) = delete;
    L7ZipCommandLine& operator=(const L7ZipCommandLine&) = delete;

    // Builds the command (L7ZipBuildCommand) and starts it. False when the
    // code is unknown or the tool could not start (Result() then says why).
    bool Run(int code, const std::string& toolPath, const std::string& archive, const std::vector<std::string>& extra,
             const std::string& password, bool listFlag, const std::string& workingFolder = std::string());
    // Starts a command of the caller's own (the tar reader's command lines).
    bool Start(const LToolCommand& command);

    // Waits up to timeoutMs (-1: until something happens) for output or the
    // tool's end, reading what came (nothing is ever dropped). True while the
    // tool runs; false once the run is over. A cancel seen through progress
    // shows "Canceling ..." on status line 0 and ends the tool (killed and
    // reaped) before this answers: the run is over.
    bool Poll(LWaitable& progress, int timeoutMs = -1);
    // Polls until the run is over. Answers true when the tool ended by itself, false when it was
    // cancelled, timed out or never started.
    bool Wait(LWaitable& progress);
    // Ends a running tool now (process group killed, reaped).
    void Abort();

    // Writes to the tool's standard input (runs with a password have one);
    // false when the tool cannot take it.
    bool Write(std::string_view text, LWaitable& progress);

    bool IsRunning() const { return process_.IsRunning(); }
    // The run is over and the tool wrote something to its standard output.
    bool HasFinishedWithOutput() const { return !IsRunning() && !process_.Result().output.empty(); }
    // Everything the tool has written so far to standard output / error.
    const std::string& GetOutput() const { return process_.Result().output; }
    const std::string& GetErrorOutput() const { return process_.Result().errorOutput; }
    const LToolResult& Result() const { return process_.Result(); }
    // Forgets the first `count` bytes of the output (see LToolProcess).
    void DiscardOutput(std::size_t count) { process_.DiscardOutput(count); }
    const LToolCommand& Command() const { return process_.Command(); }
    // L7ZipJudgeRun of the finished run.
    L7ZipVerdict Verdict(bool requireEverythingOk) const {
        return L7ZipJudgeRun(process_.Result(), requireEverythingOk);
    }

private:
    LToolProcess process_;
};
