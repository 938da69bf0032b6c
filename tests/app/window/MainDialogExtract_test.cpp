// Extracting through the main window as a user does: real archives of every
// kind made at test time, the Extract Options dialog answered as a person
// would, and the files on disk compared with the source tree by diff -r.
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <algorithm>
#include <functional>
#include <utility>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <cstdlib>
#include <utime.h>

#include <string>
#include <vector>

#include "app/dialogs/ExtractOptionsDialog.h"
#include "app/dialogs/LConvertDialog.h"
#include "app/dialogs/LSplitZipDialog.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LModalDialog.h"
#include "ui/framework/LWindowInteraction.h"

namespace tessary::test {
namespace {

constexpr std::int32_t kPolicyRadios[] = {kOverwriteAllRadio, kOverwriteNewerRadio, kOverwritePromptRadio,
                                          kOverwriteNeverRadio};

class MainDialogExtractTest : public MainWindowFixture {
protected:
    // The next Extract Options dialog is answered with the folder (made
    // first unless asked not to) and the radio button, clicked as a user
    // would.
    void AnswerOptions(const std::string& folder, std::int32_t radio = kOverwriteNeverRadio, bool make = true) {
        if (make) MakeFolders(folder);
        responder.Then([folder, radio, this](LWindow& dialog) {
            shownTitles.emplace_back(dialog.title.c_str());
            dialog.SetControlText(kExtractFolderField, folder.c_str());
            for (std::int32_t id : kPolicyRadios) LButtonSetCheck(&dialog, id, id == radio);
            dialog.SendCommand(kLCommandOK);
        });
    }
    static std::string Diff(const std::string& a, const std::string& b) {
        const ToolRun run = RunTool({"diff", "-r", a, b}, "/");
        return run.exitCode == 0 ? "" : run.output + run.errorOutput + " (exit " + std::to_string(run.exitCode) + ")";
    }
    static bool Exists(const std::string& path) {
        struct stat info = {};
        return lstat(path.c_str(), &info) == 0;
    }

    ScriptedModalResponder responder;
    ScriptedAnswerer answerer;
    UrlOpenRecorder opened;
    std::vector<std::string> shownTitles;
};

TEST_F(MainDialogExtractTest, EveryFormatExtractsWholeAndFromTheTreeRootByteForByte) {
    struct Case {
        std::string archive;
        std::string stem;  // the folder the extraction makes
    };
    const std::vector<Case> cases = {{"t.zip", "t"}, {"t.7z", "t"}, {"t.tar.gz", "t.tar"}, {"t.rar", "t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        Start();
        ASSERT_TRUE(Open(MakeArchive(c.archive)));
        // Extract All.
        const std::string all = dir / (c.archive + "-all");
        AnswerOptions(all);
        window->OnCommand(3032, 0);
        EXPECT_EQ(Diff(source, all + "/" + c.stem), "");
        // Extract Selected with the tree's root chosen in the tree: the whole
        // archive as well.
        const std::string root = dir / (c.archive + "-root");
        LTreeViewSelectItem(window.get(), kMainFolderTree, Root());
        window->OnCommand(3060, 0);
        AnswerOptions(root);
        window->OnCommand(3033, 0);
        EXPECT_EQ(Diff(source, root + "/" + c.stem), "");
        ASSERT_TRUE(responder.ScriptDone());
        // Each success opened the folder it made.
        ASSERT_GE(opened.opened().size(), 2u);
        EXPECT_EQ(std::vector<std::string>(opened.opened().end() - 2, opened.opened().end()),
                  (std::vector<std::string>{all + "/" + c.stem, root + "/" + c.stem}));
        window.reset();
    }
    EXPECT_EQ(shownTitles.front(), "Extract Options - t");
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().front().text;
}

TEST_F(MainDialogExtractTest, SelectedRowsAndATreeFolderExtractJustThem) {
    for (const std::string name : {"t.zip", "t.7z"}) {
        SCOPED_TRACE(name);
        Start();
        ASSERT_TRUE(Open(MakeArchive(name)));
        // Two rows of the root: the folder with all below it, and a file.
        window->OnCommand(3057, 0);
        SelectRows({"docs", "top.txt"});
        window->OnCommand(3062, 0);
        const std::string rows = dir / (name + "-rows");
        AnswerOptions(rows);
        window->OnCommand(3033, 0);
        EXPECT_EQ(Diff(source + "/docs", rows + "/t/docs"), "");
        EXPECT_EQ(Diff(source + "/top.txt", rows + "/t/top.txt"), "");
        EXPECT_FALSE(Exists(rows + "/t/zeta.bin"));
        // A folder chosen in the tree, with the tree active: that folder.
        LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
        ASSERT_TRUE(WaitFor([&] { return Rows() == std::vector<std::string>{"sub", "a.txt"}; }));
        window->OnCommand(3060, 0);
        const std::string folder = dir / (name + "-folder");
        AnswerOptions(folder);
        window->OnCommand(3033, 0);
        EXPECT_EQ(Diff(source + "/docs", folder + "/t/docs"), "");
        EXPECT_FALSE(Exists(folder + "/t/top.txt"));
        // Rows inside that folder keep their paths below it.
        SelectRows({"a.txt"});
        window->OnCommand(3062, 0);
        const std::string inner = dir / (name + "-inner");
        AnswerOptions(inner);
        window->OnCommand(3033, 0);
        EXPECT_EQ(Diff(source + "/docs/a.txt", inner + "/t/a.txt"), "");
        window.reset();
    }
}

TEST_F(MainDialogExtractTest, MoreThan255SelectedItemsAreAllExtracted) {
    const std::string many = dir / "many";
    MakeFolders(many);
    for (int index = 0; index < 300; ++index) {
        ASSERT_TRUE(WriteFile(many + "/f" + std::to_string(index) + ".txt", "item " + std::to_string(index)));
    }
    const std::string archive = dir / "many.zip";
    ASSERT_EQ(RunTool({"sh", "-c", "zip -q -r " + archive + " ."}, many).exitCode, 0);
    Start();
    ASSERT_TRUE(Open(archive));
    window->OnCommand(3009, 0);  // Select All
    ASSERT_EQ(LListViewGetSelectedCount(window.get(), kMainFileList), 300);
    const std::string out = dir / "out";
    AnswerOptions(out);
    window->OnCommand(3033, 0);
    EXPECT_EQ(Diff(many, out + "/many"), "");
}

TEST_F(MainDialogExtractTest, EachOverwritePolicyOfTheDialog) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    struct Case {
        std::int32_t radio;
        std::int64_t existingAge;  // seconds the file on disk is older (-: newer) than the archive's
        int promptAnswer;          // 0: no prompt expected; else the button
        bool replaced;
    };
    const std::vector<Case> cases = {
        {kOverwriteAllRadio, -3600, 0, true},    {kOverwriteNeverRadio, 3600, 0, false},
        {kOverwriteNewerRadio, 3600, 0, true},   {kOverwriteNewerRadio, -3600, 0, false},
        {kOverwritePromptRadio, 0, 1, true},     {kOverwritePromptRadio, 0, 3, false},
    };
    struct stat archived = {};
    ASSERT_EQ(stat((source + "/top.txt").c_str(), &archived), 0);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radio) + " case " + std::to_string(number));
        const std::string destination = dir / ("policy" + std::to_string(number++));
        const std::string existing = destination + "/t/top.txt";
        MakeFolders(destination + "/t");
        ASSERT_TRUE(WriteFile(existing, "mine"));
        struct utimbuf times = {archived.st_mtime - c.existingAge, archived.st_mtime - c.existingAge};
        ASSERT_EQ(utime(existing.c_str(), &times), 0);
        const std::size_t boxesBefore = answerer.boxes().size();
        if (c.promptAnswer != 0) answerer.AnswerBox(c.promptAnswer, true);
        AnswerOptions(destination, c.radio);
        window->OnCommand(3032, 0);
        EXPECT_EQ(ReadFile(existing) == std::string(5000, 't'), c.replaced) << ReadFile(existing).size();
        EXPECT_EQ(Diff(source + "/docs", destination + "/t/docs"), "");
        if (c.promptAnswer != 0) {
            ASSERT_EQ(answerer.boxes().size(), boxesBefore + 1);
            EXPECT_EQ(answerer.boxes().back().headline, "Overwrite File?");
        } else {
            EXPECT_EQ(answerer.boxes().size(), boxesBefore);
        }
        char stored[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Extract", "Overwrite", "", stored);
        const char* expected = c.radio == kOverwriteAllRadio     ? "3"
                               : c.radio == kOverwriteNewerRadio ? "1"
                               : c.radio == kOverwritePromptRadio ? "2"
                                                                 : "0";
        EXPECT_STREQ(stored, expected);
    }
}

