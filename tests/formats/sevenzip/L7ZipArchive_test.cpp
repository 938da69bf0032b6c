// The 7-Zip archive class on archives made here with 7zz, tar, gzip, bzip2,
// xz, dpkg-deb and Python's tarfile: listing against the tool's own
// technical listing, extraction against the source tree (diff -r), the
// overwrite policies and their question, passwords, hostile entry names,
// cancel, properties and opening one item.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "formats/factory/LArchiveFactory.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/time/LDateTime.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::kSevenZipEntryTime;
using tessary::test::kSevenZipPassword;
using tessary::test::LocalTime;
using tessary::test::Noise;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::ScriptedAnswerer;
using tessary::test::SetModificationTime;
using tessary::test::SevenZipFixtures;
using tessary::test::WriteFile;

using tessary::test::ProgressTaskRecorder;
using tessary::test::ToolRunRecorder;
using tessary::test::FolderEntries;

namespace {

const char* const kEntryTime = kSevenZipEntryTime;

// One row of a listing, cut down to what the tool's output and the archive object can both report,
// so the two sides compare as plain sets. Two listings match only if path, size and kind agree for
// every entry, in whatever order they came.
struct Entry {
    std::string path;
    std::uint64_t size;
    bool isFolder;
    // Orders by path, then size, then kind. A set therefore keeps two rows with the same path but
    // different sizes apart, so a wrong size shows up as a difference instead of being swallowed
    // as a duplicate.
    bool operator<(const Entry& other) const {
        return std::tie(path, size, isFolder) < std::tie(other.path, other.size, other.isFolder);
    }
    bool operator==(const Entry&) const = default;
};

// The entries of `7zz l -slt`, read by key with a reader of the test's own.
std::set<Entry> ToolEntries(const std::string& archive, const std::string& password = "") {
    // With -slt the tool prints one "Key = value" line per property and a blank line after each
    // entry, which is the shape the loop below takes apart.
    std::vector<std::string> argv = {"7zz", "l", "-slt", archive};
    if (!password.empty()) argv.push_back("-p" + password);
    const std::string output = RunTool(argv).output;
    std::set<Entry> entries;
    // The tool prints the archive's own properties, including a Path line, above this row of
    // dashes, so reading must begin after it. Without the row the result is an empty set, which
    // callers have to tell apart from a true listing.
    const std::size_t start = output.find("\n----------\n");
    if (start == std::string::npos) return entries;
    Entry entry{};
    bool inRecord = false;
    // The marker is 12 characters long: ten dashes between two line feeds. The first key starts
    // right behind it.
    std::size_t position = start + 12;
    // The bound includes output.size() on purpose. When the output ends in a line feed, the last
    // pass starts at its very end, reads an empty line there and so stores the last entry.
    while (position <= output.size()) {
        std::size_t end = output.find('\n', position);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(position, end - position);
        position = end + 1;
        if (line.empty()) {
            // A second blank line in a row finds no open record and adds nothing, so blank rows
            // never turn into an entry with an empty path.
            if (inRecord) entries.insert(entry);
            entry = Entry{};
            inRecord = false;
            continue;
        }
        // Splitting at the first " = " leaves a value that contains the same three characters
        // whole. Lines without it are skipped and do not open a record.
        const std::size_t equals = line.find(" = ");
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 3);
        inRecord = true;
        if (key == "Path") entry.path = value;
        // A folder may come with an empty Size, on which std::stoull would throw, so an empty
        // value counts as 0. ListedEntries gives folders the same 0.
        if (key == "Size") entry.size = value.empty() ? 0 : std::stoull(value);
        // Either key is enough to mark a folder: "Folder = +", or an attribute text that begins
        // with D. rfind with position 0 matches at the first character only, so a D further along
        // does not count.
        if ((key == "Folder" && value == "+") || (key == "Attributes" && value.rfind('D', 0) == 0)) {
            entry.isFolder = true;
        }
    }
    return entries;
}

// Walks the object's linked list and joins folder and name into one path: "tree/sub" and "deeper"
// give "tree/sub/deeper", while an entry at the root, whose folder is empty, gets no leading
// slash. Folder sizes are forced to 0 to agree with ToolEntries.
std::set<Entry> ListedEntries(const LArchiveItem* head) {
    std::set<Entry> entries;
    for (const LArchiveItem* item = head; item; item = item->next) {
        std::string path = item->folder.c_str();
        if (!path.empty()) path += '/';
        path += item->name.c_str();
        entries.insert({path, item->isFolder ? 0 : item->size, item->isFolder});
    }
    return entries;
}

// Every path below the folder, '/'-relative, links not followed.
std::set<std::string> TreeOf(const std::string& folder) { return tessary::test::TreeBelow(folder); }

std::string Text(const LShortString& text) { return text.c_str(); }
std::string Text(const LArchiveItemText& text) { return text.c_str(); }

// diff returns 0 only when both trees have the same names and contents. It returns something else
// both for differences and for a path it cannot read, so a missing folder also counts as not the
// same.
bool Same(const std::string& a, const std::string& b) { return RunTool({"diff", "-r", a, b}).exitCode == 0; }

class SevenZipArchive : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the fixture folder has been asked for
    // before a test names a file in it.
    static void SetUpTestSuite() { SevenZipFixtures::Folder(); }

    static std::string At(const std::string& name) { return SevenZipFixtures::At(name); }
    // An archive object for the file, as the main window opens one.
    static std::unique_ptr<L7ZipArchive> Open(const std::string& name, const std::string& password = "",
                                              LArchiveResult expected = LArchiveResult::Done) {
        // The steps run in this order because ReadContents needs the password already set when the
        // entry names are encrypted. Checks here are EXPECT, since ASSERT cannot leave a function
        // that returns a value; the object comes back even after a failure, with items null when
        // nothing was listed.
        auto archive = std::make_unique<L7ZipArchive>();
        EXPECT_TRUE(archive->ready) << archive->errorText.c_str();
        EXPECT_TRUE(archive->SetArchivePath(At(name).c_str()));
        archive->password.Set(password.c_str());
        EXPECT_EQ(archive->ReadContents(At(name).c_str(), nullptr), expected) << name << ": "
                                                                              << archive->errorText.c_str();
        return archive;
    }
};

