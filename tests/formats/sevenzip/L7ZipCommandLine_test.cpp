/*
 * Checks how the 7-Zip command line is put together and how the tool's answers are judged. The
 * first tests only compare argument vectors built by L7ZipBuildCommand and L7ZipExtractArguments
 * and start no process. The later ones run the real tool through RunSevenZip, which starts an
 * L7ZipCommandLine, waits for it and hands back its verdict with the raw result. These runs work
 * in a scratch folder of their own, and a ToolRunRecorder created before the first password run
 * lets the password test search the recorded argument vectors at its end.
 */
#include "formats/sevenzip/L7ZipCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::kHostilePassword;
using tessary::test::kSevenZipTool;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::ToolRunRecorder;
using tessary::test::WriteFile;

namespace {

using Args = std::vector<std::string>;


// Looks for the text inside the arguments and not just for an equal one, so a password glued to a
// switch, as in "-psecret", is found too. An empty text would match the first argument, so callers
// pass a password that is not empty.
bool ArgvHolds(const Args& argv, const std::string& text) {
    return std::any_of(argv.begin(), argv.end(),
                       [&](const std::string& a) { return a.find(text) != std::string::npos; });
}

}  // namespace

// The table holds the vector for a run without a password. The loop below builds each case twice,
// without and with a password, and adjusts a copy of the expected vector for the few differences.
TEST(SevenZipCommandLine, BuildsTheArgumentVectorOfEveryOperation) {
    struct Case {
        int code;
        std::string archive;
        Args extra;
        // True when extra names a list file, which turns {"l.txt"} into "-scsUTF-8" before the
        // archive and "@l.txt" after it. False passes the names themselves, for adding, updating
        // and deleting behind "--". Renaming gives the same list form with either value.
        bool listFlag;
        Args expected;  // after the tool path
    } cases[] = {
        {k7ZipList, "/a/x.7z", {}, false, {"l", "-y", "/a/x.7z"}},
        {k7ZipTechnicalList, "/a/x.7z", {}, false, {"l", "-slt", "-y", "/a/x.7z"}},
        {k7ZipTest, "/a/x.7z", {}, false, {"t", "-y", "/a/x.7z"}},
        {k7ZipAdd, "/a/x.7z", {"list.txt"}, true, {"a", "-y", "-spd", "-snl", "-scsUTF-8", "/a/x.7z", "@list.txt"}},
        {k7ZipAdd,
         "/a/x.7z",
         {"sub/one file.txt"},
         false,
         {"a", "-y", "-spd", "-snl", "/a/x.7z", "--", "sub/one file.txt"}},
        {k7ZipUpdate, "/a/x.7z", {"b.txt"}, false, {"u", "-y", "-spd", "-snl", "/a/x.7z", "--", "b.txt"}},
        {k7ZipUpdate, "/a/x.7z", {"l.txt"}, true, {"u", "-y", "-spd", "-snl", "-scsUTF-8", "/a/x.7z", "@l.txt"}},
        {k7ZipDelete, "/a/x.7z", {"d/-odd*.txt"}, false, {"d", "-y", "-spd", "/a/x.7z", "--", "d/-odd*.txt"}},
        {k7ZipDelete, "/a/x.7z", {"l.txt"}, true, {"d", "-y", "-spd", "-scsUTF-8", "/a/x.7z", "@l.txt"}},
        {k7ZipDeleteAsStored, "/a/x.tar", {"l.txt"}, true,
         {"d", "-y", "-spd", "-spf", "-scsUTF-8", "/a/x.tar", "@l.txt"}},
        {k7ZipExtract,
         "/a/x.7z",
         {"-o/out", "-aoa", "--", "a.txt"},
         false,
         {"x", "/a/x.7z", "-o/out", "-aoa", "--", "a.txt"}},
        {k7ZipExtract, "/a/x.7z", {"-o/out", "--", "-y"}, false, {"x", "-y", "/a/x.7z", "-o/out", "--", "-y"}},
        {k7ZipEncrypt,
         "/a/x.ZiP",
         {"l.txt"},
         true,
         {"a", "-y", "-tzip", "-mem=ZipCrypto", "-snl", "-spd", "-p", "-scsUTF-8", "/a/x.ZiP", "@l.txt"}},
        {k7ZipEncrypt,
         "/a/x.7z",
         {"l.txt"},
         true,
         {"a", "-y", "-t7z", "-mhe=on", "-snl", "-spd", "-p", "-scsUTF-8", "/a/x.7z", "@l.txt"}},
        {k7ZipDecrypt, "/a/x.zip", {"l.txt"}, true, {"a", "-y", "-tzip", "-snl", "-spd", "-scsUTF-8", "/a/x.zip", "@l.txt"}},
        {k7ZipDecrypt, "/a/x.7z", {"l.txt"}, true, {"a", "-y", "-t7z", "-snl", "-spd", "-scsUTF-8", "/a/x.7z", "@l.txt"}},
        {k7ZipRename, "/a/x.7z", {"/tmp/r.txt"}, false, {"rn", "-y", "-spd", "-scsUTF-8", "/a/x.7z", "@/tmp/r.txt"}},
        {k7ZipExtractToOutput, "/a/x.7z", {}, false, {"e", "-so", "-y", "/a/x.7z"}},
        // An archive path that the tool would read as a switch or a list file.
        {k7ZipList, "-x.7z", {}, false, {"l", "-y", "./-x.7z"}},
        {k7ZipRename, "@x.7z", {"r"}, true, {"rn", "-y", "-spd", "-scsUTF-8", "./@x.7z", "@r"}},
    };
    // TZ has to be out of the environment here: with a zone set, the builder adds no TZ of its
    // own, as the block after the loop shows, and the environment check would fail.
    tessary::test::ScopedEnv noZone("TZ", nullptr);
    for (const Case& c : cases) {
        for (const std::string& password : {std::string(), kHostilePassword}) {
            LToolCommand command;
            ASSERT_TRUE(L7ZipBuildCommand(command, c.code, kSevenZipTool, c.archive, c.extra, password, c.listFlag, "/work"));
            Args expected = c.expected;
            // With a password, the commands that add data ask for it.
            if (!password.empty() && (c.code == k7ZipAdd || c.code == k7ZipUpdate)) {
                // Index 4 counts without the tool path, which goes in only afterwards. {"a", "-y",
                // "-spd", "-snl", "/a/x.7z", ...} becomes {"a", "-y", "-spd", "-snl", "-p",
                // "/a/x.7z", ...}. Swapping the two inserts would put "-p" one place too early.
                // The encrypt cases have their "-p" in the table already, whatever the password.
                expected.insert(expected.begin() + 4, "-p");
            }
            expected.insert(expected.begin(), kSevenZipTool);
            EXPECT_EQ(command.argv, expected) << "code " << c.code;
            EXPECT_EQ(command.workingFolder, "/work");
            // Only the decoded stream is data, never read as lines.
            EXPECT_EQ(command.dataOutput, c.code == k7ZipExtractToOutput) << "code " << c.code;
            // The tool reads the time zone once (the same zone as without TZ).
            using Environment = std::vector<std::pair<std::string, std::string>>;
            EXPECT_EQ(command.environment, (Environment{{"TZ", ":/etc/localtime"}}));
            if (password.empty()) {
                // Without a password there is no answer to give, so the tool gets an empty input
                // and cannot sit waiting at a prompt.
                EXPECT_EQ(command.stdinMode, LStdinMode::Null) << "code " << c.code;
                EXPECT_TRUE(command.answers.empty());
            } else {
                EXPECT_FALSE(ArgvHolds(command.argv, password)) << "code " << c.code;
                EXPECT_EQ(command.stdinMode, LStdinMode::Pipe) << "code " << c.code;
                // This one is fatal because the next lines index answers[0]. One answer is enough
                // even where the tool asks twice, as the add to a header-encrypted archive further
                // down shows.
                ASSERT_EQ(command.answers.size(), 1u);
                EXPECT_EQ(command.answers[0].prompt, "Enter password (will not be echoed):");
                EXPECT_TRUE(command.answers[0].answer == password);
            }
        }
    }
    LToolCommand command;
    {
        // A zone the user chose is left alone.
        tessary::test::ScopedEnv zone("TZ", "Europe/Berlin");
        ASSERT_TRUE(L7ZipBuildCommand(command, k7ZipList, kSevenZipTool, "/a/x.7z", {}, "", false));
        EXPECT_TRUE(command.environment.empty());
    }
    // The command still holds the vector of the successful build above, so the empty argv shows
    // that a refused code clears what an earlier build left, and a caller cannot run a stale
    // command.
    EXPECT_FALSE(L7ZipBuildCommand(command, 13, kSevenZipTool, "/a/x.7z", {}, "", false));
    EXPECT_TRUE(command.argv.empty());
    EXPECT_FALSE(L7ZipBuildCommand(command, 0, kSevenZipTool, "/a/x.7z", {}, "", false));
}