TEST_F(MainDialogExtractTest, AFailedExtractionRemovesOnlyTheFolderItMade) {
    Start();
    const std::string archive = MakeArchive("t.zip");
    ASSERT_TRUE(Open(archive));
    // The file goes bad after it was listed: neither engine can extract it.
    ASSERT_TRUE(WriteFile(archive, std::string(4096, 'x')));
    // A destination that did not exist: made by the command, removed again.
    const std::string made = dir / "made/deeper";
    AnswerOptions(made, kOverwriteNeverRadio, false);
    answerer.AnswerBox(1);  // "Create Folder"
    answerer.AnswerBox(1);  // the failure
    window->OnCommand(3032, 0);
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Create New Folder");
    EXPECT_EQ(answerer.boxes()[1].headline, "Extraction fail");
    EXPECT_TRUE(Exists(made)) << "the folder the user agreed to make stays";
    EXPECT_FALSE(Exists(made + "/t"));
    // The user's own folder named like the archive is never removed.
    const std::string mine = dir / "mine";
    MakeFolders(mine + "/t");
    AnswerOptions(mine);
    answerer.AnswerBox(1);
    window->OnCommand(3032, 0);
    ASSERT_EQ(answerer.boxes().size(), 3u);
    EXPECT_EQ(answerer.boxes()[2].headline, "Extraction fail");
    EXPECT_TRUE(Exists(mine + "/t"));
}

TEST_F(MainDialogExtractTest, AZipTheZipEngineCannotUnpackIsExtractedByTheOtherEngine) {
    Start();
    // LZMA inside a zip: listed by the zip engine, which cannot unpack it.
    const std::string archive = dir / "t.zip";
    const ToolRun made = RunTool({"7zz", "a", "-bd", "-tzip", "-mm=LZMA", archive, "docs", "top.txt", "zeta.bin"}, source);
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    ASSERT_TRUE(Open(archive));
    EXPECT_STREQ(window->archive->GetClassName(), "LZipArchive");
    const std::string into = dir / "out";
    AnswerOptions(into);
    window->OnCommand(3032, 0);
    // The user sees the files, whole, and no failure.
    EXPECT_EQ(Diff(source, into + "/t"), "");
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().front().headline;
    ASSERT_FALSE(opened.opened().empty());
    EXPECT_EQ(opened.opened().back(), into + "/t");
    // The window goes on with the engine that could read it.
    EXPECT_STRNE(window->archive->GetClassName(), "LZipArchive");
    EXPECT_EQ(window->currentArchivePath.c_str(), archive);
    // A second extraction takes the working engine at once.
    const std::string again = dir / "again";
    AnswerOptions(again);
    window->OnCommand(3032, 0);
    EXPECT_EQ(Diff(source, again + "/t"), "");
    EXPECT_TRUE(answerer.boxes().empty());
}

