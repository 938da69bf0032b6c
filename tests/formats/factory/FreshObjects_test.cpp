// Every engine as a user meets it first: a fresh object from the factory,
// asked to extract everything before any listing, and an archive named by a
// path relative to the working folder, extracted into a relative folder.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "archive/LArchiveBase.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/factory/EngineTable.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"
#include "tests/support/ResultPrinting.h"

namespace {

using namespace tessary::test;

const std::set<std::string> kWholeTree = {"docs", "docs/a.txt", "docs/sub", "docs/sub/b.txt",
                                          "other", "other/c.txt", "top.txt"};

// Goes into the folder for its lifetime.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) previous_ = here;
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~WorkingFolder() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string previous_;
};

TEST(FreshObjects, ExtractAllExtractsEverythingWithoutAListingFirst) {
    for (const Engine& engine : Engines()) {
        SCOPED_TRACE(engine.label);
        ScopedTempDir temp;
        MakeTree(temp / "tree");
        const std::string archivePath = temp / engine.fileName;
        ASSERT_TRUE(engine.make(archivePath, temp / "tree"));
        LSetComponentRootForTesting(engine.buildLibrary ? TESSARY_BUILD_ROOT : nullptr);
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(archivePath);
        ASSERT_NE(archive, nullptr);
        const std::string out = temp / "out";
        MakeFolders(out);
        EXPECT_EQ(archive->ExtractAll(archivePath.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(TreeBelow(out), engine.singleFile ? std::set<std::string>{"top.txt"} : kWholeTree);
        EXPECT_EQ(ReadFile(out + "/top.txt"), "top\n");
        LSetComponentRootForTesting(nullptr);
    }
}

TEST(FreshObjects, RelativePathsAreTakenFromTheWorkingFolder) {
    for (const Engine& engine : Engines()) {
        SCOPED_TRACE(engine.label);
        ScopedTempDir temp;
        MakeTree(temp / "tree");
        ASSERT_TRUE(engine.make(temp / engine.fileName, temp / "tree"));
        LSetComponentRootForTesting(engine.buildLibrary ? TESSARY_BUILD_ROOT : nullptr);
        {
            WorkingFolder here(temp.path());
            const std::string relative = engine.fileName;
            std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(relative);
            ASSERT_NE(archive, nullptr);
            EXPECT_EQ(archive->path.c_str()[0], '/') << archive->path.c_str();
            ASSERT_EQ(archive->ReadContents(relative.c_str(), nullptr), LArchiveResult::Done)
                << archive->errorText.c_str();
            EXPECT_NE(FindListed(*archive, engine.singleFile ? "top.txt" : "docs/a.txt"), nullptr);
            MakeFolders(temp / "out");
            EXPECT_EQ(archive->ExtractAll(relative.c_str(), "out", LExtractOptions()), LArchiveResult::Done)
                << archive->errorText.c_str();
            MakeFolders(temp / "some");
            LStringList names(1);
            names.Add("top.txt");
            EXPECT_EQ(archive->ExtractFiles(relative.c_str(), "some", &names, LExtractOptions()), LArchiveResult::Done)
                << archive->errorText.c_str();
        }
        EXPECT_EQ(TreeBelow(temp / "out"), engine.singleFile ? std::set<std::string>{"top.txt"} : kWholeTree);
        EXPECT_EQ(TreeBelow(temp / "some"), std::set<std::string>{"top.txt"});
        LSetComponentRootForTesting(nullptr);
    }
}

}  // namespace
