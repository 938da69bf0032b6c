// Our own 7z header reader against the tool: archives made here by 7zz are
// listed both ways, and every field of every item and every flag of the job
// must be the same. What the reader does not read goes to the tool.

#include "formats/sevenzip/L7ZipHeaderReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive/LArchiveItem.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/sevenzip/L7ZipListJob.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/time/LDateTime.h"
#include "tests/support/TestData.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {


// Every field an item carries.
struct ItemFields {
    std::string folder, name, displayName, displayPath;
    std::int64_t time;
    std::uint64_t packedSize, size, reservedWord;
    bool isFolder, displayFlag;
    bool operator==(const ItemFields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ItemFields& item) {
    return out << "{" << item.folder << " | " << item.name << " time " << item.time << " size " << item.size
               << " packed " << item.packedSize << (item.isFolder ? " folder" : "") << "}";
}

// What a listing gave: the worker's answer, the job's flags and the items.
struct Listed {
    LTaskResult result = LTaskResult::Failed;
    std::vector<ItemFields> items;
    std::string type, errorText;
    bool hasPassword = false, oneRun = false, editable = false, limitReached = false, multiVolume = false;
    bool leftOutHidden = false, allDotted = false;
    std::vector<std::string> unsafeNames;
    std::vector<std::string> dottedNames;
};

Listed List(const std::string& archive, bool ourselves, std::size_t maxEntries = k7ZipMaxListedEntries) {
    LArchiveItem* head = nullptr;
    L7ZipListJob job;
    job.archivePath = archive;
    job.toolPath = kSevenZipTool;
    job.items = &head;
    job.maxEntries = maxEntries;
    LHeadlessProgress progress;
    Listed listed;
    listed.result = ourselves ? L7ZipListWithHeaderReader(progress, job) : L7ZipListContents(progress, job);
    for (LArchiveItem* item = head; item; item = item->next) {
        listed.items.push_back({item->folder.c_str(), item->name.c_str(), item->ViewFields().displayName.c_str(),
                                item->ViewFields().displayPath.c_str(), item->time, item->packedSize, item->size,
                                item->reservedWord, item->isFolder, item->ViewFields().displayFlag});
    }
    LArchiveItemList::Clear(head);
    listed.type = job.type;
    listed.errorText = job.errorText;
    listed.hasPassword = job.hasPassword;
    listed.oneRun = job.oneRun;
    listed.editable = job.editable;
    listed.limitReached = job.limitReached;
    listed.multiVolume = job.multiVolume;
    listed.leftOutHidden = job.leftOutHidden;
    listed.allDotted = job.allDotted;
    listed.unsafeNames = job.unsafeNames;
    listed.dottedNames.assign(job.dottedNames.begin(), job.dottedNames.end());
    return listed;
}

void RunIn(const std::string& folder, const std::vector<std::string>& argv) {
    const ToolRun run = RunTool(argv, folder);
    ASSERT_EQ(run.exitCode, 0) << argv[0] << " " << argv[1] << ": " << run.output << run.errorOutput;
}

class SevenZipHeaderReader : public ::testing::Test {
protected:
    // Times are shown in a zone with summer time, so that a summer date
    // listed in winter (and the other way round) shows how the tool handles
    // zones. Each test runs in its own process.
    static void SetUpTestSuite() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        temp_ = new ScopedTempDir();
        MakeTree(Folder() + "/src");
    }
    static void TearDownTestSuite() {
        delete temp_;
        temp_ = nullptr;
    }
    static std::string Folder() { return temp_->path(); }
    static std::string At(const std::string& name) { return Folder() + "/" + name; }

