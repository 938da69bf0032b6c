// The folder add of the main window through each engine that writes: the
// engines read the base path of an add differently, and the folder must land
// as "<folder>/..." inside the chosen folder of the archive in every one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "archive/LArchiveWorkers.h"
#include "archive/zip/LZipArchive.h"
#include "formats/arj/LArjArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {
namespace {

TEST(AddFolderStructure, StoresTheScannedFolderUnderItsNameInEveryEngine) {
    ScopedTempDir dir;
    const std::string tree = dir / "tree";
    MakeFolders(tree + "/in");
    ASSERT_TRUE(WriteFile(tree + "/in/x.txt", "x"));
    ASSERT_TRUE(WriteFile(tree + "/skip.txt", "s"));  // not in the scan
    LStringList scanned;
    scanned.Add(tree.c_str());
    scanned.Add((tree + "/in").c_str());
    scanned.Add((tree + "/in/x.txt").c_str());
    const struct {
        const char* name;
        std::function<std::unique_ptr<LArchiveBase>()> make;
        const char* stored;  // as the 7-Zip tool lists it
    } cases[] = {
        {"z.zip", [] { return std::make_unique<LZipArchive>(); }, "Path = deep/tree/in/x.txt"},
        {"s.7z", [] { return std::make_unique<L7ZipArchive>(); }, "Path = deep/tree/in/x.txt"},
        {"a.arj", [] { return std::make_unique<LArjArchive>(); }, "Path = deep/tree/in/x.txt"},
    };
    for (const auto& c : cases) {
        const std::string archive = dir / c.name;
        std::unique_ptr<LArchiveBase> made = c.make();
        ASSERT_TRUE(made->ready) << c.name;
        ASSERT_TRUE(made->SetArchivePath(archive.c_str()));
        made->editable = true;
        made->isEmpty = true;
        LAddFolderStructureRequest request;
        request.folder = tree.c_str();
        request.targetFolder = "deep";
        request.scanned = &scanned;
        request.archive = made.get();
        LHeadlessProgress task;
        ASSERT_EQ(LAddFolderStructureWorker(task, request), LTaskResult::Done) << c.name << made->errorText.c_str();
        const ToolRun listed = RunTool({"7zz", "l", "-ba", "-slt", archive});
        EXPECT_NE(listed.output.find(c.stored), std::string::npos) << c.name << "\n" << listed.output;
        EXPECT_EQ(listed.output.find("skip.txt"), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace tessary::test
