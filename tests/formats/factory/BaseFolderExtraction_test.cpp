// Extracting chosen entries relative to a folder inside the archive, through
// every engine, on the same tree made by the real tools (the rar archive by
// the test generator: nothing here writes rar). Entries below the base land
// relative to it, an entry outside it is not extracted, and a base that
// climbs out of the destination is refused with nothing written.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/factory/EngineTable.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using namespace tessary::test;

TEST(BaseFolderExtraction, EveryEnginePlacesEntriesRelativeToTheBase) {
    const struct {
        const char* label;
        std::string baseFolder;
        std::vector<std::string> names;
        LArchiveResult result;
        std::set<std::string> extracted;  // by every engine but the single-file ones, which extract nothing
    } cases[] = {
        {"below the base", "docs",
         {"docs/a.txt", "docs/sub/b.txt", "other/c.txt", "top.txt"},
         LArchiveResult::Done,
         {"a.txt", "sub", "sub/b.txt"}},
        {"a deeper base, written with a trailing slash", "docs/sub/",
         {"docs/sub/b.txt", "docs/a.txt"},
         LArchiveResult::Done,
         {"b.txt"}},
        {"a base that climbs out", "../docs", {"docs/a.txt", "top.txt"}, LArchiveResult::Failed, {}},
    };
    for (const Engine& engine : Engines()) {
        SCOPED_TRACE(engine.label);
        ScopedTempDir temp;
        MakeTree(temp / "tree");
        const std::string archivePath = temp / engine.fileName;
        ASSERT_TRUE(engine.make(archivePath, temp / "tree"));
        ProgressTaskRecorder tasks;
        LSetComponentRootForTesting(engine.buildLibrary ? TESSARY_BUILD_ROOT : nullptr);
        const std::string extension = archivePath.substr(archivePath.rfind('.'));
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), archivePath.c_str()));
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(archive->SetArchivePath(archivePath.c_str()));
        ASSERT_EQ(archive->ReadContents(archivePath.c_str(), nullptr), LArchiveResult::Done)
            << archive->errorText.c_str();
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            const std::string out = temp / ("out" + std::to_string(n++));
            MakeFolders(out);
            LStringList names(8);
            for (const std::string& name : c.names) names.Add(engine.singleFile ? "top.txt" : name.c_str());
            LExtractOptions options;
            options.baseFolder.Set(c.baseFolder.c_str());
            EXPECT_EQ(archive->ExtractFiles(archivePath.c_str(), out.c_str(), &names, options), c.result)
                << archive->errorText.c_str();
            EXPECT_EQ(TreeBelow(out), engine.singleFile ? std::set<std::string>() : c.extracted);
            if (c.extracted.count("a.txt") != 0 && !engine.singleFile) {
                EXPECT_EQ(ReadFile(out + "/a.txt"), "alpha\n");
            }
            if (c.result == LArchiveResult::Failed) {
                EXPECT_NE(std::string(archive->errorText.c_str()).find("leads out of the destination"),
                          std::string::npos)
                    << archive->errorText.c_str();
            }
        }
        LSetComponentRootForTesting(nullptr);
    }
}

}  // namespace
