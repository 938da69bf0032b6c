#pragma once
// Letting a tool rewrite a file without the file itself ever being touched.
//
// Tools such as 7zz change an archive by writing a new file beside the one
// they are given and renaming it over that one at the end. LSiblingRewrite
// gives the tool a second name of the file (a hard link, or a copy where no
// link can be made) in a private folder beside it: whatever the tool writes,
// renames or leaves behind after a failure, a cancel or a kill stays in that
// folder, which goes away with the object, and the file keeps its bytes until
// Commit puts the tool's result in its place with one rename.
//
//   LSiblingRewrite rewrite;
//   if (!rewrite.Begin(archive)) fail;
//   run the tool (as many runs as needed) on rewrite.ToolPath();
//   if (every run succeeded) rewrite.Commit();

#include <string>
#include <sys/stat.h>

#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"

class LSiblingRewrite {
public:
    LSiblingRewrite() = default;
    LSiblingRewrite(const LSiblingRewrite&) = delete;
    LSiblingRewrite& operator=(const LSiblingRewrite&) = delete;

    // Makes the private folder beside the target and, in it, the file the
    // tool works on, named like the target: a second name of the target, or
    // nothing when the target does not exist yet or `fresh` is set (the tool
    // then makes a new file). False when either cannot be made.
    bool Begin(const char* target, bool fresh = false);
    // The file the tool works on (an absolute path), and the private folder
    // holding it.
    const std::string& ToolPath() const { return toolPath_; }
    const char* Folder() const { return folder_.Path(); }
    // True when the target existed at Begin.
    bool TargetExisted() const { return existed_; }

    // Puts the tool's file in the target's place (with the target's mode):
    // Done; TargetChanged when the target is not the file it was at Begin (a
    // new target: when something appeared at its name), and nothing was done;
    // Failed when the tool's file is missing or the rename failed.
    LStagedCommit Commit();

private:
    LSiblingTemporaryFolder folder_;
    std::string target_;
    std::string toolPath_;
    bool existed_ = false;
    struct stat before_ {};
};
