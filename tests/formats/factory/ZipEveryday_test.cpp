// Zip archives made by the everyday tools, changed and read through the zip
// class the factory gives.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"

namespace {

using namespace tessary::test;

std::set<std::string> StoredNames(const std::string& path) {
    std::set<std::string> names;
    ToolRun run = RunTool({"python3", "-c",
                           "import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)", path});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::size_t at = 0;
    for (std::size_t end; (end = run.output.find('\n', at)) != std::string::npos; at = end + 1)
        names.insert(run.output.substr(at, end - at));
    return names;
}

TEST(ZipEveryday, DeleteTakesOutExactlyTheChosenStoredEntry) {
    ScopedTempDir temp;
    const std::string path = temp / "abs.zip";
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    z.writestr(zipfile.ZipInfo('abs.txt'), b'relative')\n"
                       "    z.writestr(zipfile.ZipInfo('/abs.txt'), b'absolute')\n"
                       "    z.writestr(zipfile.ZipInfo('other.txt'), b'other')\n",
                       path})
                  .exitCode,
              0);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    // The listing shows the stored "/abs.txt" in a folder "/" of its own.
    const LArchiveItem* absolute = FindListed(*archive, "//abs.txt");
    ASSERT_NE(absolute, nullptr);
    LHeadlessProgress progress;
    OneItem chosen(*absolute);
    ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), chosen.head)) << archive->errorText.c_str();
    EXPECT_EQ(StoredNames(path), (std::set<std::string>{"abs.txt", "other.txt"}));
    ExpectPeersAcceptZip(path);
}

}  // namespace