// Links whose entries lead out of the destination, with files beneath them,
// a link inside with a file beneath it, and a harmless one: the window's
// Extract writes what the UNZIP word writes, nothing through a link (a file
// beneath a refused link lands in a plain folder, one beneath a kept link is
// refused), no staging folder left, and every refused entry named once, in
// one box. The 7-Zip tool's road leaves the tree the zip engine leaves and
// shows the same one box.
TEST_F(MainDialogExtractTest, LinksLeadingOutAreRefusedAsTheUnzipWordRefusesThem) {
    const std::string outside = dir / "target";
    MakeFolders(outside);
    // The links first, then the files beneath their names, from a second
    // tree where those names are folders.
    const std::string links = dir / "links-tree", files = dir / "files-tree";
    MakeFolders(links);
    for (const char* folder : {"lnk", "rel", "in", "sub"}) MakeFolders(files + "/" + folder);
    ASSERT_EQ(symlink(outside.c_str(), (links + "/lnk").c_str()), 0);
    ASSERT_EQ(symlink("../target", (links + "/rel").c_str()), 0);
    ASSERT_EQ(symlink("/etc/passwd", (links + "/pw").c_str()), 0);
    ASSERT_EQ(symlink("sub", (links + "/in").c_str()), 0);
    ASSERT_EQ(symlink("ok.txt", (links + "/same").c_str()), 0);
    ASSERT_TRUE(WriteFile(links + "/ok.txt", "ok"));
    ASSERT_TRUE(WriteFile(files + "/lnk/evil.txt", "evil"));
    ASSERT_TRUE(WriteFile(files + "/rel/evil2.txt", "evil2"));
    ASSERT_TRUE(WriteFile(files + "/in/through.txt", "through"));
    ASSERT_TRUE(WriteFile(files + "/sub/s.txt", "s"));
    const std::vector<std::string> linkNames = {"lnk", "rel", "pw", "in", "same", "ok.txt"};
    const std::vector<std::string> fileNames = {"lnk/evil.txt", "rel/evil2.txt", "in/through.txt", "sub/s.txt"};
    const struct {
        std::string archive;
        std::vector<std::string> addLinks, addFiles;  // the archive's path and the names follow
    } kinds[] = {
        {"links.zip", {"zip", "-q", "-y"}, {"zip", "-q"}},
        {"links.7z", {"7zz", "a", "-bd", "-snl"}, {"7zz", "a", "-bd"}},
    };
    const auto tree = [](const std::string& root) {
        return RunTool({"sh", "-c", "cd \"$1\" && find . -printf '%p %y %l\\n' | sort", "sh", root}).output;
    };
    std::string zipTree;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.archive);
        const std::string archive = dir / kind.archive;
        std::vector<std::string> argv = kind.addLinks;
        argv.push_back(archive);
        argv.insert(argv.end(), linkNames.begin(), linkNames.end());
        ToolRun made = RunTool(argv, links);
        ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
        argv = kind.addFiles;
        argv.push_back(archive);
        argv.insert(argv.end(), fileNames.begin(), fileNames.end());
        made = RunTool(argv, files);
        ASSERT_EQ(made.exitCode, 0) << made.errorOutput;

        const std::string word = dir / (kind.archive + "-word");
        const ToolRun run = RunTool({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=",
                                     TESSARY_PROGRAM, "UNZIP", "-a", archive, "-d", word});
        ASSERT_EQ(ReadFile(word + "/ok.txt"), "ok") << run.output << run.errorOutput;

        Start();
        ASSERT_TRUE(Open(archive));
        const std::string into = dir / (kind.archive + "-out");
        AnswerOptions(into);
        const std::size_t before = answerer.boxes().size();
        answerer.AnswerBox(1);
        // Under the program's progress window, where an error told as it
        // comes is a box of its own.
        LInstallProgressWindowRunner(true);
        window->OnCommand(3032, 0);
        LInstallProgressWindowRunner(false);
        // The same tree on disk as the word's, and nothing written beside it.
        EXPECT_EQ(tree(into + "/links"), tree(word));
        EXPECT_EQ(Diff(word, into + "/links"), "");
        EXPECT_EQ(RunTool({"ls", "-A", into}).output, "links\n") << "nothing beside the folder";
        EXPECT_EQ(RunTool({"find", into, "-name", "*.temp"}).output, "");
        EXPECT_EQ(tree(outside), ". d \n") << "nothing written through a link";
        EXPECT_EQ(tree(word),
                  ". d \n./in l sub\n./lnk d \n./lnk/evil.txt f \n./ok.txt f \n./rel d \n./rel/evil2.txt f \n"
                  "./same l ok.txt\n./sub d \n./sub/s.txt f \n");
        if (zipTree.empty()) zipTree = tree(word);
        EXPECT_EQ(tree(word), zipTree) << "the zip engine's tree";
        // One box, naming each refused entry once.
        ASSERT_EQ(answerer.boxes().size(), before + 1);
        const std::string said = answerer.boxes().back().text;
        window.reset();
        for (const std::string name : {"\"lnk\"", "\"rel\"", "\"pw\"", "\"in/through.txt\""}) {
            const std::size_t at = said.find(name);
            EXPECT_NE(at, std::string::npos) << name << " in " << said;
            EXPECT_EQ(said.find(name, at + 1), std::string::npos) << name << " once in " << said;
        }
        EXPECT_EQ(said.find("ok.txt"), std::string::npos) << said;
    }
}

// The "Suspicious Path" question shown as the real alert, answered with
// Return as a hurried user would: the entry that climbs out is left out
// (nothing written, nothing to report), and the rest of the archive comes out.
TEST_F(MainDialogExtractTest, ReturnOnTheSuspiciousPathQuestionLeavesTheEntryOut) {
    ASSERT_TRUE(WriteFile(source + "/evil", "evil"));
    const std::string archive = dir / "climb.tar";
    const ToolRun made =
        RunTool({"tar", "cf", archive, "-P", "--transform=s,^evil$,../evil,", "top.txt", "evil"}, source);
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    Start();
    ASSERT_TRUE(Open(archive));
    const std::string into = dir / "out";
    AnswerOptions(into);
    // Every alert that comes up gets Return.
    std::vector<std::string> alerts;
    QTimer returner;
    QObject::connect(&returner, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(TopModalWindow());
        if (box == nullptr || !box->isVisible()) return;
        alerts.push_back(box->text().toStdString());
        QTest::keyClick(box, Qt::Key_Return);
    });
    returner.start(5);
    LInstallWindowInteraction(true);
    window->OnCommand(3032, 0);
    LInstallWindowInteraction(false);
    returner.stop();
    ASSERT_TRUE(responder.ScriptDone());
    EXPECT_EQ(alerts, std::vector<std::string>{"Suspicious Path"}) << "Return skipped the entry, no failure told";
    EXPECT_FALSE(Exists(into + "/evil"));
    EXPECT_FALSE(Exists(dir / "evil"));
    EXPECT_EQ(RunTool({"find", into, "-name", "evil"}).output, "");
    EXPECT_EQ(ReadFile(into + "/climb/top.txt"), std::string(5000, 't'));
}