// Builds the selection for ExtractFiles: paths from the archive's root with '/' between the parts.
// A folder's path stands for everything below it.
LStringList Names(const std::vector<std::string>& names) {
    LStringList list(16);
    for (const std::string& name : names) list.Add(name.c_str());
    return list;
}

// Only the overwrite mode is set and the other options keep their defaults. A test that needs
// another option changes it on the returned copy.
LExtractOptions Mode(int mode) {
    LExtractOptions options;
    options.overwriteMode = mode;
    return options;
}

}  // namespace

TEST_F(SevenZipArchive, ListingEqualsTheToolsTechnicalListing) {
    // listedAs is the file the tool is asked about. For a compressed tarball the tool itself would
    // report just the inner tar as a single entry, so the uncompressed t.tar provides the expected
    // rows. data.7z needs no password to list and still has to report that it has one.
    const struct {
        std::string archive, password, listedAs;
        bool oneRun, hasPassword;
    } cases[] = {
        {"plain.7z", "", "plain.7z", false, false},
        {"solid.7z", "", "solid.7z", true, false},
        {"data.7z", "", "data.7z", true, true},
        {"names.7z", kSevenZipPassword, "names.7z", true, true},
        {"split.7z.001", "", "split.7z.001", true, false},
        {"t.tar", "", "t.tar", true, false},
        // Compressed tarballs list the inner tar's entries.
        {"t.tar.gz", "", "t.tar", true, false},
        {"t.tgz", "", "t.tar", true, false},
        {"t.tar.bz2", "", "t.tar", true, false},
        {"t.tar.xz", "", "t.tar", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        auto archive = Open(c.archive, c.password);
        const std::set<Entry> expected = ToolEntries(At(c.listedAs), c.password);
        // Stops the case if the tool's output could not be read, as two empty sets would compare
        // equal. The eight entries are "tree" itself plus the three folders and four files below
        // it, the numbers the properties test finds too.
        ASSERT_EQ(expected.size(), 8u);
        EXPECT_EQ(ListedEntries(archive->items), expected);
        EXPECT_EQ(archive->oneRun, c.oneRun);
        EXPECT_EQ(archive->HasPassword(), c.hasPassword);
        EXPECT_FALSE(archive->isEmpty);
        EXPECT_STREQ(archive->path.c_str(), At(c.archive).c_str());
        EXPECT_EQ(archive->compressedTar, c.listedAs != c.archive && c.archive != "split.7z.001");
    }
    // A deb opens through its ar member to the one data stream.
    auto deb = Open("x.deb");
    // The size is taken from the item under test, so this pins the entry's name, its kind and that
    // it is the only one, but not how large the tar inside came out.
    EXPECT_EQ(ListedEntries(deb->items), (std::set<Entry>{{"data.tar", deb->items->size, false}}));
    EXPECT_FALSE(deb->compressedTar);
}

// A plain tar is listed by our own tar reader, as the tool and tar -t list
// it: entries under "./" (shown without it, "." itself not at all), a path
// longer than the old header holds in GNU and pax form, links. A zip that
// carries the ".tar" name is left to the tool.
TEST_F(SevenZipArchive, PlainTarsListAsTheToolsListThem) {
    ScopedTempDir temp;
    // The path gets long from here: 60 letters, a slash, 70 letters and "/file.txt" make 140
    // characters, more than the 100 bytes of a tar header's name field. GNU and pax tars store
    // such a name in an extra record, each in its own way.
    const std::string top(60, 'd');
    const std::string deep = temp / ("tree/" + top + "/" + std::string(70, 'n'));
    ASSERT_EQ(RunTool({"mkdir", "-p", deep}).exitCode, 0);
    ASSERT_TRUE(WriteFile(deep + "/file.txt", "some text\n"));
    ASSERT_EQ(RunTool({"ln", "-s", "file.txt", deep + "/link"}).exitCode, 0);
    // tar stores a file's contents once and writes the second name of a hard-linked pair as a link
    // record. Together with the symbolic link above, both kinds of link entry get listed.
    ASSERT_EQ(RunTool({"ln", deep + "/file.txt", deep + "/hard.txt"}).exitCode, 0);
    const std::string tree = temp / "tree";
    // Archiving "." puts "./" before each name and adds an entry for the folder itself. The next
    // two tars name the top folder directly, so their entries have no such prefix.
    ASSERT_EQ(RunTool({"tar", "cf", temp / "dotted.tar", "-C", tree, "."}).exitCode, 0);
    ASSERT_EQ(RunTool({"tar", "cf", temp / "gnu.tar", "--format=gnu", "-C", tree, top}).exitCode, 0);
    ASSERT_EQ(RunTool({"tar", "cf", temp / "pax.tar", "--format=pax", "-C", tree, top}).exitCode, 0);
    // -tzip is needed because the tool would otherwise choose the format from the ".tar" ending.
    ASSERT_EQ(RunTool({"7zz", "a", "-tzip", temp / "zip.tar", tree}).exitCode, 0);
    for (const char* name : {"dotted.tar", "gnu.tar", "pax.tar", "zip.tar"}) {
        SCOPED_TRACE(name);
        const std::string path = temp / name;
        L7ZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(path.c_str()));
        ASSERT_EQ(archive.ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive.errorText.c_str();
        std::set<Entry> expected;
        // The tool reports names as they are stored, so they are brought to the form the object
        // shows: "." is dropped and "./" is cut from the front. Names in gnu.tar, pax.tar and
        // zip.tar pass through as they are.
        for (Entry entry : ToolEntries(path)) {
            if (entry.path == ".") continue;
            if (entry.path.rfind("./", 0) == 0) entry.path.erase(0, 2);
            expected.insert(entry);
        }
        EXPECT_EQ(ListedEntries(archive.items), expected);
        EXPECT_FALSE(archive.compressedTar);
        // tar cannot list a zip, so the second comparison is left out for it.
        if (std::string(name) == "zip.tar") continue;
        std::set<std::string> names;  // tar -t, in the same form
        std::istringstream lines(RunTool({"tar", "tf", path}).output);
        for (std::string line; std::getline(lines, line);) {
            // tar -t writes "./" in front and a slash after folders. "./ddd/" becomes "ddd", and
            // the entry for the top folder, "./", shrinks to nothing and is dropped by the last
            // check.
            if (line.rfind("./", 0) == 0) line.erase(0, 2);
            if (!line.empty() && line.back() == '/') line.pop_back();
            if (!line.empty()) names.insert(line);
        }
        std::set<std::string> listed;
        // tar -t prints names without sizes, so only paths are compared here. Sizes and kinds were
        // checked against the 7-Zip listing above.
        for (const Entry& entry : ListedEntries(archive.items)) listed.insert(entry.path);
        EXPECT_EQ(listed, names);
        EXPECT_TRUE(archive.oneRun);
    }
}

TEST_F(SevenZipArchive, ExtractAllAndSelectedItemsEqualTheSource) {
    ScopedTempDir out;
    const struct {
        std::string archive, password;
    } cases[] = {
        {"plain.7z", ""}, {"solid.7z", ""},  {"data.7z", kSevenZipPassword}, {"names.7z", kSevenZipPassword}, {"split.7z.001", ""},
        {"t.tar", ""},    {"t.tar.gz", ""},  {"t.tgz", ""},          {"t.tar.bz2", ""},       {"t.tar.xz", ""},
    };
    // Numbers the three destinations of a case alike, as in all0, some0 and one0, and moves on at
    // the last of them. No extraction meets files from an earlier one, and none of these folders
    // exists before the call, so extraction has to create it.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        auto archive = Open(c.archive, c.password);
        const std::string all = out / ("all" + std::to_string(n));
        ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), all.c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_TRUE(Same(At("tree"), all + "/tree"));
        EXPECT_EQ(TreeOf(all).count("tree/empty"), 1u);

        // A folder and a file; then one file alone (named on the command line).
        const std::string some = out / ("some" + std::to_string(n));
        // Choosing "tree/sub" must bring its contents, with "tree" appearing just as the parent.
        // "tree/empty" was not chosen and must stay out, which the exact comparison below would
        // catch.
        LStringList names = Names({"tree/sub", "tree/a.txt"});
        ASSERT_EQ(archive->ExtractFiles(archive->path.c_str(), some.c_str(), &names, Mode(kExtractOverwriteAll)),
                  LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(TreeOf(some), (std::set<std::string>{"tree", "tree/a.txt", "tree/sub", "tree/sub/deeper",
                                                        "tree/sub/deeper/-c.txt", "tree/sub/with space é.txt"}));
        EXPECT_TRUE(Same(At("tree/sub"), some + "/tree/sub"));
        LStringList one = Names({"tree/sub/deeper/-c.txt"});
        const std::string single = out / ("one" + std::to_string(n++));
        // Nothing in the fresh folder is in the way, so even the mode that never overwrites has to
        // place the file.
        ASSERT_EQ(archive->ExtractFiles(archive->path.c_str(), single.c_str(), &one, Mode(kExtractOverwriteNever)),
                  LArchiveResult::Done);
        EXPECT_EQ(TreeOf(single), (std::set<std::string>{"tree", "tree/sub", "tree/sub/deeper",
                                                          "tree/sub/deeper/-c.txt"}));
        EXPECT_EQ(ReadFile(single + "/tree/sub/deeper/-c.txt"), "gamma\n");
        // No request to keep the machine awake may outlive the extraction that made it. Checked
        // after each archive, so a leak shows at the format that caused it.
        EXPECT_EQ(PreventSleepCount(), 0u);
    }
}

