/*
 * Checks how a staged folder tree is merged into a destination folder. The tree tests build a
 * staging folder inside the destination, open the destination, pass both with a ScriptedDecider to
 * LMoveStagedTree, and then compare the disk with what the decider was told. Trouble with a single
 * entry goes to the decider while the call still returns 0; a nonzero result means that the run as
 * a whole was stopped or could not start. The last test covers the choice of a free numbered name.
 */
#include "foundation/files/LStagedTreeMove.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LNumberedPath.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

// Decides conflicts by the staged name and records what it was told.
class ScriptedDecider final : public LStagedTreeDecider {
public:
    std::map<std::string, Choice> choices;  // by relative name; Keep when absent
    // Kept in the order of the questions, so comparing this list also checks the order in which
    // the entries are visited.
    std::vector<std::string> conflicts;
    // Sorted by relative name, so comparisons do not depend on the order of the walk. A second
    // failure for the same name would overwrite the first.
    std::map<std::string, int> failures;
    // How many polls are answered with no before the first yes: 0 stops at the first poll, 2
    // answers no, no, yes. A negative value never stops.
    int stopAfterPolls = -1;

    Choice OnConflict(const char* relative, const struct stat&, const struct stat&) override {
        conflicts.emplace_back(relative);
        auto it = choices.find(relative);
        return it == choices.end() ? Choice::Keep : it->second;
    }
    void OnFailure(const char* relative, int error) override { failures[relative] = error; }
    bool ShouldStop() override { return stopAfterPolls >= 0 && polls_++ >= stopAfterPolls; }

private:
    int polls_ = 0;
};

// Uses lstat, so a link gives its own number and not that of its target. 0 means that nothing is
// there.
ino_t Inode(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

void MakeFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) tessary::test::MakeFolders(folder);
}

}  // namespace

TEST(StagedTreeMove, FreePlacesTakeWholeTreesAndConflictsAreDecided) {
    ScopedTempDir dir;
    const std::string staging = dir / "dest/stage";
    MakeFolders({staging + "/new/deep", staging + "/both/sub", dir / "dest/both", dir / "dest/both/sub"});
    ASSERT_TRUE(WriteFile(staging + "/new/deep/f", "new"));
    ASSERT_TRUE(WriteFile(staging + "/both/keep", "staged keep"));
    ASSERT_TRUE(WriteFile(staging + "/both/replace", "staged replace"));
    ASSERT_TRUE(WriteFile(staging + "/both/sub/added", "added"));
    ASSERT_EQ(symlink("a.txt", (staging + "/both/link").c_str()), 0);
    ASSERT_TRUE(WriteFile(dir / "dest/both/keep", "old keep"));
    ASSERT_TRUE(WriteFile(dir / "dest/both/replace", "old replace"));
    // Taken before the move, because a renamed folder keeps its inode, while a folder made anew
    // and filled would have another one.
    const ino_t newTree = Inode(staging + "/new");

    LExtractDestination destination;
    ASSERT_EQ(destination.Open((dir / "dest").c_str()), 0);
    ScriptedDecider decider;
    // both/keep gets no entry here and so falls back to Keep.
    decider.choices["both/replace"] = LStagedTreeDecider::Choice::Replace;
    EXPECT_EQ(LMoveStagedTree(destination, staging.c_str(), decider), 0);

    // A free place takes the staged folder itself: one rename, whatever it holds.
    EXPECT_EQ(Inode(dir / "dest/new"), newTree);
    EXPECT_EQ(ReadFile(dir / "dest/new/deep/f"), "new");
    EXPECT_EQ(ReadFile(dir / "dest/both/keep"), "old keep");
    EXPECT_EQ(ReadFile(dir / "dest/both/replace"), "staged replace");
    EXPECT_EQ(ReadFile(dir / "dest/both/sub/added"), "added");
    char target[16] = {};
    // 5 is the length of "a.txt". readlink adds no end mark; the zeroed buffer and the byte held
    // back give the text its end for the comparison below.
    EXPECT_EQ(readlink((dir / "dest/both/link").c_str(), target, sizeof target - 1), 5);
    EXPECT_STREQ(target, "a.txt");
    // Only files whose place is taken are asked about. The folders both and both/sub exist on both
    // sides and are merged without a question, and the place of both/link is free.
    EXPECT_EQ(decider.conflicts, (std::vector<std::string>{"both/keep", "both/replace"}));
    EXPECT_TRUE(decider.failures.empty());
    // What was kept stays staged for the caller to delete.
    EXPECT_EQ(ReadFile(staging + "/both/keep"), "staged keep");
}