// While it lives, no file of this process or its children may grow past the
// limit: a write beyond it fails (EFBIG, with SIGXFSZ ignored) as it does on
// a volume that is full or takes no file that large.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_ = {};
    void (*previous_)(int) = nullptr;
};

TEST_F(MainDialogExtractTest, AVolumeThatFillsMidWayKeepsTheFilesWrittenAndNamesTheOneThatFailed) {
    // In the archives' order: a small file, one larger than the volume
    // takes, another small one.
    const std::string small = std::string(4000, 's');
    const std::string big = Noise(400000);
    ASSERT_TRUE(WriteFile(source + "/a-first.txt", small));
    ASSERT_TRUE(WriteFile(source + "/b-big.bin", big));
    ASSERT_TRUE(WriteFile(source + "/c-last.txt", "last"));
    for (const std::string name : {"full.zip", "full.tar.gz", "full.7z"}) {
        SCOPED_TRACE(name);
        Start();
        ASSERT_TRUE(Open(MakeArchive(name, {"a-first.txt", "b-big.bin", "c-last.txt"})));
        const std::string destination = dir / (name + "-out");
        const std::string target = destination + "/" + (name.ends_with(".tar.gz") ? "full.tar" : "full");
        AnswerOptions(destination);
        answerer.AnswerBox(1);
        const std::size_t before = answerer.boxes().size();
        {
            FileSizeLimit limit(100000);
            window->OnCommand(3032, 0);
        }
        ASSERT_TRUE(responder.ScriptDone());
        std::string shown;
        for (std::size_t i = before; i < answerer.boxes().size(); ++i)
            shown += answerer.boxes()[i].headline + ": " + answerer.boxes()[i].text + "\n";
        // One report, of this engine: the other zip engine is not tried on
        // a disk that took no more.
        ASSERT_EQ(answerer.boxes().size(), before + 1) << shown;
        // The zip engine and the 7-Zip tool fail the run; the tar engine
        // goes on past a file too large for the volume and warns.
        const std::string& headline = answerer.boxes()[before].headline;
        EXPECT_TRUE(headline == "Extraction fail" || headline == "Extraction Warning") << shown;
        EXPECT_NE(shown.find("b-big.bin"), std::string::npos) << shown;
        // What was written before stays whole; the file that did not fit
        // is not left behind as if it were complete.
        EXPECT_TRUE(ReadFile(target + "/a-first.txt") == small);
        EXPECT_FALSE(Exists(target + "/b-big.bin")) << "a half-written file is left";
        EXPECT_TRUE(opened.opened().empty()) << "a failure opens no folder";
        window.reset();
    }
}

// The low-disk-space offer, answered by script; the dialog itself is tested
// with the window framework. Each offer takes the next step: its answer,
// given after the files that fill the disk were deleted (as the user would
// free space) when the step says so.
struct LowSpaceScript {
    struct Step {
        int answer;
        bool freeFirst;
    };
    static inline std::vector<Step> steps;
    static inline std::vector<std::string> paths;  // the failed path of each offer
    static inline std::string filler;              // the folder that fills the disk
    static int Choose(LSaveFailureHandler& handler) {
        paths.emplace_back(handler.path.c_str());
        if (steps.empty()) return -1;
        const Step step = steps.front();
        steps.erase(steps.begin());
        if (step.freeFirst) RunTool({"rm", "-rf", filler}, "/");
        return step.answer;
    }
};

// Takes every inode of the small disk's folder but `left`.
void FillInodes(const std::string& folder, int left) {
    MakeFolders(folder);
    std::vector<std::string> made;
    for (int i = 0;; ++i) {
        const std::string name = folder + "/" + std::to_string(i);
        if (!WriteFile(name, "")) break;
        made.push_back(name);
    }
    ASSERT_GT(made.size(), std::size_t(left));
    for (int i = 0; i < left; ++i) {
        ASSERT_EQ(unlink(made.back().c_str()), 0);
        made.pop_back();
    }
}

// Takes the small disk's bytes but about `left` with one file in the folder.
void FillBytes(const std::string& folder, off_t left) {
    MakeFolders(folder);
    const std::string name = folder + "/bytes";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(65536, 'f');
    off_t size = 0;
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
    close(fd);
    ASSERT_EQ(truncate(name.c_str(), std::max<off_t>(0, size - left)), 0);
}

// Stands between the window and the scripted answers: the question whether
// to make the destination, which comes after the size check, first fills
// the small disk (as another program might while the user reads it).
class FillWhenAskedToCreate final : public LInteractionAnswerer {
public:
    explicit FillWhenAskedToCreate(ScriptedAnswerer& answers)
        : answers_(answers), previous_(LSetInteractionAnswerer(this)) {}
    ~FillWhenAskedToCreate() override { LSetInteractionAnswerer(previous_); }
    FillWhenAskedToCreate(const FillWhenAskedToCreate&) = delete;
    FillWhenAskedToCreate& operator=(const FillWhenAskedToCreate&) = delete;

    int AnswerMessageBox(LMessageBoxParams& params) override {
        if (fill && std::string(params.message.c_str()) == "Create New Folder") std::exchange(fill, nullptr)();
        return answers_.AnswerMessageBox(params);
    }
    bool AnswerTextPrompt(LTextPromptParams& params) override { return answers_.AnswerTextPrompt(params); }