TEST_F(SevenZipArchive, OverwritePoliciesAndTheirQuestion) {
    // The archive's entries are dated 2 January 2024, between these two dates. One file on disk is
    // thus older than its entry and the other newer, which is what separates "only newer" from the
    // other modes.
    const std::time_t older = LocalTime(2020, 6, 1);
    const std::time_t newer = LocalTime(2030, 6, 1);
    struct Answer {
        // Buttons count from 1 in the order the box shows them: 1 overwrites, 2 cancels, 3 skips.
        int button;
        bool forAll;
    };
    const struct Case {
        const char* name;
        int mode;
        // Answers are used in the order the conflicts come up, a.txt first and "with space é.txt"
        // second. {1, false}, {3, false} therefore replaces the older file and keeps the newer
        // one, while a single answer with forAll set has to cover both.
        std::vector<Answer> answers;
        LArchiveResult result;
        bool olderReplaced, newerReplaced;
    } cases[] = {
        {"never", kExtractOverwriteNever, {}, LArchiveResult::Done, false, false},
        {"only newer", kExtractOverwriteIfNewer, {}, LArchiveResult::Done, true, false},
        {"all", kExtractOverwriteAll, {}, LArchiveResult::Done, true, true},
        {"ask: overwrite, skip", kExtractOverwriteAsk, {{1, false}, {3, false}}, LArchiveResult::Done, true, false},
        {"ask: skip for all conflicts", kExtractOverwriteAsk, {{3, true}}, LArchiveResult::Done, false, false},
        {"ask: overwrite for all conflicts", kExtractOverwriteAsk, {{1, true}}, LArchiveResult::Done, true, true},
        {"ask: cancel", kExtractOverwriteAsk, {{2, false}}, LArchiveResult::Cancelled, false, false},
    };
    for (const char* archiveName : {"plain.7z", "t.tar.gz"}) {
        // The same object serves all seven cases, so a choice made "for all conflicts" must end
        // with its extraction. Skip for all is followed directly by overwrite for all, and the
        // second would fail if the first answer were remembered.
        auto archive = Open(archiveName);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(archiveName) + ", " + c.name);
            ScopedTempDir out;
            const std::string olderFile = out / "tree/a.txt";
            const std::string newerFile = out / "tree/sub/with space é.txt";
            // The second folder takes the name a staging folder would use before the extraction
            // starts, so clearing up afterwards must not remove it.
            ASSERT_EQ(RunTool({"mkdir", "-p", out / "tree/sub", out / "Tessary - plain.temp"}).exitCode, 0);
            ASSERT_TRUE(WriteFile(olderFile, "older user file\n"));
            ASSERT_TRUE(WriteFile(newerFile, "newer user file\n"));
            // Dates are set after the contents, because writing a file would move its modification
            // time to now.
            SetModificationTime(olderFile, older);
            SetModificationTime(newerFile, newer);

            ScriptedAnswerer answerer;
            for (const Answer& answer : c.answers) answerer.AnswerBox(answer.button, answer.forAll);
            EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), Mode(c.mode)), c.result)
                << archive->errorText.c_str();
            // Each scripted answer must have been asked for. An answer left over would mean that a
            // conflict was settled without a question.
            EXPECT_TRUE(answerer.ScriptDone());
            EXPECT_EQ(ReadFile(olderFile), c.olderReplaced ? "alpha\n" : "older user file\n");
            EXPECT_EQ(ReadFile(newerFile), c.newerReplaced ? "beta\n" : "newer user file\n");
            // Entries without a conflict are placed, except after a cancel;
            // the staging folder is gone and the one of that name before it
            // is untouched.
            EXPECT_EQ(ReadFile(out / "tree/sub/deeper/-c.txt"), c.result == LArchiveResult::Done ? "gamma\n" : "");
            // Only first-level names are collected, so a staging folder left behind would appear
            // here as a third name beside the two expected ones.
            std::set<std::string> top;
            for (const std::string& path : TreeOf(out.path())) {
                if (path.find('/') == std::string::npos) top.insert(path);
            }
            EXPECT_EQ(top, (std::set<std::string>{"Tessary - plain.temp", "tree"}));

            if (c.mode == kExtractOverwriteAsk) {
                ASSERT_FALSE(answerer.boxes().empty());
                // The first box has to be about the older file, which also pins the order the
                // scripted answers rely on.
                const auto& box = answerer.boxes()[0];
                char olderText[64], entryText[64];
                // The expected dates go through the same formatter as the message, so the test
                // fixes which two dates are shown and where, but not how a date is written.
                LDateTime(older).FormatDateTime(olderText, sizeof olderText);
                LDateTime(LocalTime(2024, 1, 2, 3, 4, 5)).FormatDateTime(entryText, sizeof entryText);
                EXPECT_EQ(box.headline, "Overwrite File?");
                EXPECT_EQ(box.text, "The file '" + olderFile + "' already exists.  The current file date is " +
                                        olderText + " and the archive file date is " + entryText +
                                        ".\r\nWould you like to overwrite this file?");
                EXPECT_EQ(box.buttons, (std::vector<std::string>{"Overwrite File", "Cancel", "Skip File"}));
                EXPECT_EQ(box.checkBoxTitle, "Do this for all conflicts");
            }
        }
    }
}