// A tree whose place is free moves whole, so the links deep inside it that
// would lead out of the destination are taken out before it moves, each
// reported; the links that stay inside move with it.
TEST(StagedTreeMove, LinksLeadingOutAreTakenFromTreesThatMoveWhole) {
    ScopedTempDir dir;
    const std::string staging = dir / "dest/stage";
    MakeFolders({staging + "/tree/a/b", dir / "outside"});
    ASSERT_TRUE(WriteFile(staging + "/tree/a/b/file", "file"));
    ASSERT_TRUE(WriteFile(dir / "outside/secret", "s"));
    // Seen from its final place dest/tree/a/b, four steps up lead to a, tree, dest and then the
    // folder above dest, so the link reaches outside. From its staged place the same steps would
    // end at dest. The link therefore has to be judged by where it will lie.
    ASSERT_EQ(symlink("../../../../outside", (staging + "/tree/a/b/climbs").c_str()), 0);
    ASSERT_EQ(symlink((dir / "outside").c_str(), (staging + "/tree/a/absolute").c_str()), 0);
    ASSERT_EQ(symlink("b/file", (staging + "/tree/a/inside").c_str()), 0);
    // Two steps up from tree/a/b end at tree, which is inside the destination, so this link is
    // allowed to move.
    ASSERT_EQ(symlink("../..", (staging + "/tree/a/b/top").c_str()), 0);

    LExtractDestination destination;
    ASSERT_EQ(destination.Open((dir / "dest").c_str()), 0);
    ScriptedDecider decider;
    EXPECT_EQ(LMoveStagedTree(destination, staging.c_str(), decider), 0);
    EXPECT_EQ(decider.failures, (std::map<std::string, int>{{"tree/a/absolute", kLExtractLinkLeadsOut},
                                                             {"tree/a/b/climbs", kLExtractLinkLeadsOut}}));
    std::set<std::string> placed = tessary::test::TreeBelow(dir / "dest");
    // Only the name of the staging folder itself is dropped, so anything still lying below it
    // would show up in the comparison.
    placed.erase("stage");
    EXPECT_EQ(placed, (std::set<std::string>{"tree", "tree/a", "tree/a/b", "tree/a/b/file", "tree/a/inside",
                                             "tree/a/b/top"}));
    EXPECT_EQ(ReadFile(dir / "dest/tree/a/inside"), "file");
}

TEST(StagedTreeMove, MismatchedKindsAndLinksInTheDestinationFailForTheirEntries) {
    ScopedTempDir dir;
    const std::string staging = dir / "dest/stage";
    MakeFolders({staging + "/linked", staging + "/fileThere", staging + "/folderThere", dir / "outside",
                 dir / "dest/folderThere"});
    ASSERT_TRUE(WriteFile(staging + "/linked/escape", "no"));
    ASSERT_TRUE(WriteFile(staging + "/fileThere/x", "no"));
    // folderThere was made as a folder with the others and now becomes a file, so that a staged
    // file meets a folder in the destination.
    ASSERT_EQ(rmdir((staging + "/folderThere").c_str()), 0);
    ASSERT_TRUE(WriteFile(staging + "/folderThere", "no"));
    ASSERT_TRUE(WriteFile(staging + "/ok", "yes"));
    ASSERT_TRUE(WriteFile(dir / "dest/fileThere", "user file"));
    // A link where a staged folder goes is never followed.
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "dest/linked").c_str()), 0);

    LExtractDestination destination;
    ASSERT_EQ(destination.Open((dir / "dest").c_str()), 0);
    ScriptedDecider decider;
    EXPECT_EQ(LMoveStagedTree(destination, staging.c_str(), decider), 0);
    // ENOTDIR is reported where a staged folder meets a file or a link, EISDIR where a staged file
    // meets a folder. The entry ok still arrives, so one failure does not end the run.
    EXPECT_EQ(decider.failures, (std::map<std::string, int>{{"fileThere", ENOTDIR},
                                                             {"folderThere", EISDIR},
                                                             {"linked", ENOTDIR}}));
    // With -mindepth 1 find leaves out the folder itself, so empty output means that escape was
    // not written through the link.
    EXPECT_EQ(RunTool({"find", dir / "outside", "-mindepth", "1"}).output, "");
    EXPECT_EQ(ReadFile(dir / "dest/fileThere"), "user file");
    EXPECT_EQ(ReadFile(dir / "dest/ok"), "yes");
}