    std::function<void()> fill;

private:
    ScriptedAnswerer& answers_;
    LInteractionAnswerer* previous_;
};

// A disk that runs out of room while the files are written (ENOSPC: no
// inode left, or no byte; the size check before the work passed) offers
// what the user can do: Cancel ends with the failure, Try Again after
// freeing space extracts everything, another location starts over in the
// Extract Options dialog. Every engine that writes files: zip, tar, gzip,
// the image reader and the 7-Zip tool. Runs only on the small disk of
// small_disk_run.sh (main_window_extract_small_disk).
TEST_F(MainDialogExtractTest, ADiskWithoutRoomOffersTheLowDiskSpaceChoices) {
    const char* disk = std::getenv("TESSARY_SMALL_DISK");
    if (disk == nullptr) GTEST_SKIP() << "runs on the small disk of main_window_extract_small_disk";
    ASSERT_EQ(RunTool({"sh", "-c", "gzip -c top.txt > " + dir / "t.txt.gz"}, source).exitCode, 0);
    enum Fill { Inodes, Bytes };
    struct Case {
        const char* archive;
        Fill fill;
        std::vector<LowSpaceScript::Step> steps;
        std::string done;      // where the whole tree ends up ("" nowhere)
        std::string headline;  // the box after the offer ("" none)
    } cases[] = {
        {"t.zip", Inodes, {{-1, false}}, "", "Extraction fail"},
        {"t.zip", Inodes, {{303, true}}, "disk", ""},
        {"t.zip", Inodes, {{301, false}}, "other", ""},
        {"t.tar.gz", Inodes, {{303, true}}, "disk", ""},
        {"t.txt.gz", Bytes, {{303, true}}, "disk", ""},
        {"t.iso", Bytes, {{-1, false}}, "", "Extraction fail"},
        {"t.iso", Bytes, {{303, true}}, "disk", ""},
        {"t.7z", Inodes, {{303, true}}, "disk", ""},
        {"t.7z", Bytes, {{-1, false}}, "", "Extraction fail"},
        {"t.7z", Bytes, {{303, true}}, "disk", ""},
    };
    const LSaveFailureChooser previous = LSetSaveFailureChooser(&LowSpaceScript::Choose);
    FillWhenAskedToCreate filling(answerer);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.fill == Inodes ? " inodes" : " bytes") + " answer " +
                     std::to_string(c.steps.front().answer));
        const std::string tag = std::to_string(++round);
        // The destination is made after the disk filled: its inodes all
        // taken but four (the destination, the archive's folder and two
        // more), or its bytes but one page.
        const std::string onDisk = std::string(disk) + "/out" + tag;
        LowSpaceScript::filler = std::string(disk) + "/fill" + tag;
        filling.fill = [&c] {
            if (c.fill == Inodes) {
                FillInodes(LowSpaceScript::filler, 4);
            } else {
                FillBytes(LowSpaceScript::filler, 4096);
            }
        };
        LowSpaceScript::steps = c.steps;
        LowSpaceScript::paths.clear();
        Start();
        const std::string archive = std::string(c.archive) == "t.txt.gz" ? dir / c.archive : MakeArchive(c.archive);
        ASSERT_TRUE(Open(archive));
        const std::string stem = std::string(c.archive) == "t.tar.gz" ? "t.tar"
                                 : std::string(c.archive) == "t.txt.gz" ? "t.txt"
                                                                       : "t";
        const std::string other = dir / ("other" + tag);
        AnswerOptions(onDisk, kOverwriteAllRadio, false);
        answerer.AnswerBox(1);  // "Create Folder"
        if (c.done == "other") AnswerOptions(other);
        if (!c.headline.empty()) answerer.AnswerBox(1);
        const std::size_t before = answerer.boxes().size();
        window->OnCommand(3032, 0);
        ASSERT_TRUE(responder.ScriptDone());
        EXPECT_FALSE(filling.fill) << "the disk was never filled";
        EXPECT_EQ(LowSpaceScript::paths, std::vector<std::string>{onDisk + "/" + stem}) << "offered once";
        std::string shown;
        for (std::size_t i = before; i < answerer.boxes().size(); ++i) shown += answerer.boxes()[i].headline + "\n";
        EXPECT_EQ(shown, "Create New Folder\n" + (c.headline.empty() ? "" : c.headline + "\n"));
        const std::string whole = std::string(c.archive) == "t.txt.gz" ? source + "/top.txt" : source;
        const std::string wholeAt = std::string(c.archive) == "t.txt.gz" ? "/t.txt" : "";
        if (c.done == "disk") {
            EXPECT_EQ(Diff(whole, onDisk + "/" + stem + wholeAt), "");
        }
        if (c.done == "other") {
            EXPECT_EQ(Diff(whole, other + "/" + stem + wholeAt), "");
        }
        window.reset();
        RunTool({"rm", "-rf", LowSpaceScript::filler, onDisk}, "/");
    }
    LSetSaveFailureChooser(previous);
}