TEST_F(SevenZipArchive, PasswordsAndEncryptedNames) {
    // Data encrypted: the names list without a password, extraction needs it.
    {
        auto archive = Open("data.7z");
        EXPECT_TRUE(archive->HasPassword());
        // HasPassword says that something in the archive is encrypted; IsPasswordProtected says
        // that it cannot even be listed without a password. Encrypted data with readable names
        // gives true and false here, and names.7z below gives true for both.
        EXPECT_FALSE(archive->IsPasswordProtected(archive->path.c_str()));
        ScopedTempDir out;
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Failed);
        EXPECT_STREQ(archive->errorText.c_str(), "The archive is encrypted: a password is needed to extract it.");
        EXPECT_TRUE(TreeOf(out.path()).empty());

        archive->password.Set("not it");
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Failed);
        // Searched for rather than compared whole, so further lines from the tool after this
        // sentence do not matter here.
        EXPECT_NE(Text(archive->errorText).find("The password entered is not valid for this archive."), std::string::npos)
            << archive->errorText.c_str();
        EXPECT_TRUE(TreeOf(out.path()).empty());

        // From an empty stored password, wrong candidates must be refused without being stored,
        // whether they go through CheckPassword or TestPassword. The right one is accepted and
        // stored, so CheckStoredPassword turns true and the extraction below works without another
        // Set.
        archive->password.Set("");
        EXPECT_FALSE(archive->CheckPassword("not it"));
        EXPECT_FALSE(archive->TestPassword("not it", nullptr));
        EXPECT_FALSE(archive->CheckStoredPassword());
        EXPECT_TRUE(archive->password.IsEmpty());
        EXPECT_TRUE(archive->CheckPassword(kSevenZipPassword.c_str()));
        EXPECT_STREQ(archive->password.c_str(), kSevenZipPassword.c_str());
        EXPECT_TRUE(archive->CheckStoredPassword());
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Done);
        EXPECT_TRUE(Same(At("tree"), out / "tree"));
    }
    // Names encrypted: nothing lists without the right password.
    {
        auto archive = Open("names.7z", "", LArchiveResult::Failed);
        // Known although the listing failed, so a caller can tell that a password is missing from
        // an archive that is simply broken.
        EXPECT_TRUE(archive->HasPassword());
        EXPECT_EQ(archive->items, nullptr);
        EXPECT_STREQ(archive->errorText.c_str(),
                     "The archive's contents are encrypted: a password is needed to open it.");
        EXPECT_TRUE(archive->IsPasswordProtected(archive->path.c_str()));

        archive->password.Set("not it");
        EXPECT_EQ(archive->ReadContents(archive->path.c_str(), nullptr), LArchiveResult::Failed);
        EXPECT_NE(Text(archive->errorText).find("The password entered is not valid for this archive."), std::string::npos)
            << archive->errorText.c_str();
        EXPECT_FALSE(archive->CheckPassword("still not it"));
        LHeadlessProgress progress;
        ProgressTaskRecorder runner(progress);
        // The stored password was still a wrong one up to here. A successful test has to put the
        // right one in its place, because the ReadContents below passes none and must now succeed.
        EXPECT_TRUE(archive->TestPassword(kSevenZipPassword.c_str(), nullptr));
        EXPECT_EQ(runner.titles, std::vector<std::string>{"Testing password..."});
        EXPECT_EQ(archive->ReadContents(archive->path.c_str(), nullptr), LArchiveResult::Done);
        EXPECT_EQ(ListedEntries(archive->items).size(), 8u);
    }
    EXPECT_FALSE(Open("plain.7z")->IsPasswordProtected(At("plain.7z").c_str()));
}

