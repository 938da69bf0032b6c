// The command words of the built program, run as a process without any
// display on files made at test time, their results checked with the peers'
// own tools: the lines on standard output, the exit statuses, and what is
// (and is not) left on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/codecs/LBase64.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/settings/Settings.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/memory/LByteBuffer.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/CutZip.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/net/FakeSmtpServer.h"
#include "tests/support/DamagedTar.h"

using namespace tessary::test;

namespace {

struct WordRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output, line by line
    std::string errorOutput;
};

// Runs the program in the folder with the arguments and no display at all
// (with the dynamic loader's list of the files it loads on standard error
// when asked).
WordRun RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                   bool listLoadedFiles = false, const char* program = TESSARY_PROGRAM,
                   const char* display = "") {
    LToolCommand command;
    command.argv = {program};
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    command.environment = {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    if (listLoadedFiles) command.environment.push_back({"LD_DEBUG", "files"});
    command.workingFolder = folder;
    command.timeoutMs = 120000;
    LWaitHandler nobody;
    const LToolResult result = LRunTool(command, nobody);
    WordRun run;
    if (result.end == LToolEnd::Exited) run.exitCode = result.exitCode;
    std::size_t start = 0;
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos) end = result.output.size();
        run.lines.push_back(result.output.substr(start, end - start));
        start = end + 1;
    }
    run.errorOutput = result.errorOutput;
    return run;
}

using Lines = std::vector<std::string>;

// The decoded bytes of the (first) attachment of a message as it came on the wire.
std::string AttachmentOf(const std::string& message) {
    const std::size_t disposition = message.find("attachment");
    if (disposition == std::string::npos) return std::string();
    const std::size_t begin = message.find("\r\n\r\n", disposition) + 4;
    const std::size_t end = message.find("\r\n--", begin);
    std::string encoded;
    for (char c : message.substr(begin, end - begin)) {
        if (c != '\r' && c != '\n') encoded += c;
    }
    LByteBuffer decoded;
    Base64Decode(encoded.c_str(), encoded.size(), &decoded);
    return std::string(reinterpret_cast<const char*>(decoded.data), decoded.length);
}

// Points the e-mail settings at the server.
void UseMailServer(const FakeSmtpServer& server) {
    for (const auto& [name, value] : std::map<std::string, std::string>{{"SetViewed", "1"},
                                                                        {"DefaultsSet", "1"},
                                                                        {"UseAppleMail", "0"},
                                                                        {"UseSendMail", "0"},
                                                                        {"SendDirect", "0"},
                                                                        {"UseSMTPHost", "1"},
                                                                        {"ReplyToEmail", "me@example.org"},
                                                                        {"MailSMTPHost", server.HostPort()}}) {
        ASSERT_TRUE(SettingsWriteStringCurrentUser(kEmailSettingsSection, name.c_str(), value.c_str()));
    }
}

class CommandWords : public ::testing::Test {
protected:
    // A tree of a few files: a text, an empty file, noise in a sub-folder
    // and a name with a blank.
    std::string MakeTree(const std::string& name) {
        const std::string root = folder / name;
        MakeFolders(root + "/sub/deeper");
        EXPECT_TRUE(WriteFile(root + "/read me.txt", std::string(3000, 'a') + "end\n"));
        EXPECT_TRUE(WriteFile(root + "/empty", ""));
        EXPECT_TRUE(WriteFile(root + "/sub/noise.bin", Noise(20000, 7)));
        EXPECT_TRUE(WriteFile(root + "/sub/deeper/note.txt", "note\n"));
        return root;
    }
    ToolRun Tool(const std::vector<std::string>& argv) { return RunTool(argv, folder.path()); }
    std::string At(const std::string& name) { return folder / name; }
    // diff -r exit status.
    int Diff(const std::string& a, const std::string& b) { return Tool({"diff", "-r", a, b}).exitCode; }

    ScopedTempDir folder;
};

