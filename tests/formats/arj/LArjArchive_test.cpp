// The arj archive class driving the real arj tool, on archives the tool
// makes here: listing, extraction with its questions, every change (and that
// a failed or cancelled one leaves the archive byte for byte as it was), and
// the password operations.

#include <gtest/gtest.h>

#include <sys/time.h>
#include <ctime>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/arj/LArjArchive.h"
#include "formats/arj/LArjListing.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/UrlOpenRecorder.h"

using tessary::test::IsFolder;
using tessary::test::MakeFolders;
using tessary::test::PathExists;
using tessary::test::ProgressTaskRecorder;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::ScriptedAnswerer;
using tessary::test::ToolRunRecorder;
using tessary::test::WriteFile;

namespace {

// The tests pack a small tree with the arj tool, let LArjArchive work on the result and compare
// maps of entry name to size. Listed builds such a map from the item list the class holds, while
// Stored runs the tool on the file again, so a change is judged by what is on disk. A test with
// several changes carries one expected map along and edits it after each step. Item pointers come
// from archive->items, so the list is read again before looking up entries that a change has added
// or renamed. The last test needs no archive and checks two free functions on hand-made names.
const std::string kUtf8Name = "gr\xC3\xBC\xC3\x9F.txt";

// The stored entries of an archive as the tool lists them: name and size
// (folders end in '/').
std::map<std::string, std::uint64_t> Stored(const std::string& archive) {
    std::map<std::string, std::uint64_t> stored;
    std::vector<LArjEntry> entries;
    // The "--" ends the options, so a path that begins with a dash is still taken as the archive.
    LArjParseListing(RunTool({"arj", "v", "-y", "--", archive}).output, entries);
    // The added '/' keeps a folder and a file of the same name apart. Two entries with one name
    // would share a key, and the later size would win.
    for (const LArjEntry& entry : entries) stored[entry.name + (entry.isFolder ? "/" : "")] = entry.size;
    return stored;
}

// Builds the same key form as Stored, so both can be held against one expected map. Folder
// "docs/sub" and name "with blank.txt" give "docs/sub/with blank.txt"; an item at the root has an
// empty folder and gets no leading '/'.
std::map<std::string, std::uint64_t> Listed(const LArchiveItem* items) {
    std::map<std::string, std::uint64_t> listed;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        std::string name = item->folder.IsEmpty() ? std::string() : std::string(item->folder.c_str()) + "/";
        listed[name + item->name.c_str() + (item->isFolder ? "/" : "")] = item->size;
    }
    return listed;
}

// Gives each test its own tree and archive in a temporary folder, so a test may change or damage
// them without affecting the next one.
class ArjArchive : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = dir_ / "tree";
        MakeFolders(tree_ + "/docs/sub");
        // A folder without files shows up only if folders are stored as entries of their own; no
        // file path would bring it back.
        MakeFolders(tree_ + "/empty");
        ASSERT_TRUE(WriteFile(tree_ + "/docs/a.txt", "alpha\n"));
        ASSERT_TRUE(WriteFile(tree_ + "/docs/sub/with blank.txt", std::string(3000, 'w')));
        ASSERT_TRUE(WriteFile(tree_ + "/" + kUtf8Name, "utf\n"));
        // A name that starts with a dash could be read as an option wherever it reaches a command
        // line unguarded.
        ASSERT_TRUE(WriteFile(tree_ + "/-dash.txt", "dash\n"));
        archive_ = dir_ / "t.arj";
        // The tool runs inside the tree, so the stored names are relative to it ("docs/a.txt") and
        // carry no temporary path. The folders must be stored as well, because kTreeEntries
        // expects them.
        ASSERT_EQ(RunTool({"arj", "a", "-y", "-r", "-a1", "--", archive_, "*"}, tree_).exitCode, 0);
    }
    // Pass read = false for an archive that does not exist yet, as there is nothing to list. The
    // checks are EXPECTs because gtest's ASSERT macros return without a value and do not compile
    // in a function that returns one.
    std::unique_ptr<LArjArchive> Open(const std::string& path, bool read = true) {
        auto archive = std::make_unique<LArjArchive>();
        EXPECT_TRUE(archive->ready) << archive->errorText.c_str();
        archive->SetArchivePath(path.c_str());
        if (read) {
            EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        }
        return archive;
    }

    ScopedTempDir dir_;
    std::string tree_;
    std::string archive_;
    ProgressTaskRecorder tasks_;
};