// With a wrong password the tool may decode a small entry into bytes whose
// check fails only after it wrote them (it keeps the file). Made by the tool
// with the password "SECRET"; "wrong" decodes its one entry to six bytes of
// noise. The destination must stay as it was.
TEST_F(SevenZipArchive, AWrongPasswordLeavesNoFileTheToolDecodedWrongly) {
    ScopedTempDir dir;
    const std::string path = dir / "noise.7z";
    ASSERT_TRUE(WriteFile(path, tessary::test::ReadTestData("formats/sevenzip/data/wrong-password-writes.7z")));
    // What the fixture shows: the tool alone leaves the noise behind.
    ASSERT_NE(RunTool({"7zz", "x", "-y", "-pwrong", "-o" + dir / "tool", path}).exitCode, 0);
    ASSERT_EQ(ReadFile(dir / "tool/a.txt").size(), 6u);

    auto archive = std::make_unique<L7ZipArchive>();
    ASSERT_TRUE(archive->SetArchivePath(path.c_str()));
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    archive->password.Set("wrong");
    const std::string out = dir / "out";
    // The destination is made beforehand, so finding it empty afterwards speaks about its contents
    // and not about a folder that was never created.
    ASSERT_EQ(RunTool({"mkdir", out}).exitCode, 0);
    EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Failed);
    // The tool's further line about the block ("Data Error : #0") adds
    // nothing to what the user is told.
    EXPECT_STREQ(archive->errorText.c_str(), "The password entered is not valid for this archive.");
    EXPECT_TRUE(TreeOf(out).empty());

    // The same object extracts once the password is right, so nothing from the failed attempt may
    // stay behind in it.
    archive->password.Set("SECRET");
    EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Done);
    EXPECT_EQ(ReadFile(out + "/a.txt"), "alpha\n");
}

TEST_F(SevenZipArchive, HostileNamesNeverLeaveTheDestination) {
    // The button numbers are 1 for Extract, 2 for Cancel and 3 for Skip. Skipping a climbing name
    // leaves the result Done and cancelling places nothing. Agreeing to extract it still ends in
    // Failed, while the harmless entries are placed all the same.
    const struct Case {
        const char* archive;
        std::vector<int> answers;  // to the "Suspicious Path" questions, in listing order
        std::vector<std::string> asked;
        LArchiveResult result;
        std::set<std::string> extracted;
    } cases[] = {
        // "Extract" is refused and reported; nothing lands outside.
        {"climb.7z", {1}, {"../x"}, LArchiveResult::Failed, {"a", "a/y"}},
        {"climb.7z", {3}, {"../x"}, LArchiveResult::Done, {"a", "a/y"}},
        {"climb.7z", {2}, {"../x"}, LArchiveResult::Cancelled, {}},
        {"climb.tar", {3, 1}, {"../x2", "ok/../../x3"}, LArchiveResult::Failed, {"abs", "abs/y", "good"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        auto archive = Open(c.archive);
        ScopedTempDir out;
        // The destination lies two levels down, so a name that climbs out by one level still lands
        // inside the temporary folder, where the final tree comparison sees it. Both "../x" and
        // "ok/../../x3" would end up directly in "in".
        const std::string destination = out / "in/here";
        ScriptedAnswerer answerer;
        for (int answer : c.answers) answerer.AnswerBox(answer);
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), destination.c_str(), Mode(kExtractOverwriteAll)),
                  c.result)
            << archive->errorText.c_str();
        EXPECT_TRUE(answerer.ScriptDone());
        // The loop below reads one box for each expected name, so a differing count has to stop
        // the test before it reads past the end.
        ASSERT_EQ(answerer.boxes().size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            const auto& box = answerer.boxes()[i];
            EXPECT_EQ(box.headline, "Suspicious Path");
            EXPECT_EQ(box.text, "The file \n\"" + destination + "/" + c.asked[i] +
                                    "\"\n has a potentially suspicious path.  This may cause it to extract in an "
                                    "unexpected location, which could cause harm to your computer.  Extracting it "
                                    "is not recommend unless the archive is from a trusted source.  Do you want to "
                                    "extract it anyway?");
            EXPECT_EQ(box.buttons, (std::vector<std::string>{"Extract", "Cancel", "Skip"}));
        }
        if (c.result == LArchiveResult::Failed) {
            EXPECT_NE(Text(archive->errorText).find("leads out of the destination folder"), std::string::npos)
                << archive->errorText.c_str();
        }
        // The destination itself is expected in each case, the cancelled one included, so it is
        // created before the user's answer can end the extraction.
        std::set<std::string> expected = {"in", "in/here"};
        for (const std::string& path : c.extracted) expected.insert("in/here/" + path);
        EXPECT_EQ(TreeOf(out.path()), expected);
    }
    // The file of that name in the fixture folder must still hold its own text after all the
    // extractions.
    EXPECT_EQ(ReadFile(At("hostile/x")), "outside\n");
}

TEST_F(SevenZipArchive, CancelEndsTheToolAndLeavesNothingBehind) {
    ScopedTempDir dir;
    // 4 << 20 is 4,194,304 bytes, or 4 MiB. Noise hardly compresses, so the tool has about as much
    // data to decode as it has to write.
    ASSERT_TRUE(WriteFile(dir / "slow.bin", Noise(4 << 20, 7)));
    // PPMd decodes slowly: the tool is still writing when the cancel comes.
    ASSERT_EQ(RunTool({"7zz", "a", "-m0=PPMd", "-mx1", "slow.7z", "slow.bin"}, dir.path()).exitCode, 0);
    // ReadContents is not called here, so ExtractAll has to manage with the path alone.
    auto archive = std::make_unique<L7ZipArchive>();
    ASSERT_TRUE(archive->SetArchivePath((dir / "slow.7z").c_str()));
    const std::string destination = dir / "out";
    ASSERT_EQ(RunTool({"mkdir", destination}).exitCode, 0);
    // A file of the same name already stands in the destination. As the mode is overwrite all, it
    // survives only if extracted files replace existing ones after the tool has finished, not
    // while it is still writing.
    ASSERT_TRUE(WriteFile(destination + "/slow.bin", "keep me\n"));

    LHeadlessProgress progress;
    ProgressTaskRecorder runner(progress);
    int owner = 0;
    archive->owner = &owner;
    // Written by the watcher thread and read by the test's own thread, hence atomic.
    std::atomic<bool> sawOutput{false};
    std::thread watcher([&] {
        // Cancels once the tool has begun to write into its staging folder.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code error;
            // Folders come and go while they are being walked. The error_code forms end the walk
            // on such a change instead of throwing, as an exception leaving the thread would end
            // the whole process. The outer loop then starts afresh with a new error.
            for (std::filesystem::recursive_directory_iterator it(destination, error), end; !error && it != end;
                 it.increment(error)) {
                // The user's own slow.bin lies directly in the destination and must not count.
                // Only a file of that name deeper down is the tool's output.
                if (it->path().filename() == "slow.bin" && it->path().parent_path() != destination) sawOutput = true;
            }
            if (sawOutput) break;
            std::this_thread::yield();
        }
        progress.Cancel();
    });
    const LArchiveResult result =
        archive->ExtractAll(archive->path.c_str(), destination.c_str(), Mode(kExtractOverwriteAll));
    // Joined before the first ASSERT, since an early return with the thread still joinable would
    // call std::terminate. It also makes the final value of sawOutput readable.
    watcher.join();
    ASSERT_TRUE(sawOutput);
    EXPECT_EQ(result, LArchiveResult::Cancelled);
    EXPECT_EQ(runner.titles, std::vector<std::string>{"Extracting"});
    EXPECT_EQ(progress.StatusHistory(0).back(), "Canceling ...");
    // The tool was reaped (no child of ours is left, running or not) and the
    // destination holds what it held before.
    int status = 0;
    // With WNOHANG the call gives 0 for a child still running and a process number for one that
    // ended but was not collected. Only -1 with ECHILD means that no child is left. errno is read
    // directly afterwards, before another call can change it.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(TreeOf(destination), std::set<std::string>{"slow.bin"});
    EXPECT_EQ(ReadFile(destination + "/slow.bin"), "keep me\n");
    EXPECT_EQ(PreventSleepCount(), 0u);
}