    // Archives a tree from its folder with 7zz and the given switches.
    static std::string Make(const std::string& name, std::vector<std::string> switches,
                            const std::string& tree = "src") {
        std::vector<std::string> argv = {"7zz", "a", "-bso0", "-bsp0"};
        argv.insert(argv.end(), switches.begin(), switches.end());
        argv.push_back(At(name));
        argv.push_back(".");
        RunIn(At(tree), argv);
        return At(name);
    }

private:
    static void MakeTree(const std::string& root) {
        RunIn(Folder(), {"mkdir", "-p", root + "/void", root + "/d1/d2/d3/d4/d5/d6", root + "/ünï/日本"});
        ASSERT_TRUE(WriteFile(root + "/a.txt", "alpha\n"));
        ASSERT_TRUE(WriteFile(root + "/b.bin", Noise(3000)));
        ASSERT_TRUE(WriteFile(root + "/zero", ""));
        ASSERT_TRUE(WriteFile(root + "/d1/d2/d3/d4/d5/d6/deep.txt", "deep\n"));
        ASSERT_TRUE(WriteFile(root + "/ünï/日本/語 ✓ 😀.txt", "unicode\n"));
        ASSERT_TRUE(WriteFile(root + "/ünï/.hidden", "dot\n"));
        ASSERT_TRUE(WriteFile(root + "/ünï/ lead and trail ", "blanks\n"));
        ASSERT_TRUE(WriteFile(root + "/summer.txt", "summer\n"));
        ASSERT_TRUE(WriteFile(root + "/winter.txt", "winter\n"));
        ASSERT_TRUE(WriteFile(root + "/old.txt", "old\n"));
        ASSERT_TRUE(WriteFile(root + "/change.txt", "change\n"));
        RunIn(root, {"ln", "-s", "a.txt", "link"});
        RunIn(root, {"touch", "-d", "2024-07-01 12:34:56.789 UTC", "summer.txt"});
        RunIn(root, {"touch", "-d", "2024-01-15 23:59:59 UTC", "winter.txt"});
        RunIn(root, {"touch", "-d", "1960-05-05 05:05:05 UTC", "old.txt"});
        // Inside the hour that summer time repeats in Berlin.
        RunIn(root, {"touch", "-d", "2024-10-27 00:30:00 UTC", "change.txt"});
        RunIn(root, {"touch", "-d", "2023-03-04 05:06:07 UTC", "void", "d1/d2/d3"});
    }

    static ScopedTempDir* temp_;
};

ScopedTempDir* SevenZipHeaderReader::temp_ = nullptr;

void ExpectSameListing(const std::string& archive, std::size_t maxEntries = k7ZipMaxListedEntries) {
    const Listed tool = List(archive, false, maxEntries);
    const Listed ours = List(archive, true, maxEntries);
    ASSERT_EQ(tool.result, LTaskResult::Done) << tool.errorText;
    ASSERT_EQ(ours.result, LTaskResult::Done);
    EXPECT_EQ(ours.items, tool.items);
    EXPECT_EQ(ours.type, tool.type);
    EXPECT_EQ(ours.errorText, tool.errorText);
    EXPECT_EQ(ours.hasPassword, tool.hasPassword);
    EXPECT_EQ(ours.oneRun, tool.oneRun);
    EXPECT_EQ(ours.editable, tool.editable);
    EXPECT_EQ(ours.limitReached, tool.limitReached);
    EXPECT_EQ(ours.multiVolume, tool.multiVolume);
    EXPECT_EQ(ours.leftOutHidden, tool.leftOutHidden);
    EXPECT_EQ(ours.allDotted, tool.allDotted);
    EXPECT_EQ(ours.unsafeNames, tool.unsafeNames);
    EXPECT_EQ(ours.dottedNames, tool.dottedNames);
}

}  // namespace