// The arguments are the target folder, a list file, a single entry name, the overwrite mode and an
// exclusion list. An empty string leaves its part out. The results are what the k7ZipExtract
// command places after the archive path.
TEST(SevenZipCommandLine, ExtractArgumentsNameTheTargetTheEntriesAndTheOverwriteSwitch) {
    EXPECT_EQ(L7ZipExtractArguments("/out dir", "/c/list.txt", "", k7ZipOverwriteAll),
              (Args{"-o/out dir", "-spd", "-aoa", "-scsUTF-8", "-i@/c/list.txt"}));
    // Three modes share "-aos", which skips files that exist; only k7ZipOverwriteAll gives "-aoa".
    // The entry name starts with '-', so it must come after "--" or the tool would read it as a
    // switch.
    for (int mode : {k7ZipOverwriteNever, k7ZipOverwriteIfNewer, k7ZipOverwritePrompt}) {
        EXPECT_EQ(L7ZipExtractArguments("/o", "", "-a b/é.txt", mode),
                  (Args{"-o/o", "-spd", "-aos", "--", "-a b/é.txt"}));
    }
    // Every entry, but those of the exclusion list.
    EXPECT_EQ(L7ZipExtractArguments("/o", "", "", k7ZipOverwriteNever, "/c/out.txt"),
              (Args{"-o/o", "-spd", "-aos", "-scsUTF-8", "-x@/c/out.txt"}));
    // With no list, name or exclusion nothing selects entries, and the tool then takes the whole
    // archive.
    EXPECT_EQ(L7ZipExtractArguments("/o", "", "", k7ZipOverwriteAll), (Args{"-o/o", "-spd", "-aoa"}));
}