TEST_F(SevenZipArchive, ToolFailuresAreReportedInWords) {
    auto junk = Open("junk.7z", "", LArchiveResult::Failed);
    EXPECT_FALSE(junk->errorText.IsEmpty());
    ScopedTempDir out;
    // Extraction is tried although the listing failed. It has to fail by itself with a text for
    // the user and place nothing.
    EXPECT_EQ(junk->ExtractAll(junk->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Failed);
    EXPECT_EQ(Text(junk->errorText), "The archive cannot be opened: it is not a 7z archive.")
        << junk->errorText.c_str();
    EXPECT_TRUE(TreeOf(out.path()).empty());

    auto truncated = std::make_unique<L7ZipArchive>();
    const std::string bytes = ReadFile(At("plain.7z"));
    // A 7z file keeps its table of entries at the end and points to it from the start. Losing the
    // last 40 bytes breaks that table, so listing and extraction both have to fail even though the
    // signature is intact.
    ASSERT_TRUE(WriteFile(out / "cut.7z", bytes.substr(0, bytes.size() - 40)));
    truncated->SetArchivePath((out / "cut.7z").c_str());
    EXPECT_EQ(truncated->ReadContents((out / "cut.7z").c_str(), nullptr), LArchiveResult::Failed);
    EXPECT_EQ(truncated->ExtractAll(truncated->path.c_str(), (out / "x").c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Failed);
    EXPECT_FALSE(truncated->errorText.IsEmpty());
}

TEST_F(SevenZipArchive, PropertiesOpenItemAndQueries) {
    auto archive = Open("plain.7z");
    LString text;
    ASSERT_TRUE(archive->GetItemPropertiesText("tree/a.txt", text));
    EXPECT_NE(text.view().find("File Name:  a.txt\r\nRelative Path:  tree/\r\n"), std::string::npos)
        << text.c_str();
    // A path ending in a slash is accepted for a folder. The counts reach down through all levels:
    // the three folders are "empty", "sub" and "deeper", the last of them inside "sub".
    ASSERT_TRUE(archive->GetItemPropertiesText("tree/", text));
    EXPECT_NE(text.view().find("Sub Files:  4\r\nSub Folders:  3\r\n"), std::string::npos) << text.c_str();
    auto tarball = Open("t.tar.xz");
    ASSERT_TRUE(tarball->GetItemPropertiesText("tree/sub/with space é.txt", text));
    // The file holds "beta\n", five bytes. This is the entry's own size from the inner tar, not
    // that of the compressed archive.
    EXPECT_NE(text.view().find("Uncompressed Size:  5 Bytes"), std::string::npos) << text.c_str();

    std::vector<std::string> opened;
    // Records what would be opened instead of handing it to the desktop, and keeps the former
    // opener so it can be put back further down.
    LUrlOpener previous = LSetUrlOpener([&](const char* target, bool) {
        opened.emplace_back(target);
        return true;
    });
    const LArchiveItem* item = archive->items;
    while (item && std::string(item->name.c_str()) != "with space é.txt") item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(archive->OpenItem(const_cast<LArchiveItem*>(item), nullptr), 0);
    ASSERT_EQ(opened.size(), 1u);
    // The item is extracted below the object's working folder with its own folders kept, so the
    // path that is opened ends in the entry's full path.
    EXPECT_EQ(opened[0], std::string(archive->workingFolder.c_str()) + "/tree/sub/with space é.txt");
    EXPECT_EQ(ReadFile(opened[0]), "beta\n");
    // Built by hand, as no listing supplies it here: folder ".." and name "x" make "../x".
    // OpenItem must return an error before the opener is reached, which the unchanged count of one
    // shows.
    LArchiveItem climbing;
    climbing.folder.Set("..");
    climbing.name.Set("x");
    EXPECT_NE(archive->OpenItem(&climbing, nullptr), 0);
    EXPECT_EQ(opened.size(), 1u);
    LSetUrlOpener(previous);

    // Neither file exists: the format is judged from the name alone, and upper case counts the
    // same as lower case.
    for (const char* path : {"/a/x.7z", "/a/x.ZIP"}) {
        L7ZipArchive other;
        ASSERT_TRUE(other.SetArchivePath(path));
        EXPECT_EQ(other.IsZipFormat(), std::string(path) == "/a/x.ZIP") << path;
    }
    L7ZipArchive zip;
    ASSERT_TRUE(zip.SetArchivePath("/a/x.ZIP"));
    // The ending is not enough: an archive that is not editable is not treated as a zip.
    zip.editable = false;
    EXPECT_FALSE(zip.IsZipFormat());
    EXPECT_STREQ(archive->GetClassName(), "L7ZipArchive");
}

TEST_F(SevenZipArchive, WithoutTheToolTheObjectIsNotReady) {
    ScopedTempDir root;
    // Points the search for components at an empty folder while one object is constructed. The
    // tool is looked up in the constructor, so the root can be reset straight afterwards, and the
    // second object finds the tool again.
    LSetComponentRootForTesting(root.path().c_str());
    L7ZipArchive archive;
    LSetComponentRootForTesting(nullptr);
    EXPECT_FALSE(archive.ready);
    EXPECT_NE(Text(archive.errorText).find("7zip"), std::string::npos) << archive.errorText.c_str();
    L7ZipArchive installed;
    EXPECT_TRUE(installed.ready);
    EXPECT_STREQ(installed.toolPath.c_str(), "/usr/bin/7zz");
}

TEST_F(SevenZipArchive, HiddenEntriesLeftOutOfTheListingAreNotExtracted) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "t/.hidden", dir / "t/shown/empty"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(dir / "t/.hidden/secret", "s\n"));
    ASSERT_TRUE(WriteFile(dir / "t/shown/f", "f\n"));
    // No folder entry for ".hidden": a listed folder would bring all it holds.
    ASSERT_EQ(RunTool({"7zz", "a", "h.7z", "t/.hidden/secret", "t/shown"}, dir.path()).exitCode, 0);
    // The setting is on only while the archive is listed and is emptied before the extraction.
    // ExtractAll must therefore go by what the listing left out, not by the setting's value at the
    // time.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HiddenFiles", "1"));
    L7ZipArchive archive;
    archive.SetArchivePath((dir / "h.7z").c_str());
    ASSERT_EQ(archive.ReadContents(archive.path.c_str(), nullptr), LArchiveResult::Done);
    SettingsWriteStringCurrentUser("Settings", "HiddenFiles", "");
    EXPECT_TRUE(archive.leftOutHidden);
    ASSERT_EQ(archive.ExtractAll(archive.path.c_str(), (dir / "out").c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Done);
    // "t" appears just as the parent of what is extracted. The empty folder comes along, while
    // "t/.hidden/secret" is in the archive and must not.
    EXPECT_EQ(TreeOf(dir / "out"), (std::set<std::string>{"t", "t/shown", "t/shown/empty", "t/shown/f"}));
}

// Each file is named, and a folder only when nothing listed lies below it, because naming a file
// or a deeper folder brings its parents along. In the second row "a" and "a/b" drop out in favour
// of "a/b/c.txt", while the empty "a/e" has to be named or it would be lost.
TEST(SevenZipExtractNames, ExtractAllNamesFilesAndTheDeepestEmptyFolders) {
    const struct {
        std::vector<std::tuple<const char*, const char*, bool>> items;  // folder, name, is folder
        std::vector<std::string> names;
    } cases[] = {
        {{{"", "a", true}, {"a", "b", true}, {"a/b", "c.txt", false}}, {"a/b/c.txt"}},
        {{{"", "a", true}, {"a", "b", true}, {"a/b", "c.txt", false}, {"a", "e", true}}, {"a/b/c.txt", "a/e"}},
        {{{"", "x", false}, {"", "d", true}, {"d", "e", true}, {"d/e", "f", true}}, {"x", "d/e/f"}},
    };
    for (const auto& c : cases) {
        LArchiveItem* head = nullptr;
        LArchiveItemCollector collector;
        // Items are allocated singly and handed to the collector, whose Finish sets head to the
        // start of the list. Clear releases them at the end of each case.
        for (const auto& [folder, name, isFolder] : c.items) {
            auto* item = new LArchiveItem();
            item->folder.Set(folder);
            item->name.Set(name);
            item->isFolder = isFolder;
            collector.Add(item);
        }
        collector.Finish(head);
        std::vector<std::string> names = L7ZipNamesToExtractAll(head);
        // Both sides are sorted, so the test asks for the right set of names and leaves their
        // order open.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        LArchiveItemList::Clear(head);
    }
}

TEST(SevenZipExtractNames, CompressedTarNamesAndSanitizedNames) {
    // The name must end in ".tar" plus a compression ending, in either case of letters, and the
    // inner name keeps its spelling: "x.TAR.XZ" gives "x.TAR". ".tgz" is not counted here and has
    // its own function below. In "/a/tar.gz" no dot precedes "tar", and in "/a.tar/x.gz" the
    // ".tar" belongs to the folder.
    const struct {
        const char* path;
        bool compressed;
        const char* inner;
    } cases[] = {
        {"/a/x.tar.gz", true, "x.tar"}, {"/a/x.TAR.XZ", true, "x.TAR"}, {"/a/x.tar.bz2", true, "x.tar"},
        {"/a/x.gz", false, ""},         {"/a/x.tgz", false, ""},        {"/a/tar.gz", false, ""},
        {"/a.tar/x.gz", false, ""},
    };
    for (const auto& c : cases) {
        LShortString inner;
        EXPECT_EQ(IsCompressedTarName(c.path, inner), c.compressed) << c.path;
        // The inner name is looked at only when the function returned true; for a refusal the test
        // makes no demand on it.
        if (c.compressed) {
            EXPECT_STREQ(inner.c_str(), c.inner);
        }
    }
    EXPECT_TRUE(L7ZipIsShortTarName("/a/x.TGZ"));
    EXPECT_TRUE(L7ZipIsShortTarName("/a/x.txz"));
    EXPECT_FALSE(L7ZipIsShortTarName("/a/x.tar"));
    // A colon becomes an underscore, a leading dot gets an underscore in front so that the file is
    // no longer hidden, and an ordinary name passes unchanged.
    for (const auto& [name, sanitized] : std::vector<std::pair<const char*, const char*>>{
             {"a:b", "a_b"}, {".profile", "_.profile"}, {"plain.txt", "plain.txt"}}) {
        LShortString out;
        ASSERT_TRUE(SanitizeItemName(out, name));
        EXPECT_STREQ(out.c_str(), sanitized);
    }
}

TEST_F(SevenZipArchive, TheFactoryGivesTheToolsFormatsToThisClass) {
    // The path given has no ending and no file behind it, so the choice rests on the extension
    // argument. The factory returns a plain pointer that the caller owns, hence the unique_ptr.
    for (const char* extension : {".7z", ".xz", ".txz", ".wim", ".bz2", ".deb", ".cab", ".001"}) {
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension, "/a/x"));
        EXPECT_STREQ(archive->GetClassName(), "L7ZipArchive") << extension;
        EXPECT_TRUE(archive->ready) << extension;
    }
}