// Changing an archive, converting it and splitting it on a disk that runs
// out of room (no byte or no inode left; the checks before the work pass)
// offer the same choices: Try Again after freeing space does the work,
// Cancel reports the failure as before, another location lets the user
// choose another place (the Convert and Split dialogs stay open; an archive
// being changed has no other place, so the add ends as with Cancel). The
// archive the work started from is byte for byte what it was, and no half
// file is left beside it. Runs only on the small disk of small_disk_run.sh
// (main_window_extract_small_disk).
TEST_F(MainDialogExtractTest, ChangingAnArchiveOnAFullDiskOffersTheChoicesAndLosesNothing) {
    const char* disk = std::getenv("TESSARY_SMALL_DISK");
    if (disk == nullptr) GTEST_SKIP() << "runs on the small disk of main_window_extract_small_disk";
    SettingsWriteStringCurrentUser("Settings", "DontShowAddSuccess", "1");
    SettingsWriteStringCurrentUser("Settings", "DontShowSplitzipExplaination", "1");
    // The added file, and a file that packs small but takes 1 MiB in a tar.
    ASSERT_TRUE(WriteFile(dir / "new.bin", Noise(300000)));
    ASSERT_TRUE(WriteFile(source + "/plain.txt", std::string(1 << 20, 'p')));
    // A zip of noise, larger than the split's 1 MB parts.
    MakeFolders(dir / "noise");
    ASSERT_TRUE(WriteFile(dir / "noise/noise.bin", Noise(1500000)));
    ASSERT_EQ(RunTool({"zip", "-q0", dir / "big.zip", "noise.bin"}, dir / "noise").exitCode, 0);
    enum Change { Add, Convert, Split };
    enum Fill { Inodes, Bytes };
    struct Case {
        const char* what;
        Change change;
        const char* archive;
        Fill fill;
        LowSpaceScript::Step step;
        std::string headline;  // the box after the offer ("" none)
        bool done;             // the work is complete on the small disk
    } cases[] = {
        // The add's own size check counts bytes only: its disk runs out of
        // inodes.
        {"add, cancel", Add, "t.zip", Inodes, {-1, false}, "Error", false},
        {"add, try again", Add, "t.zip", Inodes, {303, true}, "", true},
        {"add, another location", Add, "t.zip", Inodes, {301, false}, "Error", false},
        {"add to a 7z, try again", Add, "t.7z", Inodes, {303, true}, "", true},
        {"convert, try again", Convert, "t.zip", Bytes, {303, true}, "", true},
        {"convert, cancel: kept in Documents", Convert, "t.zip", Bytes, {-1, false}, "Write Failure", false},
        {"convert, another location", Convert, "t.zip", Bytes, {301, false}, "", false},
        {"split, try again", Split, "big.zip", Bytes, {303, true}, "", true},
        {"split, cancel", Split, "big.zip", Bytes, {-1, false}, "Split Process Error", false},
    };
    const LSaveFailureChooser previous = LSetSaveFailureChooser(&LowSpaceScript::Choose);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = "c" + std::to_string(++round);
        const std::string work = std::string(disk) + "/" + tag;
        MakeFolders(work);
        const std::string made = std::string(c.archive) == "big.zip"
                                     ? dir / c.archive
                                     : MakeArchive(c.archive, {"docs", "top.txt", "zeta.bin", "plain.txt"});
        const std::string archive = work + "/" + c.archive;
        ASSERT_EQ(RunTool({"cp", made, archive}, "/").exitCode, 0);
        const std::string before = ReadFile(archive);
        const std::string target = c.change == Convert ? work + "/t.tar" : work + "/big-split.zip";
        Start();
        ASSERT_TRUE(Open(archive));
        LowSpaceScript::filler = std::string(disk) + "/fill" + tag;
        if (c.fill == Inodes) {
            FillInodes(LowSpaceScript::filler, 0);
        } else {
            FillBytes(LowSpaceScript::filler, c.change == Split ? 262144 : 65536);
        }
        LowSpaceScript::steps = {c.step};
        LowSpaceScript::paths.clear();
        if (!c.headline.empty()) answerer.AnswerBox(1);
        const std::size_t boxesBefore = answerer.boxes().size();
        switch (c.change) {
        case Add: {
            LStringList dropped;
            dropped.Add((dir / "new.bin").c_str());
            window->AddDroppedFiles(dropped);
            break;
        }
        case Convert:
            responder.Then([&](LWindow& dialog) {
                dialog.SetControlText(kConvertPathId, target.c_str());
                dialog.SendCommand(kLCommandOK);
                if (!dialog.destroying) dialog.SendCommand(kLCommandCancel);
            });
            window->OnCommand(3121, 0);  // Convert to tar
            break;
        case Split:
            responder.Then([&](LWindow& dialog) {
                LPullDownListSelect(&dialog, kSplitSizeListId, kSplitCustomIndex);
                dialog.SendCommand(kSplitSizeListId);
                dialog.SetControlText(kSplitCustomFieldId, "1");
                dialog.SendCommand(kSplitCustomFieldId);
                dialog.SendCommand(kLCommandOK);
                if (!dialog.destroying) dialog.SendCommand(kLCommandCancel);
            });
            window->OnCommand(3022, 0);
            break;
        }
        ASSERT_TRUE(responder.ScriptDone());
        const std::string offeredFor = c.change == Add ? archive : target;
        EXPECT_EQ(LowSpaceScript::paths, std::vector<std::string>{offeredFor}) << "offered once";
        std::string shown;
        for (std::size_t i = boxesBefore; i < answerer.boxes().size(); ++i)
            shown += answerer.boxes()[i].headline + "\n";
        EXPECT_EQ(shown, c.headline.empty() ? "" : c.headline + "\n");
        window.reset();
        // The archive the work started from is as it was, unless the add
        // completed; then its peer reads it whole with the new file.
        if (c.change == Add && c.done) {
            const ToolRun test = RunTool({"7zz", "t", archive}, "/");
            EXPECT_EQ(test.exitCode, 0) << test.output;
            EXPECT_NE(RunTool({"7zz", "l", archive}, "/").output.find("new.bin"), std::string::npos);
        } else {
            EXPECT_TRUE(ReadFile(archive) == before) << "the archive changed";
        }
        if (c.change == Convert) {
            EXPECT_EQ(Exists(target), c.done);
            if (c.done) {
                EXPECT_EQ(RunTool({"7zz", "t", target}, "/").exitCode, 0);
            }
        }
        if (c.change == Split) {
            EXPECT_EQ(Exists(work + "/big-split.z01") && Exists(target), c.done);
            EXPECT_EQ(Exists(work + "/big-split.z01") || Exists(target), c.done) << "parts of a failed split are left";
        }
        // Nothing half-written beside it: the archive and what the work made.
        const ToolRun left = RunTool({"ls", "-A", work}, "/");
        std::string expected = std::string(c.archive) + "\n";
        if (c.change == Convert && c.done) expected = "t.tar\nt.zip\n";
        if (c.change == Split && c.done) expected = "big-split.z01\nbig-split.zip\nbig.zip\n";
        EXPECT_EQ(left.output, expected);
        RunTool({"rm", "-rf", LowSpaceScript::filler, work}, "/");
    }
    LSetSaveFailureChooser(previous);
}

