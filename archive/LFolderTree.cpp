/*
 * Lists a folder tree through a walker's callbacks, adding files as they are met but folders only
 * once their contents are done. A folder "a" holding "x.txt" gives a/x.txt, then a.
 */
#include "archive/LFolderTree.h"

#include <string>

#include "archive/LFolderUtilities.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/text/LString.h"

LTaskResult LCollectFolderTree(LWaitable* progress, LStringList& list, const char* folder, const char* baseFolder) {
    LFolderWalkPolicy policy;
    policy.order = LFolderWalkOrder::ByName;
    policy.progress = progress;
    policy.reportProgress = true;
    policy.maxPathBytes = kLShortStringSize - 1;
    LFolderWalker walker(policy);
    auto add = [&](const LFolderWalkEntry& entry) {
        if (baseFolder == nullptr || *baseFolder == 0) {
            list.Add(entry.path.c_str());
            return LFolderWalkStep::Continue;
        }
        LShortString relative;
        LMakeRelativePath(relative, baseFolder, entry.path.c_str());
        // LMakeRelativePath() cuts its result to the buffer, so a full buffer may mean a lost end.
        // The walk stops rather than list a wrong path.
        if (relative.size() >= kLShortStringSize - 1) return LFolderWalkStep::Stop;
        list.Add(relative.c_str());
        return LFolderWalkStep::Continue;
    };
    // A folder follows its contents.
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        return entry.isFolder ? LFolderWalkStep::Continue : add(entry);
    };
    walker.onFolderDone = add;
    return walker.Walk(folder);
}
