#pragma once
// LArjCommandLine: the command lines given to the arj tool (3.10) and one run
// of it through the program's tool runner.
//
// Every command is an argument vector (no shell). Every run gets "-y" (the
// tool never waits for an answer), and "-!" (no list-file character) and
// "--" (no more switches) before the archive, so that a name starting with
// '-', '!' or '@' is a name. The tool takes the first name after the archive
// as a base folder when it names a folder: adds therefore always give "./"
// there, and the other commands run in an empty private folder.
//
// Passwords never appear in the argument vector (other users can read it):
// a run with a password gets "-g?" and answers the tool's password prompts on
// its standard input.
//
// The tool writes its temporary archive ("ARJTEMP.$00") beside the archive
// it changes, under a fixed name: the archive class only ever lets it change
// a private copy.

#include <string>
#include <vector>

#include "foundation/process/LToolCommand.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitable.h"

// Operation codes of a run.
enum LArjOperation : int {
    kArjList = 1,     // v: the verbose listing
    kArjAdd = 2,      // a: add names (folders as entries too, "-a1")
    kArjUpdate = 3,   // u: add new and newer names
    kArjDelete = 4,   // d: delete names (a folder name with what it holds)
    kArjTest = 5,     // t: test every entry
    kArjExtract = 6,  // x: extract names (a folder with what it holds), or everything, into a target folder
    kArjEncrypt = 7,  // g: encrypt ("garble") every entry with the password
};

// The tool's password prompts.
inline constexpr const char* kArjPasswordPrompt = "Enter garble password:";
inline constexpr const char* kArjPasswordAgainPrompt = "Re-enter password to verify:";

struct LArjRunSpec {
    int code = kArjList;
    std::string toolPath;
    std::string archive;
    std::vector<std::string> names;  // codes 2, 3, 4, 6 (empty with 6: everything)
    std::string password;            // empty: none
    std::string workingFolder;       // where the tool runs (names of adds are relative to it)
    std::string target;              // code 6: the folder the entries go into
    bool recurse = false;            // codes 2, 3: a folder name brings its whole tree
};

// Builds the command of one run into command. False (and an empty argv) for
// an unknown code, a code 7 without password, or a password the tool's
// prompt cannot take (a line break in it).
bool LArjBuildCommand(LToolCommand& command, const LArjRunSpec& spec);

// One run of the tool. The object lives on the stack of the operation; its
// destruction ends a tool that still runs (killed and reaped).
class LArjCommandLine {
public:
    LArjCommandLine() = default;
    LArjCommandLine(const LArjCommandLine&) = delete;
    LArjCommandLine& operator=(const LArjCommandLine&) = delete;

    // Builds the command and starts it; false when it could not start.
    bool Run(const LArjRunSpec& spec);
    // Waits for the tool's end. With a cancel seen through progress (only
    // when cancellable) "Canceling ..." is shown and the tool is ended
    // (killed and reaped) before this answers. True when the tool ended by
    // itself.
    bool Wait(LWaitable& progress, bool cancellable = true);
    // Ends a running tool now.
    void Abort();

    bool IsRunning() const { return process_.IsRunning(); }
    bool WasCancelled() const { return process_.Result().end == LToolEnd::Cancelled; }
    // The tool exited with 0 and reported no error.
    bool Succeeded() const;
    const std::string& GetOutput() const { return process_.Result().output; }
    const LToolResult& Result() const { return process_.Result(); }
    const LToolCommand& Command() const { return process_.Command(); }

private:
    LToolProcess process_;
};