// The size check before the work, with the destination's free space short
// of the archive's 20 KiB (a small disk filled but 8 KiB): the answers of the
// low-disk-space offer in the Extract Options path and in the direct path.
TEST_F(MainDialogExtractTest, TheAnswersOfTheLowDiskSpaceOfferBeforeTheWork) {
    const char* disk = std::getenv("TESSARY_SMALL_DISK");
    if (disk == nullptr) GTEST_SKIP() << "runs on the small disk of main_window_extract_small_disk";
    struct Case {
        const char* what;
        bool direct;
        LowSpaceScript::Step step;
        int optionsShown;          // Extract Options dialogs (the second is cancelled)
        std::vector<std::string> writeError;  // the buttons of "Write Error" (none: not shown)
        int writeErrorAnswer;
        bool extracted;
    } cases[] = {
        {"cancel ends", false, {-1, false}, 1, {}, 0, false},
        {"space freed: the dialog again", false, {303, true}, 2, {}, 0, false},
        {"still short: Write Error, Cancel ends", false, {303, false}, 1, {"Change Destination", "Cancel"}, 2, false},
        {"still short: Write Error, Change Destination", false, {303, false}, 2, {"Change Destination", "Cancel"}, 1,
         false},
        {"temporary files deleted, still short", false, {304, false}, 1, {"Change Destination", "Cancel"}, 2, false},
        {"another location: the dialog again", false, {301, false}, 2, {}, 0, false},
        {"direct, still short: Write Error ends", true, {303, false}, 0, {"OK"}, 1, false},
        {"direct, space freed: extracted", true, {303, true}, 0, {}, 0, true},
    };
    const LSaveFailureChooser previous = LSetSaveFailureChooser(&LowSpaceScript::Choose);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = "b" + std::to_string(++round);
        const std::string onDisk = std::string(disk) + "/out" + tag;
        MakeFolders(onDisk);
        LowSpaceScript::filler = std::string(disk) + "/fill" + tag;
        FillBytes(LowSpaceScript::filler, 8192);
        LowSpaceScript::steps = {c.step};
        LowSpaceScript::paths.clear();
        Start();
        ASSERT_TRUE(Open(MakeArchive("t.zip")));
        shownTitles.clear();
        if (c.direct) {
            window->SetControlText(kMainExtractToField, onDisk.c_str());
        } else {
            AnswerOptions(onDisk, kOverwriteNeverRadio, false);
            if (c.optionsShown > 1) {
                responder.Then([this](LWindow& dialog) {
                    shownTitles.emplace_back(dialog.title.c_str());
                    dialog.SendCommand(kLCommandCancel);
                });
            }
        }
        const std::size_t before = answerer.boxes().size();
        if (!c.writeError.empty()) answerer.AnswerBox(c.writeErrorAnswer);
        if (c.direct && c.extracted) answerer.AnswerBox(1);  // the direct path tells its success
        window->OnCommand(c.direct ? 3113 : 3032, 0);
        ASSERT_TRUE(responder.ScriptDone());
        EXPECT_EQ(LowSpaceScript::paths, std::vector<std::string>{onDisk}) << "offered once, for the destination";
        EXPECT_EQ(int(shownTitles.size()), c.optionsShown);
        if (c.direct && c.extracted) {
            ASSERT_EQ(answerer.boxes().size(), before + 1);
            EXPECT_EQ(answerer.boxes()[before].headline, "Extraction Successful");
        } else if (c.writeError.empty()) {
            EXPECT_EQ(answerer.boxes().size(), before);
        } else {
            ASSERT_EQ(answerer.boxes().size(), before + 1);
            EXPECT_EQ(answerer.boxes()[before].headline, "Write Error");
            EXPECT_EQ(answerer.boxes()[before].text,
                      "The destination drive has insufficient free space.  Please select a different destination.");
            EXPECT_EQ(answerer.boxes()[before].buttons, c.writeError);
        }
        EXPECT_EQ(Diff(source, onDisk + "/t").empty(), c.extracted);
        window.reset();
        RunTool({"rm", "-rf", LowSpaceScript::filler, onDisk}, "/");
    }
    LSetSaveFailureChooser(previous);
}

// A zip in parts (name.z01, name.z02, name.zip) as zip -s makes it: the
// window joins the parts first, then extracts or opens an item; the joined
// copy is private and goes when the archive closes.
TEST_F(MainDialogExtractTest, AZipInPartsIsJoinedBeforeExtractAndOpenItem) {
    ASSERT_TRUE(WriteFile(source + "/noise.bin", Noise(300000)));
    const ToolRun zip = RunTool({"zip", "-qr", "-s", "100k", dir / "parts.zip", "docs", "top.txt", "zeta.bin",
                                 "noise.bin"},
                                source);
    ASSERT_EQ(zip.exitCode, 0) << zip.errorOutput;
    ASSERT_TRUE(Exists(dir / "parts.z02"));
    const std::string part1 = ReadFile(dir / "parts.z01");
    const std::string last = ReadFile(dir / "parts.zip");
    SettingsWriteStringCurrentUser("Settings", "DontShowSplitzipExplaination", "1");
    Start();
    ASSERT_TRUE(Open(dir / "parts.zip"));
    ASSERT_TRUE(window->archive->multiVolume);
    const std::string all = dir / "all";
    AnswerOptions(all);
    window->OnCommand(3032, 0);
    ASSERT_TRUE(responder.ScriptDone());
    EXPECT_EQ(Diff(source, all + "/parts"), "");
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;

    // Open Item on a file of the last part.
    SelectRows({"noise.bin"});
    window->OnCommand(3072, 0);
    ASSERT_EQ(opened.opened().size(), 2u);  // the extraction's folder, then the item
    const std::string item = opened.opened()[1];
    EXPECT_EQ(Diff(source + "/noise.bin", item), "");
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;

    // The parts are untouched, and the joined copy leaves with the archive.
    const std::string joined = window->archive->path.c_str();
    EXPECT_EQ(joined, dir / "parts.zip");
    window.reset();
    const ToolRun left = RunTool({"sh", "-c", "find \"$HOME\" \"${XDG_CACHE_HOME:-$HOME/.cache}\" -name '*.tempzip'"});
    EXPECT_EQ(left.output, "");
    EXPECT_TRUE(ReadFile(dir / "parts.z01") == part1 && ReadFile(dir / "parts.zip") == last);

    // A part gone once the archive is open: the join says which, and
    // nothing else is tried or made.
    Start();
    ASSERT_TRUE(Open(dir / "parts.zip"));
    ASSERT_EQ(unlink((dir / "parts.z01").c_str()), 0);
    const std::string none = dir / "none";
    AnswerOptions(none);
    answerer.AnswerBox(1);
    window->OnCommand(3032, 0);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Combine Failed");
    EXPECT_NE(answerer.boxes()[0].text.find("Part 1 "), std::string::npos) << answerer.boxes()[0].text;
    EXPECT_FALSE(Exists(none + "/parts"));
}

