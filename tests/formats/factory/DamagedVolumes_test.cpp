// A set of volumes one of which is damaged (cut short, not missing): every
// engine that opens the set fails with an error that names the damaged
// volume, so the user knows which file to fetch again, and whatever it did
// extract is whole.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "formats/rar/LRarArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using tessary::test::FolderEntries;
using tessary::test::Noise;
using tessary::test::ProgressTaskRecorder;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

// Each row of the table makes one set of volumes from the same six noise files, names the volume
// to damage and creates the engine that opens the set. The test cuts that volume to a third, then
// reads and extracts, and takes the failure from whichever step reports it first. The error text
// has to contain the damaged volume's file name, and each extracted file must equal its source.
// The sizes are chosen so that the damaged volume exists in every set and carries file data.
struct VolumeSet {
    const char* label;
    // Makes the set in the folder from the files of folder/src; answers the
    // path the engine opens.
    std::function<std::string(const std::string& folder)> make;
    const char* damaged;  // the volume cut short
    std::function<std::unique_ptr<LArchiveBase>()> engine;
    bool rarLibrary = false;
};

// The position of a name also gives its noise seed, so no two files share their content by design.
const std::vector<std::string> kFiles = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin"};

// Built on the first call and kept for the rest of the run. Each recipe expects the source files
// in folder/src before it is called.
const std::vector<VolumeSet>& Sets() {
    static const std::vector<VolumeSet> sets = {
        {"zip split by zip", [](const std::string& folder) {
             // Stored without compression, the six files of 30000 bytes make 180000, which fill
             // two volumes of 65536 and part of a third. So set.z02 is a full one in the middle.
             std::vector<std::string> argv = {"zip", "-q", "-0", "-s", "64k", folder + "/set.zip"};
             argv.insert(argv.end(), kFiles.begin(), kFiles.end());
             EXPECT_EQ(RunTool(argv, folder + "/src").exitCode, 0);
             // The last volume of a split zip bears the plain .zip name and holds the central
             // directory, so this is the one to open.
             return folder + "/set.zip";
         }, "set.z02", [] { return std::make_unique<LZipArchive>(); }},
        {"7z volumes of 7zz", [](const std::string& folder) {
             // No compression here either, so the 180000 bytes reach past the first 64k volume and
             // set.7z.002 is sure to exist.
             std::vector<std::string> argv = {"7zz", "a", "-bso0", "-bsp0", "-mx=0", "-v64k", folder + "/set.7z"};
             argv.insert(argv.end(), kFiles.begin(), kFiles.end());
             EXPECT_EQ(RunTool(argv, folder + "/src").exitCode, 0);
             // A 7z set is opened by its first volume, unlike the zip above.
             return folder + "/set.7z.001";
         }, "set.7z.002", [] { return std::make_unique<L7ZipArchive>(); }},
        {"rar volumes", [](const std::string& folder) {
             std::vector<tessary::test::rar::Entry> entries;
             for (const std::string& name : kFiles) entries.push_back({name, ReadFile(folder + "/src/" + name)});
             tessary::test::rar::Options options;
             // Smaller than one file of 30000 bytes, so entries run across volumes and the cut in
             // part 2 hits data.
             options.volumeDataSize = 20000;
             const std::vector<std::string> volumes = tessary::test::rar::Rar4Volumes(entries, options);
             for (std::size_t i = 0; i < volumes.size(); ++i)
                 WriteFile(folder + "/set.part" + std::to_string(i + 1) + ".rar", volumes[i]);
             return folder + "/set.part1.rar";
         }, "set.part2.rar", [] { return std::make_unique<LRarArchive>(); }, true},
    };
    return sets;
}

TEST(DamagedVolumes, TheErrorNamesTheDamagedVolume) {
    for (const VolumeSet& set : Sets()) {
        SCOPED_TRACE(set.label);
        // The rar engine loads the program's rar library from the build tree.
        LSetComponentRootForTesting(set.rarLibrary ? TESSARY_BUILD_ROOT : nullptr);
        ScopedTempDir temp;
        tessary::test::MakeFolders(temp / "src");
        tessary::test::MakeFolders(temp / "out");
        // Every file gets a different seed, so data that ended up under the wrong name would show
        // in the final comparison.
        for (std::size_t i = 0; i < kFiles.size(); ++i)
            ASSERT_TRUE(WriteFile(temp / ("src/" + kFiles[i]), Noise(30000, static_cast<std::uint32_t>(i + 1))));
        const std::string path = set.make(temp.path());
        const std::string damaged = temp / set.damaged;
        const std::string whole = ReadFile(damaged);
        // Makes sure that the volume is large enough for the cut to take away real data: a volume
        // of 65536 bytes keeps 21845.
        ASSERT_GT(whole.size(), 20000u);
        // The file stays in place with its beginning intact, so the engine meets a short volume
        // and not a missing one.
        ASSERT_TRUE(WriteFile(damaged, whole.substr(0, whole.size() / 3)));

        // Has to exist before the engine works, as it collects the errors reported through the
        // progress.
        ProgressTaskRecorder runner;
        std::unique_ptr<LArchiveBase> archive = set.engine();
        ASSERT_TRUE(archive->SetArchivePath(path.c_str()));
        std::string errorText;
        LArchiveResult result = archive->ReadContents(path.c_str(), nullptr);
        errorText = archive->errorText.c_str();
        // Reading may succeed when the directory of the set lies outside the damaged part. The
        // damage then has to show while extracting.
        if (result == LArchiveResult::Done) {
            result = archive->ExtractAll(path.c_str(), (temp / "out").c_str(), LExtractOptions());
            errorText = archive->errorText.c_str();
        }
        // An engine may leave its own text empty and report only through the progress, so the
        // first error recorded there counts instead.
        if (errorText.empty() && !runner.progress.Errors().empty()) errorText = runner.progress.Errors().front();
        EXPECT_NE(result, LArchiveResult::Done);
        EXPECT_NE(errorText.find(set.damaged), std::string::npos) << errorText;
        // What came out is whole.
        for (const auto& [name, kind] : tessary::test::TreeContents(temp / "out"))
            EXPECT_EQ(kind, "f:" + ReadFile(temp / ("src/" + name))) << name;
    }
    // The root is global to the process, so the default is put back for the tests that follow.
    LSetComponentRootForTesting(nullptr);
}

}  // namespace