// The sizes are the byte counts written in SetUp: "alpha\n" is 6, "utf\n" is 4, "dash\n" is 5, and
// folders count 0. Changing a file there means changing its number here, and the folder totals in
// the properties test.
const std::map<std::string, std::uint64_t> kTreeEntries = {
    {"docs/", 0},  {"docs/a.txt", 6}, {"docs/sub/", 0}, {"docs/sub/with blank.txt", 3000},
    {"empty/", 0}, {kUtf8Name, 4},    {"-dash.txt", 5}};

TEST_F(ArjArchive, ListsAndExtractsWhatTheToolStored) {
    auto archive = Open(archive_);
    EXPECT_EQ(Listed(archive->items), kTreeEntries);
    EXPECT_FALSE(archive->constructionFlag);
    EXPECT_FALSE(archive->hasPassword);

    const std::string out = dir_ / "out";
    ASSERT_EQ(archive->ExtractAll(archive_.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Done)
        << archive->errorText.c_str();
    EXPECT_EQ(ReadFile(out + "/docs/sub/with blank.txt"), std::string(3000, 'w'));
    EXPECT_EQ(ReadFile(out + "/" + kUtf8Name), "utf\n");
    EXPECT_EQ(ReadFile(out + "/-dash.txt"), "dash\n");
    EXPECT_TRUE(IsFolder(out + "/empty"));
    // The four are docs, empty, the UTF-8 named file and -dash.txt; a leftover working folder
    // would make it five.
    EXPECT_EQ(tessary::test::FolderEntries(out).size(), 4u);  // no staging folder left

    LString text;
    ASSERT_TRUE(archive->GetItemPropertiesText("docs/a.txt", text));
    const std::string file = text.c_str();
    // rfind with position 0 can match only at the start, so this tests the beginning of the text
    // and leaves the lines after it open.
    EXPECT_EQ(file.rfind("File Name:  a.txt\r\nRelative Path:  docs\r\n\nUncompressed Size:  6 Bytes\r\n", 0), 0u)
        << file;
    EXPECT_NE(file.find("CRC:  0x9F606EEC"), std::string::npos) << file;  // CRC32 of "alpha\n"
    ASSERT_TRUE(archive->GetItemPropertiesText("docs/", text));
    // The counts cover the whole subtree: a.txt and sub/with blank.txt are the two files, sub is
    // the one folder, and 6 + 3000 gives 3006 bytes.
    EXPECT_STREQ(text.c_str(), "Folder:  docs\r\n\nSub Files:  2\r\nSub Folders:  1\r\n\nFolder Size:  3006 Bytes\r\n");
}

TEST_F(ArjArchive, ExtractionAsksAndNeverLosesExistingFiles) {
    auto archive = Open(archive_);
    const std::string out = dir_ / "out";
    MakeFolders(out + "/docs");
    ASSERT_TRUE(WriteFile(out + "/docs/a.txt", "mine"));
    ASSERT_TRUE(WriteFile(out + "/-dash.txt", "mine too"));

    ScriptedAnswerer answers;
    // Answers are used up in the order they are queued, one for each box. Just two of the
    // extracted files exist already, so two answers are enough.
    answers.AnswerBox(3);  // "Skip File"
    answers.AnswerBox(1);  // "Overwrite File"
    LExtractOptions ask;
    ask.overwriteMode = kExtractOverwriteAsk;
    ASSERT_EQ(archive->ExtractAll(archive_.c_str(), out.c_str(), ask), LArchiveResult::Done)
        << archive->errorText.c_str();
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Overwrite File?");
    // The first conflict met was kept, the second replaced (the order is the
    // staging folder's).
    const std::string a = ReadFile(out + "/docs/a.txt");
    const std::string dash = ReadFile(out + "/-dash.txt");
    EXPECT_TRUE((a == "mine" && dash == "dash\n") || (a == "alpha\n" && dash == "mine too")) << a << " / " << dash;

    // A damaged archive fails; what the destination held is untouched.
    const std::string whole = ReadFile(archive_);
    const std::string cut = dir_ / "cut.arj";
    ASSERT_TRUE(WriteFile(cut, whole.substr(0, whole.size() - 200)));
    ASSERT_TRUE(WriteFile(out + "/-dash.txt", "keep me"));
    LStringList names(2);
    names.Add("-dash.txt");
    names.Add("docs/sub");
    LExtractOptions all;
    // With overwriting allowed for everything, no question can protect the existing file. It
    // survives only if the failure is noticed before anything is moved into the destination.
    all.overwriteMode = kExtractOverwriteAll;
    EXPECT_EQ(archive->ExtractFiles(cut.c_str(), out.c_str(), &names, all), LArchiveResult::Failed);
    EXPECT_FALSE(std::string(archive->errorText.c_str()).empty());
    EXPECT_EQ(ReadFile(out + "/-dash.txt"), "keep me");
}

TEST_F(ArjArchive, ChangesReachTheArchive) {
    auto archive = Open(archive_);
    const std::string added = dir_ / "added";
    MakeFolders(added + "/new folder/deeper");
    MakeFolders(added + "/\xE6\x97\xA5\xE6\x9C\xAC");  // empty, its name all non-ASCII
    ASSERT_TRUE(WriteFile(added + "/new folder/deeper/n.txt", "new\n"));
    ASSERT_TRUE(WriteFile(added + "/-x.txt", "x"));
    LStringList sources(8);
    // Each folder and file is listed by itself, parents included. The base folder is cut off and
    // the target put in front, so added + "/new folder/deeper/n.txt" is stored as "docs/new
    // folder/deeper/n.txt".
    for (const char* source :
         {"/new folder", "/new folder/deeper", "/new folder/deeper/n.txt", "/-x.txt", "/\xE6\x97\xA5\xE6\x9C\xAC"}) {
        sources.Add((added + source).c_str());
    }
    ASSERT_TRUE(archive->AddFiles(nullptr, &sources, 0, added.c_str(), "t.arj/docs")) << archive->errorText.c_str();
    std::map<std::string, std::uint64_t> expected = kTreeEntries;
    expected["docs/new folder/"] = 0;
    expected["docs/new folder/deeper/"] = 0;
    expected["docs/new folder/deeper/n.txt"] = 4;
    expected["docs/-x.txt"] = 1;
    expected["docs/\xE6\x97\xA5\xE6\x9C\xAC/"] = 0;
    EXPECT_EQ(Stored(archive_), expected);

    ASSERT_EQ(archive->ReadContents(archive_.c_str(), nullptr), LArchiveResult::Done);
    LArchiveItem renamed;
    renamed.folder.Set("docs");
    renamed.name.Set("renamed sub");
    LArchiveItem* sub = nullptr;
    for (LArchiveItem* item = archive->items; item != nullptr; item = item->next) {
        // Comparing the bare name is enough, since only one entry of this tree is called "sub".
        if (std::string(item->name.c_str()) == "sub") sub = item;
    }
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(archive->RenameItem(nullptr, archive_.c_str(), sub, &renamed)) << archive->errorText.c_str();
    // Renaming a folder must carry its contents along, so the file below it changes its path too
    // and keeps its size of 3000.
    expected.erase("docs/sub/");
    expected.erase("docs/sub/with blank.txt");
    expected["docs/renamed sub/"] = 0;
    expected["docs/renamed sub/with blank.txt"] = 3000;
    EXPECT_EQ(Stored(archive_), expected);

    // The list is read again and the pointers looked up afresh, so the move works on entries as
    // they are after the rename.
    ASSERT_EQ(archive->ReadContents(archive_.c_str(), nullptr), LArchiveResult::Done);
    LArchiveItem* docs = nullptr;
    LArchiveItem* utf = nullptr;
    for (LArchiveItem* item = archive->items; item != nullptr; item = item->next) {
        if (std::string(item->name.c_str()) == "docs") docs = item;
        if (std::string(item->name.c_str()) == kUtf8Name) utf = item;
    }
    ASSERT_TRUE(docs != nullptr && utf != nullptr);
    ASSERT_TRUE(archive->MoveItems(nullptr, archive_.c_str(), utf, docs)) << archive->errorText.c_str();
    expected.erase(kUtf8Name);
    expected["docs/" + kUtf8Name] = 4;
    EXPECT_EQ(Stored(archive_), expected);

    // The list to delete is the test's own: a copy of the docs item whose next is replaced at
    // once, so clearing it later cannot reach into archive->items.
    auto* gone = new LArchiveItem(*docs);
    gone->next = new LArchiveItem();
    gone->next->name.Set("-dash.txt");
    ASSERT_TRUE(archive->DeleteItems(nullptr, archive_.c_str(), gone)) << archive->errorText.c_str();
    LArchiveItemList::Clear(gone);
    // Deleting docs takes everything below it, including the files added, renamed and moved there
    // earlier. With -dash.txt gone too, only the empty folder is left.
    EXPECT_EQ(Stored(archive_), (std::map<std::string, std::uint64_t>{{"empty/", 0}}));
}

TEST_F(ArjArchive, FailedAndCancelledChangesLeaveTheArchiveAsItWas) {
    auto archive = Open(archive_);
    const std::string before = ReadFile(archive_);

    // Deleting what is not there fails.
    LArchiveItem absent;
    absent.name.Set("absent.txt");
    EXPECT_FALSE(archive->DeleteItems(nullptr, archive_.c_str(), &absent));
    EXPECT_EQ(ReadFile(archive_), before);

    // Adding in runs of 80 names: 170 files make three runs; a cancel during
    // the second keeps even the first run's names out.
    const std::string many = dir_ / "many";
    MakeFolders(many);
    LStringList sources(256);
    for (int i = 0; i < 170; ++i) {
        const std::string file = many + "/f" + std::to_string(i);
        ASSERT_TRUE(WriteFile(file, std::to_string(i)));
        sources.Add(file.c_str());
    }
    struct CancelOnSecondAdd final : LToolRunObserver {
        LHeadlessProgress* progress = nullptr;
        int adds = 0;
        std::vector<std::size_t> sizes;
        void OnToolStart(const LToolCommand& command) override {
            // argv[1] is the arj command. Runs for other commands, such as listings, are passed
            // over, so the count covers only the adding runs.
            if (command.argv.size() < 2 || command.argv[1] != "a") return;
            sizes.push_back(command.argv.size());
            // The cancel arrives as the second run starts, when the first 80 names have already
            // been through the tool. Only work kept apart from the real archive can still be
            // dropped then.
            if (++adds == 2 && progress != nullptr) progress->Cancel();
        }
    };
    LHeadlessProgress progress;
    CancelOnSecondAdd observer;
    observer.progress = &progress;
    // The observer is a local object set in a global place, so the previous one must be put back
    // before the test ends. The call between is checked with EXPECT, because a failing ASSERT
    // would return early and leave a dangling pointer.
    LToolRunObserver* previous = LSetToolRunObserver(&observer);
    EXPECT_FALSE(archive->AddFiles(&progress, &sources, 0, many.c_str(), "t.arj/"));
    LSetToolRunObserver(previous);
    // Exactly two means that the third run was not started after the cancel.
    EXPECT_EQ(observer.adds, 2);
    EXPECT_EQ(ReadFile(archive_), before);

    ToolRunRecorder recorder;
    // The same sources without a cancel must succeed, which shows that the cancel caused the
    // failure above and not the files.
    ASSERT_TRUE(archive->AddFiles(nullptr, &sources, 0, many.c_str(), "t.arj/")) << archive->errorText.c_str();
    std::vector<std::size_t> names;
    for (const std::vector<std::string>& argv : recorder.runs()) {
        if (argv.size() > 1 && argv[1] == "a") {
            const auto dashes = std::find(argv.begin(), argv.end(), "--");
            names.push_back(static_cast<std::size_t>(argv.end() - dashes) - 3);  // after "--", archive, "./"
        }
    }
    EXPECT_EQ(names, (std::vector<std::size_t>{80, 80, 10}));
    // The 7 entries of the tree and the 170 new files make 177.
    EXPECT_EQ(Stored(archive_).size(), kTreeEntries.size() + 170);
}

TEST_F(ArjArchive, PasswordsAreCheckedBeforeTheArchiveIsRebuilt) {
    auto archive = Open(archive_);
    // No path is passed; the archive is the one given to SetArchivePath in Open.
    ASSERT_EQ(archive->AddPassword(nullptr, "s3cret word"), LArchiveResult::Done) << archive->errorText.c_str();
    for (const LArjEntry& entry : [&] {
             std::vector<LArjEntry> entries;
             LArjParseListing(RunTool({"arj", "v", "-y", "--", archive_}).output, entries);
             return entries;
         }()) {
        // Folder entries are skipped, as they hold no data to encrypt.
        if (!entry.isFolder) {
            EXPECT_TRUE(entry.encrypted) << entry.name;
        }
    }
    // A new object has to learn of the password from the file, not from what the first object
    // remembers. It has not been given the password, so its check of a stored one fails.
    auto reopened = Open(archive_);
    EXPECT_TRUE(reopened->hasPassword);
    EXPECT_TRUE(reopened->IsPasswordProtected(archive_.c_str()));
    EXPECT_FALSE(reopened->CheckStoredPassword());

    // A wrong password changes nothing (the tool pauses after it).
    const std::string garbled = ReadFile(archive_);
    EXPECT_EQ(reopened->RemovePassword(nullptr, "wrong"), LArchiveResult::Failed);
    EXPECT_STREQ(reopened->errorText.c_str(), "The password entered is not valid for this archive.");
    EXPECT_EQ(ReadFile(archive_), garbled);

    ASSERT_EQ(reopened->RemovePassword(nullptr, "s3cret word"), LArchiveResult::Done) << reopened->errorText.c_str();
    EXPECT_FALSE(reopened->hasPassword);
    EXPECT_EQ(Stored(archive_), kTreeEntries);
    // Opened anew for the same reason: the flag must be clear in the file's own listing too, and
    // extraction must work with no password given.
    auto plain = Open(archive_);
    EXPECT_FALSE(plain->hasPassword);
    const std::string out = dir_ / "out";
    ASSERT_EQ(plain->ExtractAll(archive_.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Done);
    EXPECT_EQ(ReadFile(out + "/docs/sub/with blank.txt"), std::string(3000, 'w'));
}

TEST_F(ArjArchive, ANewArchiveIsMadeFromItsFirstAdd) {
    const std::string made = dir_ / "new.arj";
    auto archive = Open(made, false);
    EXPECT_TRUE(archive->constructionFlag);
    LStringList sources(2);
    sources.Add((tree_ + "/docs/a.txt").c_str());
    ASSERT_TRUE(archive->AddFiles(nullptr, &sources, 0, tree_.c_str(), "new.arj/")) << archive->errorText.c_str();
    ASSERT_EQ(archive->ReadContents(made.c_str(), nullptr), LArchiveResult::Done);
    // The base folder is the tree, so the name keeps its "docs/" part. The folder itself was not
    // among the sources and gets no entry.
    EXPECT_EQ(Listed(archive->items), (std::map<std::string, std::uint64_t>{{"docs/a.txt", 6}}));
    EXPECT_FALSE(archive->constructionFlag);

    // Nothing staged: the question, and no run at all.
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    // Created after the successful add, so it sees only the runs of the call below.
    ToolRunRecorder recorder;
    LStringList none(1);
    EXPECT_FALSE(archive->AddFiles(nullptr, &none, 0, tree_.c_str(), "new.arj/"));
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Empty Folder");
    EXPECT_TRUE(recorder.runs().empty());
}

TEST_F(ArjArchive, AddingOneFileAsksAboutItsName) {
    auto archive = Open(archive_);
    const std::string outside = dir_ / "outside";
    MakeFolders(outside);
    ASSERT_TRUE(WriteFile(outside + "/a.txt", "second\n"));
    ASSERT_TRUE(WriteFile(outside + "/\xC3\xA9t\xC3\xA9.txt", "summer\n"));
    ScriptedAnswerer answers;
    // The first answer meets the clash with the stored docs/a.txt, the second the name the tool
    // cannot take. Swapping the two AddFile calls would hand each box the wrong answer.
    answers.AnswerBox(3);  // "Add, but keep both files"
    answers.AnswerBox(1);  // "Rename"
    LArchiveItem item;
    ASSERT_TRUE(archive->AddFile(nullptr, (outside + "/a.txt").c_str(), "t.arj/docs", &item, 0))
        << archive->errorText.c_str();
    // AddFile fills the item in with what was added: "second\n" has 7 bytes.
    EXPECT_EQ(item.size, 7u);
    ASSERT_TRUE(archive->AddFile(nullptr, (outside + "/\xC3\xA9t\xC3\xA9.txt").c_str(), "t.arj/", &item, 0))
        << archive->errorText.c_str();
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Adding file to archive");
    EXPECT_EQ(answers.boxes()[1].headline, "Unsupported File Name");
    EXPECT_NE(answers.boxes()[1].text.find("which the arj tool does not support"), std::string::npos);
    std::map<std::string, std::uint64_t> expected = kTreeEntries;
    expected["docs/a - Copy.txt"] = 7;
    expected["Renamed_File.txt"] = 7;
    EXPECT_EQ(Stored(archive_), expected);
    EXPECT_FALSE(PathExists(outside + "/Renamed_File.txt"));  // the source's folder is left alone

    // "Replace" of a name that differs from the stored one only in case
    // replaces that entry instead of adding a second one beside it.
    ASSERT_TRUE(WriteFile(outside + "/A.TXT", "replaced!\n"));
    // The tool's update takes only a newer file, and stores times in steps
    // of two seconds: the replacement is a minute newer.
    const struct timeval later[2] = {{time(nullptr) + 60, 0}, {time(nullptr) + 60, 0}};
    ASSERT_EQ(utimes((outside + "/A.TXT").c_str(), later), 0);
    answers.AnswerBox(1);
    ASSERT_TRUE(archive->AddFile(nullptr, (outside + "/A.TXT").c_str(), "t.arj/docs", &item, 0))
        << archive->errorText.c_str();
    // The key keeps the stored spelling "a.txt" although the source was A.TXT; only the size
    // changes, to the 10 bytes of "replaced!\n".
    expected["docs/a.txt"] = 10;
    EXPECT_EQ(Stored(archive_), expected);

    // Adding the archive to itself is refused.
    LHeadlessProgress progress;
    // The refusal is reported through the progress object, not through a box, so no answer is
    // queued for it.
    EXPECT_FALSE(archive->AddFile(&progress, archive_.c_str(), "t.arj/", &item, 0));
    EXPECT_EQ(progress.Errors(), std::vector<std::string>{"You cannot add an archive to itself"});

    // Opening an entry extracts it into the working folder first.
    tessary::test::UrlOpenRecorder opener;
    LArchiveItem entry;
    entry.folder.Set("docs/sub");
    entry.name.Set("with blank.txt");
    EXPECT_EQ(archive->OpenItem(&entry, nullptr), 0);
    ASSERT_EQ(opener.opened().size(), 1u);
    EXPECT_EQ(ReadFile(opener.opened()[0]), std::string(3000, 'w'));
}

TEST(ArjNames, ExtractAllNamesAndFolderPatterns) {
    // The items are allocated here, pass through the collector into the list, and are released by
    // the Clear call below.
    auto item = [](const char* folder, const char* name, bool isFolder) {
        auto* made = new LArchiveItem();
        made->folder.Set(folder);
        made->name.Set(name);
        made->isFolder = isFolder;
        return made;
    };
    LArchiveItem* list = nullptr;
    LArchiveItemCollector collector;
    collector.Add(item("", "full", true));
    collector.Add(item("full", "inner", true));
    collector.Add(item("full/inner", "f.txt", false));
    collector.Add(item("", "empty", true));
    collector.Add(item("empty", "deeper", true));
    collector.Add(item("", "top.txt", false));
    collector.Finish(list);
    const std::vector<std::string> names = LArjNamesToExtractAll(list);
    // Folders with files below them are left out, as the file's path already brings them along.
    // "empty" holds only a folder, so it is named once and stands for "empty/deeper" too.
    // Comparing sets leaves the order open.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"full/inner/f.txt", "top.txt", "empty"}));
    LArchiveItemList::Clear(list);

    // The siblings include the folder's own name. An empty pattern means that no wildcard form
    // picks out this folder alone.
    struct Case {
        const char* folder;
        std::vector<std::string> siblings;
        const char* pattern;
    };
    // For "docs" beside "docz", "doc?" would match both, so the '?' moves one place left to
    // "do?s", and the parent "a/" stays literal. For "x" beside "y" the only candidate "?" matches
    // both and the result is empty, while beside "yy" it fits, since '?' stands for exactly one
    // character.
    const Case cases[] = {
        {"docs", {"docs", "a.txt"}, "doc?"},
        {"a/docs", {"docs", "docz"}, "a/do?s"},
        {"docs", {"docs", "dOcs", "doCs", "dOcS", "Docs"}, ""},
        {"x", {"x", "y"}, ""},
        {"x", {"x", "yy"}, "?"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5\xE6\x9C\xAC"}, "\xE6\x97\xA5*"},
    };
    for (const Case& c : cases) EXPECT_EQ(LArjFolderPattern(c.folder, c.siblings), c.pattern) << c.folder;
}

}  // namespace