// A destination that cannot be made, given up on, is not kept as the extract
// location: the settings keep the last one that worked.
TEST_F(MainDialogExtractTest, AnImpossibleDestinationGivenUpLeavesTheLastGoodLocation) {
    const std::string good = dir / "good";
    MakeFolders(good);
    ASSERT_TRUE(WriteFile(dir / "plain.txt", "x"));
    const std::string impossible = dir / "plain.txt/out";  // below a file: no one can make it
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "Extract Options");
        SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", good.c_str());
        Start();
        ASSERT_TRUE(Open(MakeArchive("t.zip")));
        if (direct) {
            window->SetControlText(kMainExtractToField, impossible.c_str());
        } else {
            AnswerOptions(impossible, kOverwriteNeverRadio, false);
            answerer.AnswerBox(1);  // "Create Folder"
        }
        answerer.AnswerBox(2);  // "Error Creating Folder": Cancel
        window->OnCommand(direct ? 3113 : 3032, 0);
        ASSERT_TRUE(responder.ScriptDone());
        ASSERT_FALSE(answerer.boxes().empty());
        EXPECT_EQ(answerer.boxes().back().headline, "Error Creating Folder");
        char stored[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", stored);
        EXPECT_EQ(std::string(stored), good);
        window.reset();
    }
}

TEST_F(MainDialogExtractTest, TheLargeButtonExtractsOnceAndAOneRowListSelectsItsRow) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("one.zip", {"top.txt"})));
    const std::string destination = dir / "direct";
    window->SetControlText(kMainExtractToField, destination.c_str());
    answerer.AnswerBox(2);  // "File(s) successfully extracted": OK
    window->OnCommand(3154, 0);
    EXPECT_TRUE(window->extractButtonPressed);
    window->OnCommand(3153, 0);
    window->OnCommand(3140, 0);  // the click after the release
    EXPECT_FALSE(window->extractButtonPressed);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "File(s) successfully extracted");
    EXPECT_EQ(Diff(source + "/top.txt", destination + "/one/top.txt"), "");

    // The Extract tool with one row and nothing selected: that row.
    window->OnCommand(3046, 0);
    const std::string viaTool = dir / "tool";
    AnswerOptions(viaTool);
    window->OnCommand(3031, 0);
    EXPECT_EQ(LListViewGetSelectedCount(window.get(), kMainFileList), 1);
    EXPECT_EQ(Diff(source + "/top.txt", viaTool + "/one/top.txt"), "");
}

// An archive whose own path is long (315 bytes, and nearly the system's
// 4,095) opens, lists, extracts and changes in the window: zip, 7z and tar
// made by their tools.
TEST_F(MainDialogExtractTest, ArchivesUnderLongFoldersOpenListExtractAndChange) {
    SettingsWriteStringCurrentUser("Settings", "ConfirmRemove", "0");
    for (const std::size_t length : {315u, 3990u}) {
        // Folders of at most 200 bytes up to exactly that length.
        std::string folder = dir.path();
        while (folder.size() < length) {
            const std::size_t room = length - folder.size() - 1;
            folder += "/" + std::string(room <= 200 ? room : room - 200 >= 2 ? 200 : room - 2, 'l');
        }
        ASSERT_EQ(folder.size(), length);
        MakeFolders(folder);
        for (const std::string kind : {"zip", "7z", "tar.gz"}) {
            SCOPED_TRACE(std::to_string(length) + " " + kind);
            const std::string archive = MakeArchive(folder.substr(dir.path().size() + 1) + "/s." + kind);
            Start();
            ASSERT_TRUE(Open(archive)) << (answerer.boxes().empty() ? "" : answerer.boxes().back().text);
            std::vector<std::string> rows = Rows();
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));

            const std::string out = dir / ("out-" + std::to_string(length) + "-" + kind);
            AnswerOptions(out);
            window->OnCommand(3032, 0);
            EXPECT_TRUE(responder.ScriptDone());
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().back().text;
            EXPECT_EQ(Diff(source, out + (kind == "tar.gz" ? "/s.tar" : "/s")), "");

            SelectRows({"top.txt"});
            window->activePane = kMainFileList;
            window->RemoveItems();
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().back().text;
            const ToolRun peer = RunTool({"bsdtar", "-tf", archive});
            EXPECT_EQ(peer.exitCode, 0) << peer.errorOutput;
            EXPECT_EQ(peer.output.find("top.txt"), std::string::npos) << peer.output;
            EXPECT_NE(peer.output.find("docs/sub/b.txt"), std::string::npos) << peer.output;
            window.reset();
        }
    }
}

}  // namespace
}  // namespace tessary::test