TEST_F(SevenZipArchive, SingleStreamsAndPackagesListAndExtractTheirOneMember) {
    for (const char* name : {"notes.txt.gz", "notes.txt.bz2", "notes.txt.xz"}) {
        SCOPED_TRACE(name);
        auto archive = Open(name);
        ASSERT_NE(archive->items, nullptr);
        // bzip2 and xz streams carry no file name, so it has to come from the archive's own:
        // "notes.txt.bz2" without its last ending is "notes.txt".
        EXPECT_STREQ(archive->items->name.c_str(), "notes.txt");
        EXPECT_EQ(archive->items->next, nullptr);
        EXPECT_FALSE(archive->compressedTar);
        ScopedTempDir out;
        ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(ReadFile(out / "notes.txt"), ReadFile(At("notes.txt")));
    }
    auto deb = Open("x.deb");
    ScopedTempDir out;
    ASSERT_EQ(deb->ExtractAll(deb->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Done);
    // tar reading the file to its end shows that a whole tar was written, not merely a file with
    // the right name.
    EXPECT_EQ(RunTool({"tar", "tf", out / "data.tar"}).exitCode, 0);
}

// A compressed tarball is listed in one streaming pass, with nothing written
// to disk; its inner tar is unpacked into the object's private folder only
// when an extraction needs it, and goes with the object.
TEST_F(SevenZipArchive, CompressedTarballsListInOnePassAndUnpackOnlyToExtract) {
    LHeadlessProgress progress;
    ProgressTaskRecorder runner(progress);
    auto archive = std::make_unique<L7ZipArchive>();
    ASSERT_TRUE(archive->SetArchivePath(At("t.tar.xz").c_str()));
    int owner = 0;
    archive->owner = &owner;
    // Records runs of the tool from here on, so it is created just before the listing. An empty
    // record afterwards shows that the tarball was read in this process and no tool was started.
    ToolRunRecorder tools;
    ASSERT_EQ(archive->ReadContents(archive->path.c_str(), &owner), LArchiveResult::Done);
    EXPECT_EQ(runner.titles, (std::vector<std::string>{"Reading Contents ..."}));
    EXPECT_TRUE(tools.runs().empty());
    ASSERT_TRUE(archive->compressedTar);
    EXPECT_TRUE(archive->innerTarPath.IsEmpty());
    EXPECT_EQ(FolderEntries(archive->temporaryFolder.c_str()), std::set<std::string>{});

    ScopedTempDir out;
    ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Done)
        << archive->errorText.c_str();
    EXPECT_TRUE(Same(At("tree"), out / "tree"));
    // Copied into a string of the test's own, because the object and its field are gone when the
    // path is looked up again below.
    const std::string inner = archive->innerTarPath.c_str();
    // A result of 0 means the path starts with the temporary folder's name, so the unpacked tar
    // lies inside the folder that goes with the object.
    EXPECT_EQ(inner.rfind(archive->temporaryFolder.c_str(), 0), 0u);
    EXPECT_EQ(RunTool({"cmp", inner, At("t.tar")}).exitCode, 0);
    archive.reset();
    struct stat info {};
    EXPECT_NE(lstat(inner.c_str(), &info), 0);
    // Only the unpacked copy may go with the object; the archive it was made from must still be
    // there.
    EXPECT_EQ(ReadFile(At("t.tar.xz")).empty(), false);
}