TEST_F(SevenZipHeaderReader, ListsEveryArchiveKindAsTheToolLists) {
    struct Case {
        std::string name;
        std::vector<std::string> switches;
        bool encrypted, solid;
    };
    const std::vector<Case> cases = {
        {"solid.7z", {"-ms=on"}, false, true},
        {"nonsolid.7z", {"-ms=off"}, false, false},
        {"copy.7z", {"-mx0"}, false, false},
        {"lzma.7z", {"-m0=LZMA"}, false, true},
        {"ppmd.7z", {"-m0=PPMd"}, false, true},
        {"bzip2.7z", {"-m0=BZip2"}, false, true},
        {"bcj2.7z", {"-mf=BCJ2"}, false, true},
        {"plainheader.7z", {"-mhc=off"}, false, true},
        {"encrypted.7z", {"-psecret"}, true, true},
        {"encryptednonsolid.7z", {"-psecret", "-ms=off"}, true, false},
        {"links.7z", {"-snl"}, false, true},
        {"notimes.7z", {"-mtm=off"}, false, true},
        {"alltimes.7z", {"-mtc=on", "-mta=on"}, false, true},
        {"blocks.7z", {"-ms=2f"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = Make(c.name, c.switches);
        ExpectSameListing(archive);
        L7ZipHeaderReader reader;
        ASSERT_TRUE(reader.Open(archive.c_str()));
        EXPECT_EQ(reader.EntryCount(), 21u);
        EXPECT_EQ(reader.Encrypted(), c.encrypted);
        EXPECT_EQ(reader.Solid(), c.solid);
    }
    // A single file, an archive of one empty folder, an archive without
    // entries, and the entry limit.
    RunIn(Folder(), {"mkdir", "-p", At("one/only"), At("none")});
    ASSERT_TRUE(WriteFile(At("one/file"), "one\n"));
    ExpectSameListing(Make("one.7z", {}, "one"));
    RunIn(At("one"), {"7zz", "a", "-bso0", At("folder.7z"), "only"});
    ExpectSameListing(At("folder.7z"));
    ExpectSameListing(Make("none.7z", {}, "none"));
    ExpectSameListing(At("solid.7z"), 5);
}

TEST_F(SevenZipHeaderReader, LeavesWhatItDoesNotReadToTheTool) {
    const std::string solid = Make("base.7z", {});
    // Encrypted names, numbered parts, a damaged header, data after the
    // archive, a cut archive, no archive at all.
    const std::string names = Make("names.7z", {"-psecret", "-mhe=on"});
    Make("parts.7z", {"-v1k"});
    RunIn(Folder(), {"cp", solid, At("damaged.7z")});
    std::string bytes = ReadFile(At("damaged.7z"));
    bytes[bytes.size() - 5] ^= 0x55;
    ASSERT_TRUE(WriteFile(At("damaged.7z"), bytes));
    ASSERT_TRUE(WriteFile(At("tail.7z"), ReadFile(solid) + "trailing bytes"));
    ASSERT_TRUE(WriteFile(At("cut.7z"), ReadFile(solid).substr(0, 100)));
    ASSERT_TRUE(WriteFile(At("junk.7z"), "no archive here"));
    for (const std::string name : {"names.7z", "parts.7z.001", "damaged.7z", "tail.7z", "cut.7z", "junk.7z"}) {
        SCOPED_TRACE(name);
        L7ZipHeaderReader reader;
        EXPECT_FALSE(reader.Open(At(name).c_str()));
        EXPECT_EQ(List(At(name), true).result, LTaskResult::Failed);
    }

    // Names the tool prints otherwise than they are stored (or that a row
    // cannot carry): the headers read, the entries go to the tool.
    RunIn(Folder(), {"mkdir", "-p", At("odd")});
    ASSERT_TRUE(WriteFile(At("odd/back\\slash"), "x\n"));
    ASSERT_TRUE(WriteFile(At("odd/control\001character"), "y\n"));
    for (const std::string name : {"back\\slash", "control\001character"}) {
        SCOPED_TRACE(name);
        RunIn(At("odd"), {"7zz", "a", "-bso0", At("odd.7z"), name});
        L7ZipHeaderReader reader;
        EXPECT_TRUE(reader.Open(At("odd.7z").c_str()));
        EXPECT_EQ(List(At("odd.7z"), true).result, LTaskResult::Failed);
        EXPECT_EQ(List(At("odd.7z"), false).items.size(), 1u);
        ASSERT_EQ(std::remove(At("odd.7z").c_str()), 0);
    }

    // The 7-Zip class then lists through the tool as before: the names of an
    // encrypted header need the password, and the archive with data after it
    // lists as the tool lists it.
    L7ZipArchive locked;
    ASSERT_TRUE(locked.SetArchivePath(names.c_str()));
    EXPECT_EQ(locked.ReadContents(names.c_str(), nullptr), LArchiveResult::Failed);
    EXPECT_TRUE(locked.hasPassword);
    locked.password.Set("secret");
    ASSERT_EQ(locked.ReadContents(names.c_str(), nullptr), LArchiveResult::Done) << locked.errorText.c_str();
    const Listed tool = List(solid, false);
    for (const std::string name : {"tail.7z", "parts.7z.001", "base.7z"}) {
        SCOPED_TRACE(name);
        L7ZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(At(name).c_str()));
        ASSERT_EQ(archive.ReadContents(At(name).c_str(), nullptr), LArchiveResult::Done) << archive.errorText.c_str();
        std::size_t count = 0;
        for (LArchiveItem* item = archive.items; item; item = item->next) ++count;
        EXPECT_EQ(count, tool.items.size());
        EXPECT_EQ(archive.editable, name == "base.7z" || name == "tail.7z");
    }
}

// A time is the file's own on both routes, whatever the offset in force on
// the date and today: summer and winter dates, 1960 (no summer time in
// Berlin then) and both passes through the hour that summer time's end
// repeats. The 7-Zip tool shows every such time in today's offset.
TEST_F(SevenZipHeaderReader, TimesAreTheFilesOwnOnEveryRoute) {
    const std::string folder = At("times");
    RunIn(Folder(), {"mkdir", "-p", folder});
    const std::vector<std::pair<std::string, std::string>> dated = {
        {"summer.txt", "2023-07-15 12:00:00"},           {"winter.txt", "2023-01-15 12:00:00"},
        {"old.txt", "1960-07-15 12:00:00"},              {"first-pass.txt", "2023-10-29 02:30:00 CEST"},
        {"second-pass.txt", "2023-10-29 02:30:00 CET"},  {"spring.txt", "2024-03-31 03:30:00"},
    };
    for (const auto& [name, when] : dated) {
        ASSERT_TRUE(WriteFile(folder + "/" + name, name));
        RunIn(folder, {"touch", "-d", when, name});
    }
    RunIn(folder, {"7zz", "a", "-bso0", At("times.7z"), "."});
    RunIn(folder, {"tar", "cf", At("times.tar"), "."});
    struct Route {
        const char* label;
        std::string archive;
        bool ourselves;
    };
    for (const Route& route : {Route{"7z, our reader", At("times.7z"), true}, Route{"7z, the tool", At("times.7z"), false},
                               Route{"tar, the tool", At("times.tar"), false}}) {
        SCOPED_TRACE(route.label);
        const Listed listed = List(route.archive, route.ourselves);
        ASSERT_EQ(listed.result, LTaskResult::Done) << listed.errorText;
        for (const auto& [name, when] : dated) {
            SCOPED_TRACE(name);
            struct stat info {};
            ASSERT_EQ(stat((folder + "/" + name).c_str(), &info), 0);
            const auto item = std::find_if(listed.items.begin(), listed.items.end(),
                                           [&](const ItemFields& i) { return i.name == name; });
            ASSERT_NE(item, listed.items.end());
            EXPECT_EQ(item->time, info.st_mtime) << when;
        }
    }
    // The properties text shows the same time as the file's own.
    L7ZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(At("times.7z").c_str()));
    ASSERT_EQ(archive.ReadContents(At("times.7z").c_str(), nullptr), LArchiveResult::Done);
    LString text;
    ASSERT_TRUE(archive.GetItemPropertiesText("summer.txt", text));
    char shown[64] = {};
    struct stat info {};
    ASSERT_EQ(stat((folder + "/summer.txt").c_str(), &info), 0);
    LDateTime(info.st_mtime).FormatDateTime(shown, sizeof shown);
    EXPECT_NE(std::string(text.c_str()).find(shown), std::string::npos) << text.c_str() << " / " << shown;
}