namespace {

// A small tree to pack: a file, a name with a blank and a non-ASCII letter
// in a sub-folder.
void MakeTree(const std::string& folder) {
    // A failed ASSERT returns from this helper only, not from the test that called it, which then
    // goes on with an incomplete tree.
    ASSERT_EQ(RunTool({"mkdir", "-p", folder + "/sub"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(folder + "/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(folder + "/sub/with space é.txt", "beta\n"));
}

// Both halves come from the same run: the verdict is the judged outcome with its message, while
// the password checks and searches in the listing need the raw result.
struct RunOutcome {
    L7ZipVerdict verdict;
    LToolResult result;
};

// The folder is the tool's working folder, so relative names in extra, such as "a.txt", are looked
// up there. The password goes in separately from extra and must not be put among the arguments.
RunOutcome RunSevenZip(int code, const std::string& archive, const Args& extra, const std::string& password,
                       const std::string& folder, bool listFlag = false) {
    L7ZipCommandLine tool;
    LWaitHandler nobody;
    RunOutcome outcome;
    // Only a run that started is waited for. The verdict and the result are read either way, so a
    // tool that fails to start still shows up in the outcome.
    if (tool.Run(code, kSevenZipTool, archive, extra, password, listFlag, folder)) tool.Wait(nobody);
    outcome.verdict = tool.Verdict(code != k7ZipList && code != k7ZipTechnicalList);
    outcome.result = tool.Result();
    return outcome;
}

}  // namespace

TEST(SevenZipCommandLine, PasswordsReachTheToolOnlyThroughItsPrompt) {
    ScopedTempDir dir;
    const std::string tree = dir / "tree";
    MakeTree(tree);
    // The recorder has to exist before the first run that carries a password, or that run would
    // escape the check at the end.
    ToolRunRecorder recorder;
    const std::string data = dir / "data.7z";      // entries encrypted, names readable
    const std::string headers = dir / "names.7z";  // names encrypted too
    ASSERT_EQ(RunSevenZip(k7ZipAdd, data, {"a.txt", "sub"}, kHostilePassword, tree).verdict.outcome, L7ZipOutcome::Ok);
    ASSERT_TRUE(WriteFile(dir / "list.txt", "a.txt\n"));
    // The list holds only "a.txt", so this archive starts with one entry and gets "sub" from the
    // add that follows. After that both archives hold the same tree and can go through the same
    // loop.
    ASSERT_EQ(RunSevenZip(k7ZipEncrypt, headers, {dir / "list.txt"}, kHostilePassword, tree, true).verdict.outcome,
              L7ZipOutcome::Ok);
    // Adding to a header-encrypted archive asks twice: to open it, and for the
    // password of the new data.
    ASSERT_EQ(RunSevenZip(k7ZipAdd, headers, {"sub"}, kHostilePassword, tree).verdict.outcome, L7ZipOutcome::Ok);

    struct Case {
        std::string archive;
        bool namesEncrypted;
    } archives[] = {{data, false}, {headers, true}};
    for (const Case& c : archives) {
        SCOPED_TRACE(c.archive);
        // Listing: a header-encrypted archive needs the password.
        RunOutcome list = RunSevenZip(k7ZipList, c.archive, {}, kHostilePassword, dir.path());
        EXPECT_EQ(list.verdict.outcome, L7ZipOutcome::Ok);
        EXPECT_NE(list.result.output.find("sub/with space é.txt"), std::string::npos);
        RunOutcome unknown = RunSevenZip(k7ZipList, c.archive, {}, "", dir.path());
        // Without a password the tool's input is empty. The archive with readable names lists fine
        // and never asks, while the other one asks, gets nothing and fails.
        EXPECT_EQ(L7ZipAskedForPassword(unknown.result), c.namesEncrypted);
        EXPECT_EQ(unknown.verdict.outcome, c.namesEncrypted ? L7ZipOutcome::Failed : L7ZipOutcome::Ok);
        RunOutcome wrongList = RunSevenZip(k7ZipList, c.archive, {}, "wrong", dir.path());
        EXPECT_EQ(wrongList.verdict.outcome, c.namesEncrypted ? L7ZipOutcome::Failed : L7ZipOutcome::Ok);

        // Testing: right, wrong and missing passwords.
        EXPECT_EQ(L7ZipJudgePasswordTest(RunSevenZip(k7ZipTest, c.archive, {}, kHostilePassword, dir.path()).result),
                  L7ZipPasswordCheck::Right);
        RunOutcome wrong = RunSevenZip(k7ZipTest, c.archive, {}, "wrong", dir.path());
        EXPECT_EQ(L7ZipJudgePasswordTest(wrong.result), L7ZipPasswordCheck::Wrong);
        EXPECT_EQ(wrong.verdict.outcome, L7ZipOutcome::Failed);
        EXPECT_NE(wrong.verdict.message.find("The password entered is not valid for this archive."), std::string::npos);
        // A missing password is judged Wrong just like a bad one; the check does not tell the two
        // apart.
        EXPECT_EQ(L7ZipJudgePasswordTest(RunSevenZip(k7ZipTest, c.archive, {}, "", dir.path()).result),
                  L7ZipPasswordCheck::Wrong);

        // Extracting.
        const std::string out = dir / "out";
        RunOutcome extract = RunSevenZip(
            k7ZipExtract, c.archive, L7ZipExtractArguments(out, "", "sub", k7ZipOverwriteAll), kHostilePassword, dir.path());
        EXPECT_EQ(extract.verdict.outcome, L7ZipOutcome::Ok);
        EXPECT_EQ(ReadFile(out + "/sub/with space é.txt"), "beta\n");
        // Clears the target between the two extractions, and also what a failed run of the
        // previous archive may have left, so an a.txt found below can only come from the run with
        // the wrong password.
        EXPECT_EQ(RunTool({"rm", "-rf", out}).exitCode, 0);
        RunOutcome failed = RunSevenZip(
            k7ZipExtract, c.archive, L7ZipExtractArguments(out, "", "a.txt", k7ZipOverwriteAll), "wrong", dir.path());
        // The run fails; what the tool may have written with a wrong password
        // (about one archive in a hundred decodes to noise that fails its
        // check only once written) is the extraction's to take away.
        EXPECT_EQ(failed.verdict.outcome, L7ZipOutcome::Failed);
        EXPECT_EQ(L7ZipJudgePasswordTest(failed.result), L7ZipPasswordCheck::Wrong);
        // Holds both for a missing file and for one filled with noise; only the true contents
        // would be a failure.
        EXPECT_NE(ReadFile(out + "/a.txt"), "alpha\n");
    }
    // The archive with encrypted names kept them encrypted through the add.
    EXPECT_TRUE(L7ZipAskedForPassword(RunSevenZip(k7ZipList, headers, {}, "", dir.path()).result));
    RunOutcome both = RunSevenZip(k7ZipList, headers, {}, kHostilePassword, dir.path());
    EXPECT_NE(both.result.output.find("a.txt"), std::string::npos);
    EXPECT_NE(both.result.output.find("sub/with space é.txt"), std::string::npos);

    // An empty recording would let the loop below pass without having looked at a single argument
    // vector.
    ASSERT_FALSE(recorder.runs().empty());
    for (const Args& argv : recorder.runs()) EXPECT_FALSE(ArgvHolds(argv, kHostilePassword));
}

// The names are picked to collide if read as patterns: "st*r.txt" as a wildcard matches
// "stXr.txt", and "a.txt" recurses to "sub/a.txt". The other two begin with the characters that
// mark a switch and a list file.
TEST(SevenZipCommandLine, NamesAreTakenLiterally) {
    ScopedTempDir dir;
    const std::string tree = dir / "tree";
    ASSERT_EQ(RunTool({"mkdir", "-p", tree + "/sub"}).exitCode, 0);
    for (const char* name : {"-dash.txt", "@at.txt", "st*r.txt", "stXr.txt", "a.txt", "sub/a.txt"}) {
        // Each file holds its own name, so reading an extracted file back tells which entry it
        // came from.
        ASSERT_TRUE(WriteFile(tree + "/" + name, name));
    }
    const std::string archive = dir / "w.7z";
    ASSERT_EQ(RunSevenZip(k7ZipAdd, archive, {"-dash.txt", "@at.txt", "st*r.txt", "stXr.txt", "a.txt", "sub"}, "", tree)
                  .verdict.outcome,
              L7ZipOutcome::Ok);
    // A list file of names: each names one entry, not the same name in other
    // folders, nor what it matches as a wildcard.
    ASSERT_TRUE(WriteFile(dir / "list.txt", "a.txt\nst*r.txt\n"));
    const std::string out = dir / "out";
    ASSERT_EQ(RunSevenZip(k7ZipExtract, archive, L7ZipExtractArguments(out, dir / "list.txt", "", k7ZipOverwriteAll),
                          "", dir.path())
                  .verdict.outcome,
              L7ZipOutcome::Ok);
    EXPECT_EQ(ReadFile(out + "/a.txt"), "a.txt");
    EXPECT_EQ(ReadFile(out + "/st*r.txt"), "st*r.txt");
    // An extracted file would hold its name, so empty contents mean the entry was left alone.
    EXPECT_EQ(ReadFile(out + "/stXr.txt"), "");
    EXPECT_EQ(ReadFile(out + "/sub/a.txt"), "");
    // Deleting a name that starts with '-' and one with a wildcard character.
    ASSERT_EQ(RunSevenZip(k7ZipDelete, archive, {"-dash.txt", "st*r.txt"}, "", dir.path()).verdict.outcome,
              L7ZipOutcome::Ok);
    RunOutcome list = RunSevenZip(k7ZipList, archive, {}, "", dir.path());
    // "a.txt" is not checked here, as a search for it would also succeed on "sub/a.txt".
    // "stXr.txt" matters most: deleting "st*r.txt" as a wildcard would have taken it along.
    for (const char* kept : {"@at.txt", "stXr.txt", "sub/a.txt"}) {
        EXPECT_NE(list.result.output.find(kept), std::string::npos) << kept;
    }
    for (const char* gone : {"-dash.txt", "st*r.txt"})
        EXPECT_EQ(list.result.output.find(gone), std::string::npos) << gone;
}

TEST(SevenZipCommandLine, ACancelledRunEndsTheToolBeforeItAnswers) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "x"));
    const std::string archive = dir / "names.7z";
    ASSERT_TRUE(WriteFile(dir / "list.txt", "a.txt\n"));
    // The names have to be encrypted, since a plain listing of readable names never stops at a
    // prompt.
    ASSERT_EQ(RunSevenZip(k7ZipEncrypt, archive, {dir / "list.txt"}, kHostilePassword, dir.path(), true).verdict.outcome,
              L7ZipOutcome::Ok);
    // The tool waits at its password prompt, which nothing answers, until the
    // user cancels.
    LToolCommand command;
    ASSERT_TRUE(L7ZipBuildCommand(command, k7ZipList, kSevenZipTool, archive, {}, "", false));
    // The build without a password chose an empty input, at which the tool would fail at once. A
    // pipe with no answers prepared keeps it blocked at the prompt, so there is a running tool to
    // cancel.
    command.stdinMode = LStdinMode::Pipe;
    L7ZipCommandLine tool;
    ASSERT_TRUE(tool.Start(command));
    LHeadlessProgress progress;
    // Polls until the prompt shows up in the output, at most 100 times. Poll returning false would
    // mean the tool ended early, which the assertion reports.
    for (int i = 0; i < 100 && tool.GetOutput().find("Enter password") == std::string::npos; ++i) {
        ASSERT_TRUE(tool.Poll(progress, 100));
    }
    ASSERT_TRUE(tool.IsRunning());
    progress.Cancel();
    // Wait notices the cancel, ends the tool and returns false. Only after that are the result and
    // the verdict final.
    EXPECT_FALSE(tool.Wait(progress));
    EXPECT_FALSE(tool.IsRunning());
    EXPECT_EQ(tool.Result().end, LToolEnd::Cancelled);
    EXPECT_EQ(tool.Verdict(false).outcome, L7ZipOutcome::Cancelled);
    // The whole history of this status line is compared, so the cancel text must be the only one
    // posted during the run.
    EXPECT_EQ(progress.StatusHistory(0), std::vector<std::string>{"Canceling ..."});
}