// A tarball's name on a stream that holds no tar shows the stream's one
// file; a cut tarball fails with a text instead of listing what came first.
TEST_F(SevenZipArchive, CompressedTarballsThatAreNotWhole) {
    ScopedTempDir temp;
    const std::string tarball = ReadFile(At("t.tar.xz"));
    // An xz file ends in an index and a 12-byte footer. Cutting 20 bytes takes the footer and some
    // of what stands before it, so the loss may show only after entries have already been decoded,
    // and items must still be null.
    ASSERT_TRUE(WriteFile(temp / "cut.tar.xz", tarball.substr(0, tarball.size() - 20)));
    ASSERT_TRUE(WriteFile(temp / "notes.tar", ReadFile(At("notes.txt"))));
    // gzip replaces notes.tar with notes.tar.gz. The name now promises a tarball, but the stream
    // holds plain text.
    ASSERT_EQ(RunTool({"gzip", temp / "notes.tar"}).exitCode, 0);

    auto cut = std::make_unique<L7ZipArchive>();
    ASSERT_TRUE(cut->SetArchivePath((temp / "cut.tar.xz").c_str()));
    EXPECT_EQ(cut->ReadContents(cut->path.c_str(), nullptr), LArchiveResult::Failed);
    EXPECT_EQ(Text(cut->errorText), "The compressed data ends before its end mark: the file is incomplete.");
    EXPECT_EQ(cut->items, nullptr);

    auto notTar = std::make_unique<L7ZipArchive>();
    ASSERT_TRUE(notTar->SetArchivePath((temp / "notes.tar.gz").c_str()));
    ASSERT_EQ(notTar->ReadContents(notTar->path.c_str(), nullptr), LArchiveResult::Done) << notTar->errorText.c_str();
    EXPECT_FALSE(notTar->compressedTar);
    ASSERT_NE(notTar->items, nullptr);
    EXPECT_EQ(notTar->items->next, nullptr);
    // The inner name keeps its ".tar", since only the compression ending is removed.
    EXPECT_EQ(Text(notTar->items->name), "notes.tar");
}

// A ".zip" whose bytes are a 7z archive is one: it opens editable, without
// the warning a ".zip" the tool cannot read as zip gets.
TEST_F(SevenZipArchive, A7zArchiveNamedZipOpensAsThe7zArchiveItIs) {
    // Created before Open, because a warning would be asked while the archive is being read. No
    // answer is scripted, as no box is expected.
    ScriptedAnswerer answerer;
    auto archive = Open("not-zip.zip");
    EXPECT_TRUE(archive->editable);
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(SevenZipArchive, ThroughATemporaryFolderTopLevelNamesAreMadeSafe) {
    auto archive = Open("top.7z");
    ScopedTempDir out;
    LExtractOptions options = Mode(kExtractOverwriteAll);
    // With this option the entries ".profile" and "a:b" have to arrive as "_.profile" and "a_b".
    // The second extraction, from the same object without it, keeps both names as they are stored,
    // so the change belongs to the option and not to the archive object.
    options.throughTemporaryFolder = 1;
    ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), options), LArchiveResult::Done);
    EXPECT_EQ(TreeOf(out.path()), (std::set<std::string>{"_.profile", "a_b"}));
    EXPECT_EQ(ReadFile(out / "a_b"), "colon\n");
    ScopedTempDir plain;
    ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), plain.path().c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Done);
    EXPECT_EQ(TreeOf(plain.path()), (std::set<std::string>{".profile", "a:b"}));
}