TEST_F(CommandWords, ZipMakesOneArchiveFromFoldersAndFilesThePeersRead) {
    MakeTree("tree");
    ASSERT_TRUE(WriteFile(At("single.txt"), "single\n"));
    // Relative paths are the working folder's; a list stops at the next option.
    WordRun run = RunProgram(folder.path(), {"zip", "-A", "made/out.zip", "-f", "tree/", "single.txt", "-cT"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, Lines{"Made " + At("made/out.zip") + "."});
    const ToolRun listing = Tool({"unzip", "-Z1", "made/out.zip"});
    EXPECT_NE(listing.output.find("tree/read me.txt\n"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("tree/sub/deeper/note.txt\n"), std::string::npos);
    EXPECT_NE(listing.output.find("single.txt\n"), std::string::npos);
    EXPECT_EQ(Tool({"unzip", "-tq", "made/out.zip"}).exitCode, 0);
    MakeFolders(At("check"));
    Tool({"unzip", "-q", "made/out.zip", "-d", "check"});
    EXPECT_EQ(Diff(At("tree"), At("check/tree")), 0);

    // An archive that exists stays without "-o" and is replaced with it.
    run = RunProgram(folder.path(), {"ZIP", "-a", "made/out.zip", "-f", "single.txt"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"Archive already exists. Aborted."});
    EXPECT_NE(Tool({"unzip", "-Z1", "made/out.zip"}).output.find("tree/"), std::string::npos);
    run = RunProgram(folder.path(), {"ZIP", "-a", "made/out.zip", "-f", "single.txt", "-o"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, Lines{"Replaced " + At("made/out.zip") + "."});
    EXPECT_EQ(Tool({"unzip", "-Z1", "made/out.zip"}).output, "single.txt\n");

    // Nothing to add makes no archive, and says so in the status.
    run = RunProgram(folder.path(), {"ZIP", "-a", "none.zip", "-f", "nothing-here"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(PathExists(At("none.zip")));

    // With a password the archive is encrypted at the end.
    run = RunProgram(folder.path(), {"ZIP", "-a", "locked.zip", "-p", "pw1", "-f", "single.txt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, (Lines{"Made " + At("locked.zip") + ".", "The password for this archive added."}));
    EXPECT_NE(Tool({"unzip", "-tq", "locked.zip"}).exitCode, 0);
    EXPECT_EQ(Tool({"unzip", "-tq", "-P", "pw1", "locked.zip"}).exitCode, 0);
}

TEST_F(CommandWords, EachCompressionLetterReachesItsLevel) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the text\n";
    ASSERT_TRUE(WriteFile(At("text.txt"), text));
    // What zlib makes of the text at each level, through perl's zlib binding.
    const char* script =
        "use Compress::Raw::Zlib; local $/; open(F, '<', $ARGV[0]) or die; my $t = <F>; "
        "for my $l (1, 3, 6, 7, 9) { my $d = Compress::Raw::Zlib::Deflate->new(-Level => $l, "
        "-WindowBits => -15, -MemLevel => 8, -AppendOutput => 1); my $o = ''; $d->deflate($t, $o); "
        "$d->flush($o); print \"$l \", length($o), \"\\n\"; }";
    const ToolRun reference = Tool({"perl", "-e", script, "text.txt"});
    ASSERT_EQ(reference.exitCode, 0) << reference.errorOutput;
    std::map<char, std::string> sizeAtLevel;
    for (std::size_t at = 0; at + 2 < reference.output.size();) {
        const std::size_t end = reference.output.find('\n', at);
        sizeAtLevel[reference.output[at]] = reference.output.substr(at + 2, end - at - 2);
        at = end + 1;
    }
    // "-cx" fastest (1), "-cf" fast (3), "-cs" small (7), "-ct" smallest (9),
    // any other letter normal (6); the letter is taken as it is.
    const std::map<std::string, char> levels = {{"-cx", '1'}, {"-cf", '3'}, {"-cn", '6'},
                                                {"-cX", '6'}, {"-cs", '7'}, {"-ct", '9'}};
    for (const auto& [letter, level] : levels) {
        SCOPED_TRACE(letter);
        const std::string archive = "level" + letter + ".zip";
        ASSERT_EQ(RunProgram(folder.path(), {"ZIP", "-a", archive, "-f", "text.txt", letter}).exitCode, 0);
        EXPECT_EQ(Tool({"unzip", "-tq", archive}).exitCode, 0);
        const std::string info = Tool({"zipinfo", "-v", archive}).output;
        const std::size_t at = info.find("  compressed size:");
        ASSERT_NE(at, std::string::npos);
        const std::size_t digits = info.find_first_of("0123456789", at);
        EXPECT_EQ(info.substr(digits, info.find(' ', digits) - digits), sizeAtLevel[level]);
    }
}

TEST_F(CommandWords, UnzipExtractsEveryFormatIntoAFolderPerArchive) {
    const std::string source = MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "a.zip", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"7zz", "a", "-bso0", "b.7z", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"tar", "czf", "c.tar.gz", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"genisoimage", "-quiet", "-R", "-J", "-o", "e.iso", "-graft-points", "tree/=tree"}).exitCode, 0);
    // Rar: nothing on the system writes it; the fixture holds the same files.
    std::vector<rar::Entry> entries;
    for (const auto& [path, what] : TreeContents(source, "tree/")) {
        rar::Entry entry;
        entry.name = path;
        entry.folder = what == "d";
        if (!entry.folder) entry.data = what.substr(2);
        entries.push_back(entry);
    }
    entries.insert(entries.begin(), rar::Entry{"tree", "", true});
    ASSERT_TRUE(WriteFile(At("d.rar"), rar::Rar5Archive(entries)));

    // Five archives, one target folder: each gets a folder of its own title.
    const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", "a.zip", "b.7z", "c.tar.gz", "d.rar", "e.iso",
                                                  "-d", "out", "-m", "-o"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    Lines expected;
    for (const char* name : {"a.zip", "b.7z", "c.tar.gz", "d.rar", "e.iso"}) {
        expected.push_back("Extracted " + At(name) + ".");
    }
    EXPECT_EQ(run.lines, expected);
    for (const char* title : {"a", "b", "c.tar", "d", "e"}) {
        SCOPED_TRACE(title);
        EXPECT_EQ(Diff(source, At("out/") + title + "/tree"), 0);
    }

    // Without "-o" a file that is there stays as it was.
    ASSERT_TRUE(WriteFile(At("out/a/tree/empty"), "mine"));
    EXPECT_EQ(RunProgram(folder.path(), {"extract", "-a", "a.zip", "-d", "out", "-m"}).exitCode, 0);
    EXPECT_EQ(ReadFile(At("out/a/tree/empty")), "mine");
    EXPECT_EQ(RunProgram(folder.path(), {"EXTRACT", "-a", "a.zip", "-d", "out", "-m", "-o"}).exitCode, 0);
    EXPECT_EQ(ReadFile(At("out/a/tree/empty")), "");
}

TEST_F(CommandWords, FailuresPrintTheirLineAndEndWithStatusOne) {
    MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "good.zip", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"zip", "-qr", "-P", "right", "locked.zip", "tree"}).exitCode, 0);
    std::string damaged = ReadFile(At("good.zip"));
    damaged.resize(damaged.size() / 2);
    ASSERT_TRUE(WriteFile(At("damaged.zip"), std::string(200, 'x') + damaged.substr(200)));
    MakeFolders(At("readonly"));
    ASSERT_EQ(chmod(At("readonly").c_str(), 0500), 0);
    const bool asRoot = geteuid() == 0;

    struct Case {
        std::vector<std::string> arguments;
        std::string line;
        std::string leftAlone;  // a folder that must not appear (or stay empty)
    };
    const std::vector<Case> cases = {
        {{"UNZIP", "-a", "missing.zip", "-d", "out1"}, "Failed to extract " + At("missing.zip") + ".", "out1"},
        {{"UNZIP", "-a", "locked.zip", "-p", "wrong", "-d", "out2"}, "Failed to extract " + At("locked.zip") + ".",
         "out2"},
        // No password at all: nobody is asked, the archive fails.
        {{"UNZIP", "-a", "locked.zip", "-d", "out3"}, "Failed to extract " + At("locked.zip") + ".", "out3"},
        {{"UNZIP", "-a", "damaged.zip", "-d", "out4"}, "Failed to extract " + At("damaged.zip") + ".", "out4"},
        {{"DECRYPT", "-a", "locked.zip", "-p", "wrong"}, "Failed to remove the password from " + At("locked.zip") + ".",
         ""},
        {{"CONVERT", "-a", "missing.7z", "-d", "conv"}, "Failed to extract " + At("missing.7z"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2]);
        const WordRun run = RunProgram(folder.path(), c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
        EXPECT_EQ(run.lines, Lines{c.line});
        if (!c.leftAlone.empty()) {
            EXPECT_FALSE(PathExists(At(c.leftAlone)));
        }
    }
    // The locked archive is as it was.
    EXPECT_EQ(Tool({"unzip", "-tq", "-P", "right", "locked.zip"}).exitCode, 0);

    if (!asRoot) {
        const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", "good.zip", "-d", "readonly/x"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.lines, Lines{"Failed to extract " + At("good.zip") + "."});
        EXPECT_TRUE(FolderEntries(At("readonly")).empty());
    }
    // A target that is a file cannot hold anything either, even for root.
    ASSERT_TRUE(WriteFile(At("plain"), "x"));
    const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", "good.zip", "-d", "plain"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"Failed to extract " + At("good.zip") + "."});

    // Options missing: nothing is done, status 2.
    EXPECT_EQ(RunProgram(folder.path(), {"UNZIP", "-a", "good.zip"}).exitCode, 2);
    EXPECT_EQ(RunProgram(folder.path(), {"ENCRYPT", "-a", "good.zip", "-p"}).exitCode, 2);
    chmod(At("readonly").c_str(), 0700);
}

// Entries UNZIP refuses (a link leading out of the destination, a name
// climbing out of it) are each named once on standard error: a zip's each on
// a line of its own as it comes, and no summary repeating them; the rest of
// the archive comes out and the word fails.
TEST_F(CommandWords, RefusedEntriesAreNamedOnceEach) {
    MakeFolders(At("links"));
    ASSERT_EQ(symlink("/etc/passwd", At("links/pw").c_str()), 0);
    ASSERT_EQ(symlink("../x", At("links/rel").c_str()), 0);
    ASSERT_TRUE(WriteFile(At("links/ok.txt"), "ok"));
    const std::string climbing = "import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr('../evil', 'evil')\n"
                                 "    z.writestr('ok.txt', 'ok')\n";
    ASSERT_EQ(Tool({"python3", "-c", climbing, At("climb.zip")}).exitCode, 0);
    const std::string links = At("links");
    ASSERT_EQ(RunTool({"zip", "-q", "-y", At("one.zip"), "pw", "ok.txt"}, links).exitCode, 0);
    ASSERT_EQ(RunTool({"zip", "-q", "-y", At("two.zip"), "pw", "rel", "ok.txt"}, links).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "-bd", "-bso0", "-snl", At("one.7z"), "pw", "ok.txt"}, links).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "-bd", "-bso0", "-snl", At("two.7z"), "pw", "rel", "ok.txt"}, links).exitCode, 0);
    // Each refused entry is told on a line of its own, whichever engine
    // extracts.
    const struct {
        std::string archive;
        std::vector<std::string> refused;
    } cases[] = {
        {"climb.zip", {"../evil"}},
        {"one.zip", {"pw"}},
        {"two.zip", {"pw", "rel"}},
        {"one.7z", {"pw"}},
        {"two.7z", {"pw", "rel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string out = At("out-" + c.archive);
        const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", c.archive, "-d", out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.lines, Lines{"Failed to extract " + At(c.archive) + "."});
        EXPECT_EQ(ReadFile(out + "/ok.txt"), "ok");
        const std::string& said = run.errorOutput;
        std::size_t lines = 0;
        for (char ch : said) lines += ch == '\n' ? 1 : 0;
        EXPECT_EQ(lines, c.refused.size()) << said;
        for (const std::string& name : c.refused) {
            const std::string quoted = "\"" + name + "\"";
            const std::size_t at = said.find(quoted);
            EXPECT_NE(at, std::string::npos) << name << " in " << said;
            EXPECT_EQ(said.find(quoted, at + 1), std::string::npos) << name << " once in " << said;
        }
    }
}

// A volume that fills while the files come out: a small tmpfs of its own in
// a user and mount namespace (no privileges needed where the kernel allows
// them). The files written before stay whole, the one that did not fit is
// not left behind, and the reason names it.
TEST_F(CommandWords, AVolumeThatFillsMidWayKeepsWhatWasWrittenAndNamesTheFileThatFailed) {
    MakeFolders(At("src"));
    ASSERT_TRUE(WriteFile(At("src/a-first.txt"), std::string(4000, 's')));
    ASSERT_TRUE(WriteFile(At("src/b-big.bin"), Noise(600000, 3)));
    ASSERT_TRUE(WriteFile(At("src/c-last.txt"), "last"));
    for (const std::string name : {"full.zip", "full.tar.gz", "full.7z"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> make =
            name.ends_with(".zip")  ? std::vector<std::string>{"zip", "-q", At(name), "a-first.txt", "b-big.bin", "c-last.txt"}
            : name.ends_with(".7z") ? std::vector<std::string>{"7zz", "a", "-bd", At(name), "a-first.txt", "b-big.bin", "c-last.txt"}
                                    : std::vector<std::string>{"tar", "czf", At(name), "a-first.txt", "b-big.bin", "c-last.txt"};
        ASSERT_EQ(RunTool(make, At("src")).exitCode, 0);
        const char* script =
            // The folder is there before: a folder the word made itself goes
            // again after a failure, one that was there keeps what came.
            "mkdir -p vol && mount -t tmpfs -o size=256k tmpfs vol && mkdir vol/out || exit 77\n"
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$1\" UNZIP -a \"$2\" -d vol/out\n"
            "echo \"status $?\"\n"
            "cmp -s src/a-first.txt vol/out/a-first.txt && echo 'first whole'\n"
            "[ -e vol/out/b-big.bin ] && echo 'big left'\n"
            "ls -A vol/out | grep -v -x -e a-first.txt -e b-big.bin -e c-last.txt | sed 's/^/stray /'\n"
            "exit 0\n";
        const ToolRun run = Tool({"unshare", "-rm", "sh", "-c", script, "sh", TESSARY_PROGRAM, At(name)});
        if (run.exitCode == 77 || (run.exitCode != 0 && run.output.find("status") == std::string::npos))
            GTEST_SKIP() << "no private mount namespace here: " << run.errorOutput;
        EXPECT_NE(run.output.find("Failed to extract " + At(name) + "."), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("status 1"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("first whole"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("big left"), std::string::npos) << "a half-written file is left";
        EXPECT_EQ(run.output.find("stray "), std::string::npos) << run.output;
        EXPECT_NE(run.errorOutput.find("The disk is full"), std::string::npos) << run.errorOutput;
        EXPECT_NE(run.errorOutput.find("b-big.bin"), std::string::npos) << run.errorOutput;
    }
}

TEST_F(CommandWords, EncryptAndDecryptChangeThePasswordOfEachArchive) {
    MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "one.zip", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"zip", "-qr", "two.zip", "tree"}).exitCode, 0);
    // One password for two archives.
    WordRun run = RunProgram(folder.path(), {"Encrypt", "-a", "one.zip", "two.zip", "-p", "s3cret"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, (Lines{"Password added for " + At("one.zip") + ".", "Password added for " + At("two.zip") + "."}));
    for (const char* name : {"one.zip", "two.zip"}) {
        EXPECT_NE(Tool({"unzip", "-tq", name}).exitCode, 0);
        EXPECT_EQ(Tool({"unzip", "-tq", "-P", "s3cret", name}).exitCode, 0);
    }
    run = RunProgram(folder.path(), {"DECRYPT", "-a", "one.zip", "-p", "s3cret"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, Lines{"Password removed from " + At("one.zip") + "."});
    EXPECT_EQ(Tool({"unzip", "-tq", "one.zip"}).exitCode, 0);
    // The password given with UNZIP opens the other without a question.
    run = RunProgram(folder.path(), {"UNZIP", "-a", "two.zip", "-p", "s3cret", "-d", "out"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(Diff(At("tree"), At("out/tree")), 0);
}

TEST_F(CommandWords, SplitWritesPartsTheZipToolJoins) {
    MakeTree("tree");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteFile(At("tree/part" + std::to_string(i)), Noise(40000, 30 + i)));
    ASSERT_EQ(Tool({"zip", "-qr", "whole.zip", "tree"}).exitCode, 0);
    MakeFolders(At("parts"));

    WordRun run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "parts/set.zip", "-z", "65535"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"The splitsize must be greater than 64KB (65536 bytes)"});
    run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "parts/set.zip", "-z", "99999999"});
    EXPECT_EQ(run.lines, Lines{"Invalid split file size. Must be less than the archive size."});
    run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "nowhere/set.zip", "-z", "65536"});
    EXPECT_EQ(run.lines, Lines{"Invalid save location. The output drive and/or folder does not exist."});
    run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "parts/ bad", "-z", "65536"});
    EXPECT_EQ(run.lines, Lines{"Invalid file name. Cannot be empty or contain invalid characters (\\/:*?\"<>|)."});
    EXPECT_TRUE(FolderEntries(At("parts")).empty());

    // ".zip" is added to an output without it.
    run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "parts/set", "-z", "65536"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, Lines{"Split " + At("whole.zip") + " into " + At("parts/set.zip") + "."});
    ASSERT_TRUE(PathExists(At("parts/set.z01")));
    ASSERT_TRUE(PathExists(At("parts/set.zip")));
    ASSERT_EQ(RunTool({"zip", "-q", "-s", "0", "set.zip", "--out", "joined.zip"}, At("parts")).exitCode, 0);
    EXPECT_EQ(Tool({"unzip", "-tq", "parts/joined.zip"}).exitCode, 0);

    // UNZIP joins the parts first.
    run = RunProgram(folder.path(), {"UNZIP", "-a", "parts/set.zip", "-d", "unsplit"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, Lines{"Extracted " + At("parts/set.zip") + "."});
    EXPECT_EQ(Diff(At("tree"), At("unsplit/tree")), 0);

    // Without "-o" an output that exists is kept and the archive skipped.
    const std::string before = ReadFile(At("parts/set.zip"));
    run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "parts/set.zip", "-z", "70000"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"The output file already exists"});
    EXPECT_EQ(ReadFile(At("parts/set.zip")), before);
    run = RunProgram(folder.path(), {"SPLIT", "-a", "whole.zip", "-s", "parts/set.zip", "-z", "70000", "-o"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_NE(ReadFile(At("parts/set.zip")), before);
}

TEST_F(CommandWords, ConvertMakesZipsOfTheSameTreesFromPrivateFolders) {
    const std::string source = MakeTree("tree");
    ASSERT_EQ(Tool({"7zz", "a", "-bso0", "a.7z", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"tar", "czf", "b.tgz", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"zip", "-qr", "c.zip", "tree"}).exitCode, 0);
    // What a run left in the caches folder under the archive's name (as an
    // older version kept it) is never packed into the new zip.
    LShortString caches;
    ASSERT_TRUE(GetCachesFolder(caches));
    MakeFolders(std::string(caches.c_str()) + "/a.7z");
    ASSERT_TRUE(WriteFile(std::string(caches.c_str()) + "/a.7z/stray.txt", "left over"));
    MakeFolders(At("zips"));

    WordRun run = RunProgram(folder.path(), {"CONVERT", "-a", "a.7z", "b.tgz", "c.zip", "-d", "zips", "zips", "zips"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, (Lines{"Converted " + At("a.7z") + " to " + At("zips/a.zip") + ".", "Converted " + At("b.tgz") + " to " + At("zips/b.zip") + "."}));
    EXPECT_EQ(FolderEntries(At("zips")), (std::set<std::string>{"a.zip", "b.zip"}));  // c.zip is one already
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        const std::string out = At(std::string("x") + name);
        MakeFolders(out);
        EXPECT_EQ(Tool({"unzip", "-q", At("zips/") + name + ".zip", "-d", out}).exitCode, 0);
        EXPECT_EQ(Diff(source, out + "/tree"), 0);
        EXPECT_FALSE(PathExists(out + "/stray.txt"));
    }
    // The password of an encrypted archive (its names too, or only its
    // entries) is given before it is read, and the new zip keeps it: every
    // entry is encrypted with it.
    ASSERT_EQ(Tool({"7zz", "a", "-bso0", "-ppw", "-mhe=on", "enc.7z", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"7zz", "a", "-bso0", "-ppw", "entries.7z", "tree"}).exitCode, 0);
    for (const std::string name : {"enc", "entries"}) {
        SCOPED_TRACE(name);
        run = RunProgram(folder.path(), {"CONVERT", "-a", name + ".7z", "-p", "pw", "-d", "zips"});
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        EXPECT_EQ(run.lines, Lines{"Converted " + At(name + ".7z") + " to " + At("zips/" + name + ".zip") + "."});
        // zipinfo marks an encrypted entry with a capital letter ("B", "T").
        const std::string info = Tool({"zipinfo", "zips/" + name + ".zip"}).output;
        int entries = 0;
        for (std::size_t at = 0, end; (end = info.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = info.substr(at, end - at);
            if (line.size() < 40 || (line[0] != '-' && line[0] != 'd')) continue;
            ++entries;
            const std::string fields = line.substr(0, 40);
            EXPECT_TRUE(fields.find(" B") != std::string::npos || fields.find(" T") != std::string::npos) << line;
        }
        EXPECT_GT(entries, 3) << info;
        EXPECT_NE(Tool({"unzip", "-tq", "-P", "wrong", "zips/" + name + ".zip"}).exitCode, 0);
        const std::string out = At("x" + name);
        MakeFolders(out);
        EXPECT_EQ(Tool({"unzip", "-q", "-P", "pw", "zips/" + name + ".zip", "-d", out}).exitCode, 0);
        EXPECT_EQ(Diff(source, out + "/tree"), 0);
    }

    // An existing target stays without "-o"; MERGE is the same word.
    ASSERT_TRUE(WriteFile(At("zips/a.zip"), "mine"));
    run = RunProgram(folder.path(), {"MERGE", "-a", "a.7z", "-d", "zips"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadFile(At("zips/a.zip")), "mine");
    run = RunProgram(folder.path(), {"MERGE", "-a", "a.7z", "-d", "zips", "-o"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Tool({"unzip", "-tq", "zips/a.zip"}).exitCode, 0);
    // Nothing of the runs is left in the caches folder.
    for (const std::string& name : FolderEntries(caches.c_str())) {
        EXPECT_NE(name.rfind("a.7z.", 0), 0u) << name;
        EXPECT_NE(name.rfind("b.tgz.", 0), 0u) << name;
    }
}

TEST_F(CommandWords, EmailSendsOneMessagePerAttachmentThroughTheServer) {
    FakeSmtpServer server;
    UseMailServer(server);
    const std::string first = Noise(5000, 1), second = Noise(3000, 2);
    ASSERT_TRUE(WriteFile(At("first.zip"), first));
    ASSERT_TRUE(WriteFile(At("second.bin"), second));
    // A file of the user's named like a lock file beside the attachment stays.
    ASSERT_TRUE(WriteFile(At("first.lck"), "the user's"));

    WordRun run = RunProgram(folder.path(), {"EMAIL", "-a", "first.zip", "second.bin", "-e", "a@example.org",
                                             "b@example.org,c@example.org", "-s", "One", "Two", "-b", "Hi", "Ho"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.lines, Lines{});
    EXPECT_EQ(ReadFile(At("first.lck")), "the user's");
    const std::vector<std::string> messages = server.Messages();
    ASSERT_EQ(messages.size(), 2u);
    const std::pair<const std::string*, const char*> expected[] = {{&first, "Subject: One"}, {&second, "Subject: Two"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& message = messages[i];
        EXPECT_NE(message.find(expected[i].second), std::string::npos);
        EXPECT_EQ(AttachmentOf(message), *expected[i].first);
    }

    run = RunProgram(folder.path(), {"EMAIL", "-a", "first.zip"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"You must enter an email address"});
    run = RunProgram(folder.path(), {"EMAIL", "-a", "first.zip", "-e", "not an address"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"Email address is invalid"});
    EXPECT_EQ(server.Messages().size(), 2u);
}

// EMAIL reads the e-mail settings and writes none of them; it sends
// nothing without a sender, and nothing in clear where the settings ask for
// TLS and the server offers no encryption.
TEST_F(CommandWords, EmailKeepsTheSettingsAndSendsOnlyAsTheyAsk) {
    FakeSmtpServer server;
    UseMailServer(server);
    ASSERT_TRUE(WriteFile(At("a.zip"), Noise(2000, 3)));
    LShortString config;
    ASSERT_TRUE(GetConfigFolder(config));
    const std::string settingsFolder = std::string(config.c_str()) + "/tessary";
    // The "Email" section as it is on disk (a start of the program keeps
    // records of its own in another one).
    const auto settings = [&] {
        std::string email;
        for (const std::string& name : FolderEntries(settingsFolder)) {
            const std::string text = ReadFile(settingsFolder + "/" + name);
            for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
                if (text.compare(at, 6, "Email/") == 0) email += text.substr(at, end + 1 - at);
            }
        }
        return email;
    };
    struct Case {
        const char* what;
        std::map<std::string, std::string> set;
        int exitCode;
        std::string said;  // in a line of standard output or on standard error
        std::size_t messages;
    };
    const std::vector<Case> cases = {
        {"no TLS asked for", {{"UseSSL", "0"}}, 0, "", 1},
        {"TLS asked for", {{"UseSSL", "1"}}, 1, "offers no encrypted connection", 0},
        {"no sender", {{"UseSSL", "0"}, {"ReplyToEmail", ""}}, 1, "no sender address is set", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] : c.set) {
            ASSERT_TRUE(SettingsWriteStringCurrentUser(kEmailSettingsSection, name.c_str(), value.c_str()));
        }
        const std::string before = settings();
        const std::size_t sent = server.Messages().size();
        const std::size_t said = server.Transcript().size();
        const WordRun run = RunProgram(folder.path(), {"EMAIL", "-a", "a.zip", "-e", "you@example.org"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput;
        std::string all = run.errorOutput;
        for (const std::string& line : run.lines) all += line + "\n";
        EXPECT_NE(all.find(c.said), std::string::npos) << all;
        EXPECT_EQ(server.Messages().size(), sent + c.messages);
        EXPECT_EQ(settings(), before);
        const std::vector<std::string> transcript = server.Transcript();
        for (std::size_t i = said; i < transcript.size() && c.messages == 0; ++i) {
            EXPECT_EQ(transcript[i].rfind("C: MAIL FROM", 0), std::string::npos) << transcript[i];
        }
    }
}

TEST_F(CommandWords, StartUpFormsWorkWithoutADisplayAndKeepTheListFile) {
    MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "arch.zip", "tree"}).exitCode, 0);
    // "-extract": into a folder named after the archive, beside it.
    WordRun run = RunProgram(folder.path(), {"-extract", "arch.zip"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(Diff(At("tree"), At("arch/tree")), 0);
    // Nobody sees a window: no folder is opened, and standard error holds
    // nothing of a toolkit.
    EXPECT_EQ(run.errorOutput, "");
    EXPECT_TRUE(run.lines.empty()) << testing::PrintToString(run.lines);
    // An encrypted archive with nobody to give its password: the program
    // ends (it does not wait), with status 1 and no folder made.
    ASSERT_EQ(Tool({"zip", "-qr", "-P", "pw", "locked.zip", "tree"}).exitCode, 0);
    run = RunProgram(folder.path(), {"-extract", "locked.zip"});
    EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
    EXPECT_FALSE(PathExists(At("locked")));

    // "-add" with a list file named like a command word: an operand, not a word.
    ASSERT_TRUE(WriteFile(At("added.txt"), "added\n"));
    ASSERT_TRUE(WriteFile(At("split"), At("added.txt")));
    run = RunProgram(folder.path(), {"-add", "arch.zip", "split"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_NE(Tool({"unzip", "-Z1", "arch.zip"}).output.find("added.txt\n"), std::string::npos);
    EXPECT_EQ(ReadFile(At("split")), At("added.txt"));

    // "-compress": a new archive named after the one listed folder, beside it.
    ASSERT_TRUE(WriteFile(At("list"), At("tree")));
    run = RunProgram(folder.path(), {"-compress", "list"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(Tool({"unzip", "-tq", "tree.zip"}).exitCode, 0);
    EXPECT_TRUE(PathExists(At("list")));
}

// Each part of a split set is a message of its own, whether or not
// anything else knows the set: the word finds the parts beside the file.
TEST_F(CommandWords, EmailOfASplitSetSendsEveryPartInAMessageOfItsOwn) {
    FakeSmtpServer server;
    UseMailServer(server);
    ASSERT_TRUE(WriteFile(At("big.bin"), Noise(150000, 5)));
    ASSERT_EQ(Tool({"zip", "-q", "-0", "-s", "64k", "set.zip", "big.bin"}).exitCode, 0);
    ASSERT_TRUE(PathExists(At("set.z02")));
    ASSERT_FALSE(PathExists(At("set.z03")));

    const WordRun run = RunProgram(folder.path(), {"EMAIL", "-a", "set.zip", "-e", "a@example.org", "-s", "Set",
                                                   "-b", "The parts"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    const std::vector<std::string> messages = server.Messages();
    ASSERT_EQ(messages.size(), 3u);
    const char* parts[] = {"set.z01", "set.z02", "set.zip"};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(parts[k]);
        const std::string subject = "Subject: Set (Part " + std::to_string(k + 1) + " of 3)";
        EXPECT_NE(messages[k].find(subject), std::string::npos);
        EXPECT_EQ(AttachmentOf(messages[k]), ReadFile(At(parts[k])));
    }
}

// "-o" replaces an archive only with a complete new one: whatever fails
// leaves the old archive as it was and nothing beside it.
TEST_F(CommandWords, ZipReplacesAnArchiveOnlyWithACompleteNewOne) {
    ASSERT_TRUE(WriteFile(At("good.txt"), "good\n"));
    const bool asRoot = geteuid() == 0;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // after "ZIP -a <case>/old.zip"
        bool readOnlyFolder;
        int exitCode;
        Lines lines;  // empty: any line naming the cause
    };
    const std::vector<Case> cases = {
        {"only-missing", {"-o", "-f", "nothing-here"}, false, 1, {}},
        {"one-missing", {"-o", "-f", "good.txt", "nothing-here"}, false, 1, {}},
        {"read-only", {"-o", "-f", "good.txt"}, true, 1, {}},
        {"replaced", {"-o", "-f", "good.txt"}, false, 0, {"Replaced " + At("replaced/old.zip") + "."}},
        // The old archive goes as the new one, password and all, takes its
        // place: that is when it is told.
        {"replaced-locked",
         {"-o", "-p", "pw", "-f", "good.txt"},
         false,
         0,
         {"Replaced " + At("replaced-locked/old.zip") + ".", "The password for this archive added."}},
        {"kept", {"-f", "good.txt"}, false, 1, {"Archive already exists. Aborted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnlyFolder && asRoot) continue;
        const std::string caseFolder = At(c.name);
        MakeFolders(caseFolder);
        ASSERT_TRUE(WriteFile(caseFolder + "/old.txt", "old\n"));
        ASSERT_EQ(RunTool({"zip", "-qj", "old.zip", "old.txt"}, caseFolder).exitCode, 0);
        unlink((caseFolder + "/old.txt").c_str());
        const std::string before = ReadFile(caseFolder + "/old.zip");
        if (c.readOnlyFolder) {
            ASSERT_EQ(chmod(caseFolder.c_str(), 0500), 0);
        }

        std::vector<std::string> arguments = {"ZIP", "-a", std::string(c.name) + "/old.zip"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const WordRun run = RunProgram(folder.path(), arguments);
        chmod(caseFolder.c_str(), 0700);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput;
        EXPECT_EQ(FolderEntries(caseFolder), std::set<std::string>{"old.zip"});
        if (c.exitCode == 0) {
            EXPECT_EQ(run.lines, c.lines);
            EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "pw", "old.zip"}, caseFolder).exitCode, 0);
            EXPECT_EQ(RunTool({"unzip", "-Z1", "old.zip"}, caseFolder).output, "good.txt\n");
            continue;
        }
        EXPECT_EQ(ReadFile(caseFolder + "/old.zip"), before);
        if (!c.lines.empty()) {
            EXPECT_EQ(run.lines, c.lines);
        } else {
            ASSERT_EQ(run.lines.size(), 1u) << run.errorOutput;
            EXPECT_EQ(std::find(run.lines.begin(), run.lines.end(), "Done."), run.lines.end());
        }
    }

    // The archive inside the folder added: neither the old archive nor the
    // folder its replacement is built in goes into the new one.
    MakeFolders(At("own"));
    ASSERT_TRUE(WriteFile(At("own/a.txt"), "a\n"));
    ASSERT_EQ(RunTool({"zip", "-q", "own/old.zip", "own/a.txt"}, folder.path()).exitCode, 0);
    const WordRun own = RunProgram(folder.path(), {"ZIP", "-a", "own/old.zip", "-o", "-f", "own"});
    EXPECT_EQ(own.exitCode, 0) << own.errorOutput;
    EXPECT_EQ(RunTool({"unzip", "-Z1", "own/old.zip"}, folder.path()).output, "own/a.txt\n");
    EXPECT_EQ(FolderEntries(At("own")), (std::set<std::string>{"a.txt", "old.zip"}));
}

// A failure of a word or of a form that ends the program says what went
// wrong, naming the file, and ends with a status other than 0; a form
// refused for what it lacks (status 2) says it on standard error alone.
TEST_F(CommandWords, FailingFormsAndWordsNameTheirCause) {
    MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "arch.zip", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"7zz", "a", "-bd", "-bb0", "s.7z", "tree"}).exitCode, 0);
    MakeFolders(At("conv"));
    ASSERT_TRUE(WriteFile(At("conv/s.zip"), "the user's"));
    ASSERT_TRUE(WriteFile(At("empty-list"), "\t\n"));
    MakeFolders(At("readonly"));
    ASSERT_EQ(chmod(At("readonly").c_str(), 0500), 0);
    const std::string before = ReadFile(At("arch.zip"));

    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // what a line of the output names
        bool needsUser;     // only an unprivileged user cannot write the folder
    };
    const std::vector<Case> cases = {
        {{"-add", "arch.zip", "missing-list"}, "missing-list", false},
        {{"-compress", "missing-list"}, "missing-list", false},
        {{"-add", "arch.zip", "empty-list"}, "empty-list", false},
        {{"-compress", "empty-list"}, "empty-list", false},
        {{"-add", "arch.zip"}, "list file", false},
        {{"CONVERT", "-a", "s.7z", "-d", "conv"}, "conv/s.zip", false},
        {{"ZIP", "-a", "readonly/new.zip", "-f", "tree"}, "readonly", true},
        // A listed path that is not there, and one too long to be taken.
        {{"-compress", "missing-entry-list"}, "nothing-here", false},
        {{"-compress", "long-list"}, "too long to be added", false},
        {{"ZIP", "-a", "long.zip", "-f", "long"}, "too long to be added", false},
        // The folders the word makes for its archive go again when it fails.
        {{"ZIP", "-a", "made/deeper/long.zip", "-f", "long"}, "too long to be added", false},
    };
    ASSERT_TRUE(WriteFile(At("missing-entry-list"), At("tree") + "\t" + At("nothing-here")));
    // A file whose path is 4,095 bytes long: the system holds it, an archive's
    // records (which keep room for a folder's '/') do not.
    std::string deep = At("long");
    while (4095 - deep.size() > 250) deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(4095 - deep.size() - 1 - 6, 'e');
    MakeFolders(deep);
    ASSERT_TRUE(WriteFile(deep + "/f.txt", "far down\n"));
    ASSERT_TRUE(WriteFile(At("long/near.txt"), "near\n"));
    ASSERT_TRUE(WriteFile(At("long-list"), At("long")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        if (c.needsUser && geteuid() == 0) continue;
        const WordRun run = RunProgram(folder.path(), c.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.exitCode, -1);
        bool named = false;
        for (const std::string& line : run.lines) named = named || line.find(c.named) != std::string::npos;
        if (run.exitCode == 2) {
            EXPECT_TRUE(run.lines.empty()) << testing::PrintToString(run.lines);
            named = run.errorOutput.find(c.named) != std::string::npos;
        }
        EXPECT_TRUE(named) << testing::PrintToString(run.lines) << run.errorOutput;
    }
    chmod(At("readonly").c_str(), 0700);
    EXPECT_EQ(ReadFile(At("arch.zip")), before);
    // The failed lists made no archive beside their files.
    EXPECT_FALSE(PathExists(At("long.zip")));
    EXPECT_FALSE(PathExists(At("made")));
    EXPECT_EQ(ReadFile(At("conv/s.zip")), "the user's");
    EXPECT_TRUE(FolderEntries(At("readonly")).empty());

    // The forms are taken in any case, without a display too.
    const WordRun run = RunProgram(folder.path(), {"-EXTRACT", "arch.zip"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(Diff(At("tree"), At("arch/tree")), 0);
}

// Nothing that runs without a window loads a window library: each word,
// each form that ends the program, the process modes and the benchmark's
// listing, seen through the dynamic loader's own list of what it loads.
TEST_F(CommandWords, RunsWithoutAWindowLoadNoWindowLibrary) {
    MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "arch.zip", "tree"}).exitCode, 0);
    // Big enough for parts of the smallest size a split takes.
    MakeFolders(At("bigtree"));
    ASSERT_TRUE(WriteFile(At("bigtree/noise.bin"), Noise(200000, 11)));
    ASSERT_EQ(Tool({"zip", "-qr", "big.zip", "tree", "bigtree"}).exitCode, 0);
    ASSERT_EQ(Tool({"7zz", "a", "-bd", "-bb0", "s.7z", "tree"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(At("list"), At("tree/empty")));
    MakeFolders(At("conv"));
    MakeFolders(At("merged"));
    MakeFolders(At("here"));
    ASSERT_TRUE(WriteFile(At("here/in place.txt"), "in place\n"));
    ASSERT_EQ(Tool({"zip", "-qj", "here.zip", "here/in place.txt"}).exitCode, 0);
    FakeSmtpServer server;
    UseMailServer(server);
    // What a run of ENCRYPT or DECRYPT leaves: every entry encrypted, or none.
    const auto encryptedEntries = [this] {
        const std::string listing = Tool({"7zz", "l", "-slt", At("arch.zip")}).output;
        const auto count = [&listing](const char* text) {
            std::size_t n = 0;
            for (std::size_t at = listing.find(text); at != std::string::npos; at = listing.find(text, at + 1)) ++n;
            return n;
        };
        // The first "Path = " is the archive's own.
        return std::make_pair(count("Encrypted = +"), count("\nPath = ") - 1);
    };
    // Each run's end: a run that stopped at its arguments, before its work,
    // would show nothing about what the work loads.
    struct Run {
        std::vector<std::string> arguments;
        int exitCode;
        std::string made;                     // what the work leaves behind, where it does
        std::function<bool()> workDone = {};  // or what shows the work was done
    };
    const std::vector<Run> runs = {
        {{"ZIP", "-a", "new.zip", "-f", "tree"}, 0, "new.zip"},
        {{"unzip", "-a", "arch.zip", "-d", "out"}, 0, "out/tree/sub/deeper/note.txt"},
        {{"EXTRACT", "-a", "arch.zip", "-d", "out2"}, 0, "out2/tree/read me.txt"},
        {{"CONVERT", "-a", "s.7z", "-d", "conv"}, 0, "conv/s.zip"},
        {{"MERGE", "-a", "s.7z", "-d", "merged"}, 0, "merged/s.zip"},
        {{"ENCRYPT", "-a", "arch.zip", "-p", "pw"}, 0, "",
         [&] {
             const auto [encrypted, entries] = encryptedEntries();
             return entries > 0 && encrypted == entries;
         }},
        {{"DECRYPT", "-a", "arch.zip", "-p", "pw"}, 0, "",
         [&] { return encryptedEntries().first == 0 && Tool({"unzip", "-tq", At("arch.zip")}).exitCode == 0; }},
        {{"SPLIT", "-a", "big.zip", "-s", "parts.zip", "-z", "65536"}, 0, "parts.z01"},
        {{"EMAIL", "-a", "arch.zip", "-e", "a@example.org"}, 0, "", [&] { return server.Messages().size() == 1; }},
        {{"-extract", "arch.zip"}, 0, "arch/tree/sub/noise.bin"},
        {{"-extractip", "here.zip"}, 0, "in place.txt"},
        {{"-compress", "list"}, 0, "tree/empty.zip"},
        {{"-add", "arch.zip", "list"}, 0, "",
         [&] { return Tool({"unzip", "-Z1", At("arch.zip")}).output.find("\nempty\n") != std::string::npos; }},
        {{"-crashhandler"}, 0, ""},
        {{"-exe", "NoSuchTask"}, 1, ""},
        {{"-elevated", "x"}, 1, ""},
        {{"-call_launchctl_script", "x"}, 1, ""},
        // A prefix below a file: refused before anything is copied.
        {{"-installinto", At("list") + "/prefix"}, 1, ""},
        {{"-installrelated"}, 0, ""},
        // A start that needs a window says so without loading one.
        {{"arch.zip"}, 1, ""},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.arguments[0]);
        const WordRun run = RunProgram(folder.path(), r.arguments, true);
        EXPECT_EQ(run.exitCode, r.exitCode) << testing::PrintToString(run.lines);
        if (!r.made.empty()) {
            EXPECT_TRUE(PathExists(At(r.made))) << r.made;
        }
        if (r.workDone) {
            EXPECT_TRUE(r.workDone());
        }
        // The loader did report (the C library is among its files) ...
        EXPECT_NE(run.errorOutput.find("libc.so"), std::string::npos);
        // ... and no window library.
        EXPECT_EQ(run.errorOutput.find("libQt6"), std::string::npos);
        EXPECT_EQ(run.errorOutput.find("libtessary-window"), std::string::npos);
    }
    // A word on a desktop (a display named) works without a window all the same.
    const WordRun onDesktop = RunProgram(folder.path(), {"UNZIP", "-a", "here.zip", "-d", "desk"}, true,
                                         TESSARY_PROGRAM, ":0");
    EXPECT_EQ(onDesktop.exitCode, 0);
    EXPECT_TRUE(PathExists(At("desk/in place.txt")));
    EXPECT_NE(onDesktop.errorOutput.find("libc.so"), std::string::npos);
    EXPECT_EQ(onDesktop.errorOutput.find("libQt6"), std::string::npos);
    EXPECT_EQ(onDesktop.errorOutput.find("libtessary-window"), std::string::npos);
    // Every benchmark command that draws nothing.
    ASSERT_EQ(Tool({"tar", "-cf", "t.tar", "tree"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(At("names"), "tree/empty\n"));
    ASSERT_TRUE(WriteFile(At("added"), "read me.txt\n"));
    ASSERT_TRUE(WriteFile(At("values.json"), "{\"a\": [1, 2, {\"b\": null}]}"));
    const std::vector<std::vector<std::string>> benchRuns = {
        {"list", "arch.zip"},
        {"list-tar", "t.tar"},
        {"extract", "arch.zip", "bench-out"},
        {"extract", "arch.zip", "bench-some", "names"},
        {"delete", "big.zip", "names"},
        {"add", "big.zip", At("tree"), "added"},
        {"json", "values.json"},
    };
    for (const std::vector<std::string>& arguments : benchRuns) {
        SCOPED_TRACE("tessary-bench " + arguments[0]);
        const WordRun run = RunProgram(folder.path(), arguments, true, TESSARY_BENCH);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput.substr(run.errorOutput.size() > 2000 ? run.errorOutput.size() - 2000 : 0);
        EXPECT_NE(run.errorOutput.find("libc.so"), std::string::npos);
        EXPECT_EQ(run.errorOutput.find("libQt6"), std::string::npos);
    }
}

// The system libraries that only some work needs (TLS and digests, xz,
// bzip2, the resolver) are loaded by that work, not by every start: a zip's
// extraction and listing load none of them, an xz or bzip2 tar loads its own.
TEST_F(CommandWords, LibrariesThatOnlySomeWorkNeedsAreLoadedByThatWork) {
    const std::string source = MakeTree("tree");
    ASSERT_EQ(Tool({"zip", "-qr", "a.zip", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"tar", "cJf", "x.tar.xz", "tree"}).exitCode, 0);
    ASSERT_EQ(Tool({"tar", "cjf", "y.tar.bz2", "tree"}).exitCode, 0);
    const std::vector<std::string> onDemand = {"libssl.so", "libcrypto.so", "liblzma.so", "libbz2.so", "libresolv.so"};

    const WordRun zip = RunProgram(folder.path(), {"UNZIP", "-a", "a.zip", "-d", "out", "-m", "-o"}, true);
    EXPECT_EQ(zip.exitCode, 0);
    EXPECT_EQ(Diff(source, At("out/a/tree")), 0);
    EXPECT_NE(zip.errorOutput.find("libc.so"), std::string::npos);
    const WordRun listed = RunProgram(folder.path(), {"list", "a.zip"}, true, TESSARY_BENCH);
    EXPECT_EQ(listed.exitCode, 0);
    for (const std::string& library : onDemand) {
        SCOPED_TRACE(library);
        EXPECT_EQ(zip.errorOutput.find(library), std::string::npos);
        EXPECT_EQ(listed.errorOutput.find(library), std::string::npos);
    }

    const WordRun tars = RunProgram(folder.path(), {"UNZIP", "-a", "x.tar.xz", "y.tar.bz2", "-d", "out", "-m", "-o"}, true);
    EXPECT_EQ(tars.exitCode, 0);
    EXPECT_EQ(Diff(source, At("out/x.tar/tree")), 0);
    EXPECT_EQ(Diff(source, At("out/y.tar/tree")), 0);
    EXPECT_NE(tars.errorOutput.find("liblzma.so"), std::string::npos);
    EXPECT_NE(tars.errorOutput.find("libbz2.so"), std::string::npos);
    EXPECT_EQ(tars.errorOutput.find("libssl.so"), std::string::npos);
}

// The "Ignore Files" settings reach the ZIP word's listed files and folders
// at every depth, and the list files of the forms; a hidden folder goes with
// everything below it.
TEST_F(CommandWords, TheIgnoreFilesSettingsReachEveryFileTheWordsGather) {
    MakeFolders(At("tree/in"));
    MakeFolders(At("tree/.hiddendir"));
    for (const char* name : {"tree/visible.txt", "tree/.hidden", "tree/in/.deephidden", "tree/.hiddendir/inner.txt",
                             "tree/thumbs.DB", ".toplevelhidden"}) {
        ASSERT_TRUE(WriteFile(At(name), "x\n"));
    }
    struct Case {
        const char* hidden;
        const char* database;
        std::set<std::string> files;  // the files stored (folders left out of the comparison)
    };
    const std::vector<Case> cases = {
        {"0", "0", {"tree/visible.txt", "tree/.hidden", "tree/in/.deephidden", "tree/.hiddendir/inner.txt",
                    "tree/thumbs.DB", ".toplevelhidden"}},
        {"1", "0", {"tree/visible.txt", "tree/thumbs.DB"}},
        {"0", "1", {"tree/visible.txt", "tree/.hidden", "tree/in/.deephidden", "tree/.hiddendir/inner.txt",
                    ".toplevelhidden"}},
    };
    ASSERT_TRUE(WriteFile(At("list"), At("tree") + "\t" + At(".toplevelhidden")));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("HiddenFiles ") + c.hidden + ", HideExtensions " + c.database);
        ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HiddenFiles", c.hidden));
        ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HideExtensions", c.database));
        const std::string name = "t" + std::to_string(n++) + ".zip";
        const WordRun run = RunProgram(folder.path(), {"ZIP", "-a", name, "-f", "tree", ".toplevelhidden"});
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        std::set<std::string> stored;
        std::string listing = Tool({"unzip", "-Z1", name}).output;
        for (std::size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
            if (listing[end - 1] != '/') stored.insert(listing.substr(at, end - at));
        }
        EXPECT_EQ(stored, c.files);
        // The list file of "-compress" gathers the same files, into a new
        // archive named after their folder.
        const std::set<std::string> before = FolderEntries(folder.path());
        ASSERT_EQ(RunProgram(folder.path(), {"-compress", "list"}).exitCode, 0);
        std::string made;
        for (const std::string& entry : FolderEntries(folder.path())) {
            if (before.count(entry) == 0) made = entry;
        }
        ASSERT_FALSE(made.empty());
        std::set<std::string> listed;
        listing = Tool({"unzip", "-Z1", made}).output;
        for (std::size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
            if (listing[end - 1] != '/') listed.insert(listing.substr(at, end - at));
        }
        EXPECT_EQ(listed, c.files);
        unlink(At(made).c_str());
    }
    // A conversion repacks an archive's own entries, gathers no files from
    // disk: with both settings on, its hidden and ".db" entries stay.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HiddenFiles", "1"));
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HideExtensions", "1"));
    MakeFolders(At("packed/in"));
    MakeFolders(At("conv"));
    for (const char* name : {"packed/.hidden", "packed/x.db", "packed/in/.deep.DB", "packed/kept.txt"})
        ASSERT_TRUE(WriteFile(At(name), "x\n"));
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "-bsp0", At("packed.7z"), ".hidden", "x.db", "in", "kept.txt"},
                      At("packed")).exitCode, 0);
    const WordRun converted = RunProgram(folder.path(), {"CONVERT", "-a", "packed.7z", "-d", "conv"});
    EXPECT_EQ(converted.exitCode, 0) << converted.errorOutput;
    std::set<std::string> kept;
    const std::string listing = Tool({"unzip", "-Z1", "conv/packed.zip"}).output;
    for (std::size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
        if (listing[end - 1] != '/') kept.insert(listing.substr(at, end - at));
    }
    EXPECT_EQ(kept, (std::set<std::string>{".hidden", "x.db", "in/.deep.DB", "kept.txt"}));
    SettingsWriteStringCurrentUser("Settings", "HiddenFiles", "0");
    SettingsWriteStringCurrentUser("Settings", "HideExtensions", "0");
}

// SPLIT never overwrites a file of the new set without "-o"; with it the set
// on disk is exactly the new one.
TEST_F(CommandWords, SplitKeepsFilesNamedLikeItsPartsWithoutReplace) {
    ASSERT_TRUE(WriteFile(At("big.bin"), Noise(300000, 9)));
    ASSERT_EQ(Tool({"zip", "-q", "-0", "big.zip", "big.bin"}).exitCode, 0);
    MakeFolders(At("p9"));
    ASSERT_TRUE(WriteFile(At("p9/other.z01"), "the user's first"));
    ASSERT_TRUE(WriteFile(At("p9/other.z05"), "the user's fifth"));

    WordRun run = RunProgram(folder.path(), {"SPLIT", "-a", "big.zip", "-s", "p9/other.zip", "-z", "100000"});
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u) << run.errorOutput;
    EXPECT_NE(run.lines[0].find("other.z01"), std::string::npos) << run.lines[0];
    EXPECT_EQ(FolderEntries(At("p9")), (std::set<std::string>{"other.z01", "other.z05"}));
    EXPECT_EQ(ReadFile(At("p9/other.z01")), "the user's first");

    run = RunProgram(folder.path(), {"SPLIT", "-a", "big.zip", "-s", "p9/other.zip", "-z", "100000", "-o"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(FolderEntries(At("p9")), (std::set<std::string>{"other.z01", "other.z02", "other.z03", "other.zip"}));
    EXPECT_EQ(RunTool({"7zz", "t", "other.zip"}, At("p9")).exitCode, 0);
}

}  // namespace

// Damaged archives through UNZIP: a zip cut anywhere keeps its whole
// entries in a folder that was there and is never called a zip bomb; what
// the 7-Zip tool finds wrong is said in words on standard error, never in
// its own lines.
TEST_F(CommandWords, DamagedArchivesKeepTheirWholeEntriesAndAreDescribedInWords) {
    const std::vector<CutZip> cuts = MakeCutZips(folder.path());
    int n = 0;
    for (const CutZip& cut : cuts) {
        SCOPED_TRACE(cut.label);
        const std::string out = At("out" + std::to_string(++n));
        MakeFolders(out);
        const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", cut.path, "-d", out});
        EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
        EXPECT_EQ(run.lines, Lines{"Failed to extract " + cut.path + "."});
        EXPECT_EQ(run.errorOutput.find("bomb"), std::string::npos) << run.errorOutput;
        EXPECT_NE(run.errorOutput.find("cut short"), std::string::npos) << run.errorOutput;
        for (const std::string& name : cut.whole) {
            EXPECT_EQ(Tool({"cmp", At("tree/" + name), out + "/" + name}).exitCode, 0) << name;
        }
    }
    ASSERT_EQ(Tool({"7zz", "a", "-bd", "-bso0", "s.7z", "tree"}).exitCode, 0);
    std::string bytes = ReadFile(At("s.7z"));
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(WriteFile(At("cut.7z"), bytes));
    const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", "cut.7z", "-d", "out7"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, Lines{"Failed to extract " + At("cut.7z") + "."});
    EXPECT_EQ(run.errorOutput, "The archive cannot be opened: it ends before its data does.\n");
}

// A tar whose second entry claims 2^60 bytes: UNZIP writes the entry before
// it, as GNU tar does, names the impossible one and ends with status 1,
// into a folder it makes as into one that was there.
TEST_F(CommandWords, ATarDamagedAfterItsFirstEntryGivesThatEntryAsGnuTarDoes) {
    const char* script = kTarWithAnImpossibleSecondEntry;
    for (const std::string name : {"damaged.tar", "damaged.tgz"}) {
        for (const bool folderThere : {false, true}) {
            SCOPED_TRACE(name + (folderThere ? " into a folder that was there" : " into a folder it makes"));
            const std::string path = At(name);
            ASSERT_EQ(Tool({"python3", "-c", script, path}).exitCode, 0);
            const std::string peer = At("peer-" + name);
            MakeFolders(peer);
            EXPECT_NE(Tool({"tar", "xf", path, "-C", peer}).exitCode, 0);
            const std::string out = At(std::string("out-") + (folderThere ? "there-" : "made-") + name);
            if (folderThere) MakeFolders(out);
            const WordRun run = RunProgram(folder.path(), {"UNZIP", "-a", path, "-d", out});
            EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
            EXPECT_EQ(run.lines, Lines{"Failed to extract " + path + "."});
            EXPECT_NE(run.errorOutput.find("\"huge.bin\""), std::string::npos) << run.errorOutput;
            EXPECT_EQ(Tool({"sh", "-c", "cd \"$0\" && find . | sort", out}).output, ".\n./good1.txt\n");
            EXPECT_EQ(Tool({"diff", peer + "/good1.txt", out + "/good1.txt"}).exitCode, 0);
        }
    }
}
