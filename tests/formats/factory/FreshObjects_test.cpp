// Every engine as a user meets it first: a fresh object from the factory,
// asked to extract everything before any listing, and an archive named by a
// path relative to the working folder, extracted into a relative folder.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "archive/LArchiveBase.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/factory/EngineTable.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"
#include "tests/formats/iso/ImageTestSupport.h"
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

namespace {

// A link made by the tools as users make them comes out as a link, the same
// from every engine that stores links as links; a link whose target leads
// out of the destination is refused by name, and the rest still comes out.
TEST(FreshObjects, LinksComeOutAsLinks) {
    const struct {
        const char* fileName;
        std::vector<std::string> make;  // run in the tree; "ARCHIVE" stands for the archive's path
        std::string below;              // the folder the tree's entries come out in
    } engines[] = {
        {"t.tar", {"tar", "cf", "ARCHIVE", "."}, ""},
        {"t.tgz", {"tar", "czf", "ARCHIVE", "top.txt", "link", "up", "abs"}, ""},
        {"t.7z", {"7zz", "a", "-bd", "-snl", "ARCHIVE", "top.txt", "link", "up", "abs"}, ""},
        {"t.iso", {"genisoimage", "-quiet", "-R", "-o", "ARCHIVE", "."}, ""},
        {"t.zip", {"zip", "-q", "-y", "ARCHIVE", "top.txt", "link", "up", "abs"}, ""},
        // The HFS+ volume of a hybrid image (it starts at byte 0 of the
        // file); the volume's root folder comes out under its name.
        {"t.img", {"xorriso", "-as", "mkisofs", "-quiet", "-hfsplus", "-V", "VOL", "-o", "ARCHIVE.hybrid", "."}, "VOL/"},
    };
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.fileName);
        ScopedTempDir temp;
        MakeFolders(temp / "tree");
        ASSERT_TRUE(WriteFile(temp / "tree/top.txt", "top\n"));
        ASSERT_EQ(symlink("top.txt", (temp / "tree/link").c_str()), 0);
        ASSERT_EQ(symlink("../outside.txt", (temp / "tree/up").c_str()), 0);
        ASSERT_EQ(symlink("/etc/hostname", (temp / "tree/abs").c_str()), 0);
        const std::string path = temp / engine.fileName;
        std::vector<std::string> argv = engine.make;
        for (std::string& argument : argv)
            if (argument.rfind("ARCHIVE", 0) == 0) argument = path + argument.substr(7);
        ASSERT_EQ(RunTool(argv, temp / "tree").exitCode, 0);
        if (PathExists(path + ".hybrid")) {
            ASSERT_TRUE(WriteFile(path, CutHfsPlusVolume(path + ".hybrid")));
        }
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        const std::string out = temp / "out";
        MakeFolders(out);
        // The run answers as each engine answers for an entry it left out
        // (the tar class: done, with the text); the text names the refusal.
        const LArchiveResult result = archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions());
        EXPECT_TRUE(result == LArchiveResult::Failed || result == LArchiveResult::Done);
        const std::string said = archive->errorText.c_str();
        EXPECT_NE(said.find("was not extracted: it is a link that leads out of the destination folder."),
                  std::string::npos)
            << said;
        const std::map<std::string, std::string> tree = TreeContents(out);
        const std::string link = engine.below + "link", top = engine.below + "top.txt";
        EXPECT_EQ(tree.count(link) ? tree.at(link) : std::string("missing"), "l:top.txt");
        EXPECT_EQ(tree.count(top) ? tree.at(top) : std::string("missing"), "f:top\n");
        EXPECT_EQ(tree.count(engine.below + "abs"), 0u);
        // Below the volume's folder "../outside.txt" still lies in the destination.
        EXPECT_EQ(tree.count(engine.below + "up"), engine.below.empty() ? 0u : 1u);
    }
}

}  // namespace