TEST(StagedTreeMove, AnEntryNamedLikeTheStagingFolderAndAStop) {
    ScopedTempDir dir;
    const std::string staging = dir / "dest/stage";
    // The place of the staged entry stage is dest/stage, which is the staging folder itself, so it
    // is taken and the entry fails with EEXIST.
    MakeFolders({staging + "/stage"});
    ASSERT_TRUE(WriteFile(staging + "/stage/x", "x"));
    LExtractDestination destination;
    ASSERT_EQ(destination.Open((dir / "dest").c_str()), 0);
    ScriptedDecider decider;
    EXPECT_EQ(LMoveStagedTree(destination, staging.c_str(), decider), 0);
    EXPECT_EQ(decider.failures, (std::map<std::string, int>{{"stage", EEXIST}}));

    ASSERT_TRUE(WriteFile(staging + "/later", "x"));
    ScriptedDecider stopping;
    // The first poll already answers yes.
    stopping.stopAfterPolls = 0;
    EXPECT_EQ(LMoveStagedTree(destination, staging.c_str(), stopping), ECANCELED);
    // The staged file holds "x", so an empty result means that it did not arrive.
    EXPECT_EQ(ReadFile(dir / "dest/later"), "");
    EXPECT_EQ(LMoveStagedTree(destination, (dir / "missing").c_str(), decider), ENOENT);
}

// With a base folder only what lies below it moves, relative to it; the base
// is never reached through a link the tool staged.
TEST(StagedTreeMove, ABaseFolderMovesOnlyWhatItHolds) {
    // A base that does not exist gives 0 and moves nothing. When a part of the base is a link or a
    // file, that part is the name reported: link/inner fails as link. A base that climbs out with
    // .. is refused as a whole with EINVAL, and the decider hears of no entry.
    const struct {
        const char* base;
        int result;
        std::vector<std::string> placed;  // what the destination holds afterwards
        std::vector<std::string> failed;  // names reported to the decider
    } cases[] = {
        {"docs", 0, {"b", "sub", "sub/a"}, {}},
        {"docs/sub", 0, {"a"}, {}},
        {"missing", 0, {}, {}},
        {"link/inner", 0, {}, {"link"}},
        {"file", 0, {}, {"file"}},
        {"../docs", EINVAL, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        ScopedTempDir dir;
        const std::string staging = dir / "dest/stage";
        MakeFolders({staging + "/docs/sub", staging + "/other", dir / "outside/inner"});
        ASSERT_TRUE(WriteFile(staging + "/docs/sub/a", "a"));
        ASSERT_TRUE(WriteFile(staging + "/docs/b", "b"));
        ASSERT_TRUE(WriteFile(staging + "/other/c", "c"));
        ASSERT_TRUE(WriteFile(staging + "/file", "f"));
        ASSERT_TRUE(WriteFile(dir / "outside/inner/secret", "s"));
        ASSERT_EQ(symlink((dir / "outside").c_str(), (staging + "/link").c_str()), 0);

        LExtractDestination destination;
        ASSERT_EQ(destination.Open((dir / "dest").c_str()), 0);
        ScriptedDecider decider;
        EXPECT_EQ(LMoveStagedTree(destination, staging.c_str(), decider, c.base), c.result);
        std::set<std::string> placed = tessary::test::TreeBelow(dir / "dest");
        // Drops the staging folder and all names below it. erase already returns the next
        // position, so the iterator is stepped only when the name stays.
        for (auto it = placed.begin(); it != placed.end();) it = it->rfind("stage", 0) == 0 ? placed.erase(it) : ++it;
        EXPECT_EQ(placed, std::set<std::string>(c.placed.begin(), c.placed.end()));
        std::vector<std::string> failed;
        for (const auto& [name, error] : decider.failures) failed.push_back(name);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(ReadFile(dir / "outside/inner/secret"), "s");
    }
}

TEST(NumberedPath, FirstFreeNameCountsFromOne) {
    ScopedTempDir dir;
    LShortString path;
    ASSERT_TRUE(LMakeUniqueNumberedPath(path, dir.path().c_str(), "Tessary - x", ".temp"));
    EXPECT_EQ(std::string(path.c_str()), dir / "Tessary - x.temp");
    // An empty file is enough to take the plain name. The link below takes number 1, so the next
    // answer is number 2.
    ASSERT_TRUE(WriteFile(path.c_str(), ""));
    ASSERT_EQ(symlink("nowhere", (dir / "Tessary - x (1).temp").c_str()), 0);  // a dangling link counts
    ASSERT_TRUE(LMakeUniqueNumberedPath(path, dir.path().c_str(), "Tessary - x", ".temp"));
    EXPECT_EQ(std::string(path.c_str()), dir / "Tessary - x (2).temp");
    // A name of 4,200 characters does not fit into an LShortString, so the call fails and no
    // shortened path is used.
    EXPECT_FALSE(LMakeUniqueNumberedPath(path, dir.path().c_str(), std::string(4200, 'n').c_str(), ".temp"));
}
