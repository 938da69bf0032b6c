/*
 * Drives the par2 command line runner with the real tool on zip archives in a temporary folder:
 * create, verify, repair, refusals and cancelling. Tests compare the runner's answer, outcome and
 * result text, and many take a snapshot of the folder before a call and compare it afterwards, so
 * that a failed or cancelled run is seen to change nothing. Recorders keep the argument lists of
 * started tools, and scripted answers close the message boxes. For cancelling, two helpers stop a
 * run at a chosen moment: when the n-th tool starts, or when staged files appear.
 */
#include "archive/par2/LPar2CommandLine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/par2/Par2TestSupport.h"
#include "tests/support/ScriptedAnswerer.h"

namespace tessary::test {
namespace {

// Every regular file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    // Subfolders are left out, so staging folders do not show up in a snapshot; tests look for
    // those with HiddenEntries.
    for (const std::string& name : FolderEntries(folder))
        if (!IsFolder(folder + "/" + name)) files[name] = ReadFile(folder + "/" + name);
    return files;
}

// The names whose bytes differ between two snapshots (or that only one has).
std::set<std::string> Changed(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
    std::set<std::string> names;
    // This pass finds names that vanished or changed, the second one names that are new. Before
    // {a:1, b:2} and after {b:3, c:4} give a and b here, then c below.
    for (const auto& [name, bytes] : before) {
        auto found = after.find(name);
        if (found == after.end() || found->second != bytes) names.insert(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) names.insert(name);
    return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool HasArgument(const std::vector<std::string>& argv, const std::string& argument) {
    return std::find(argv.begin(), argv.end(), argument) != argv.end();
}

// Ends the task (as its Cancel button would) when the n-th tool starts.
class CancelAtToolStart final : public LToolRunObserver {
public:
    // Registers itself as the observer of tool runs and keeps the one it replaces, which the
    // destructor puts back. The progress is held by reference and must outlive this object.
    CancelAtToolStart(LHeadlessProgress& progress, int start) : progress_(progress), start_(start) {
        previous_ = LSetToolRunObserver(this);
    }
    ~CancelAtToolStart() override { LSetToolRunObserver(previous_); }
    void OnToolStart(const LToolCommand&) override {
        // Counts down to the chosen start: with 3, the third tool brings it to 0 and cancels.
        // Later starts make it negative, so the cancel is sent once.
        if (--start_ == 0) progress_.Cancel();
    }

private:
    LHeadlessProgress& progress_;
    int start_;
    LToolRunObserver* previous_;
};

// The process id of this process's child running the program of that name;
// -1 when there is none.
int ChildRunning(const std::string& program) {
    for (const std::string& entry : FolderEntries("/proc")) {
        // Process folders in /proc have purely numeric names; the other entries are no processes.
        if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile("/proc/" + entry + "/stat");  // "pid (comm) state ppid ..."
        // The program name may itself contain parentheses, so its end is looked for from the back.
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        // Processes can end while the loop runs; text without both parentheses, such as empty
        // text, is passed over.
        if (open == std::string::npos || close == std::string::npos) continue;
        int parent = 0;
        // Skips the state letter and reads the parent id, as in " S 4242 ...", which gives 4242.
        // The skipped letter does not count as a conversion, hence the comparison with 1.
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1) continue;
        // Asking for the parent too keeps a par2 started by some other process from being picked.
        // Linux cuts this name to 15 characters, which "par2" fits.
        if (parent == getpid() && stat.substr(open + 1, close - open - 1) == program) return std::stoi(entry);
    }
    return -1;
}

// A progress sink that, as soon as the tool has written files into a staging
// folder beside the archive, stops the tool where it is (so it cannot finish
// first) and cancels the task.
class CancelWhenStaged final : public LSilentWaitable {
public:
    explicit CancelWhenStaged(std::string folder) : folder_(std::move(folder)) {}
    // Waiting, stop requests and status text go straight to the inner progress, so a cancel sent
    // to it reaches the runner through these calls.
    bool IsSignalled() override { return inner.IsSignalled(); }
    int WaitForStop(int timeoutMs) override { return inner.WaitForStop(timeoutMs); }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return inner.WaitForStopOrSignal(signal, timeoutMs);
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override { return inner.WaitForStopOrFds(set, timeoutMs); }
    void SetStatusText(const char* text, int line) override { inner.SetStatusText(text, line); }
    // The runner's progress reports serve as the moment to look into the folder; the fraction
    // itself is dropped.
    void SetProgress(double) override {
        for (const std::string& hidden : HiddenEntries(folder_)) {
            // The flag makes this happen once, even if more reports arrive while the tool is being
            // ended.
            if (!sawStagedFiles && !Par2Files(folder_ + "/" + hidden).empty()) {
                sawStagedFiles = true;
                const int tool = ChildRunning("par2");
                // The check matters: kill with -1 would signal every process this user may signal.
                // The stop comes before the cancel, as the tool could otherwise finish in between
                // and the run would count as completed.
                if (tool > 0) kill(tool, SIGSTOP);
                inner.Cancel();
            }
        }
    }

    LHeadlessProgress inner;
    bool sawStagedFiles = false;

private:
    std::string folder_;
};

class Par2CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Blanks, quotes and a dash in the folder name put the handling of paths to the test in
        // all tests of this fixture.
        folder = dir / "recovery \"sets\" -here";
        MakeFolders(folder);
    }
    std::string PathOf(const std::string& name) const { return folder + "/" + name; }
    bool MakeArchive(const std::string& name, std::size_t size = 200000) { return MakeZipArchive(folder, name, size); }

    ScopedTempDir dir;
    std::string folder;
    int ownerTag = 0;
    // Any non-null address will do as an owner. Runners built with it show a result box after a
    // finished run, for which a test must queue an answer.
    void* owner = &ownerTag;
    LHeadlessProgress progress;
};

TEST(Par2CommandLineOptions, OptionsLeaveDefaultsOut) {
    using Options = std::vector<std::string>;
    // Zero means that the tool's own default applies, so no option is passed for it.
    EXPECT_EQ(LPar2CommandLine::CreateOptions(0, 0), Options{});
    EXPECT_EQ(LPar2CommandLine::CreateOptions(0, 500), Options{"-b500"});
    EXPECT_EQ(LPar2CommandLine::CreateOptions(100, 0), Options{"-r100"});
    // The block count 2 to the power of 40 does not fit in 32 bits and must be printed in full.
    EXPECT_EQ(LPar2CommandLine::CreateOptions(7, 1ull << 40), (Options{"-r7", "-b1099511627776"}));
}

TEST_F(Par2CommandLineTest, CreateVerifyDamageRepairRoundTrip) {
    ASSERT_TRUE(MakeArchive("a.zip"));
    const std::string archive = PathOf("a.zip");
    // An unusual mode, so that the check after the repair can tell a kept mode from a default one.
    ASSERT_EQ(chmod(archive.c_str(), 0640), 0);
    // The copy lies outside the archive's folder, where it cannot get mixed up with the files the
    // tool works on.
    const std::string original = dir / "original.zip";
    ASSERT_TRUE(WriteFile(original, ReadFile(archive)));
    ScriptedAnswerer answerer;
    ToolRunRecorder recorder;
    LPar2CommandLine runner(kPar2Tool, owner);

    // Answers are used up in order, one for each box, so one is queued before every call that
    // shows a result.
    answerer.AnswerBox(1);
    ASSERT_TRUE(runner.Create(progress, archive.c_str(), 10, 100)) << runner.ResultText();
    const std::vector<std::string>& create = recorder.runs().at(0);
    EXPECT_EQ(create[0], kPar2Tool);
    EXPECT_EQ(create[1], "c");
    EXPECT_TRUE(HasArgument(create, "-r10") && HasArgument(create, "-b100"));
    // The archive is named relative to its folder, and the leading "./" keeps a name that starts
    // with a dash from being read as an option.
    EXPECT_EQ(create.back(), "./a.zip");
    EXPECT_EQ(answerer.boxes().at(0).headline, "Par2 Process Result");
    // A search from the back limited to position 0 succeeds with 0 only if the text begins with
    // the part: the tool's banner is not shown.
    EXPECT_EQ(answerer.boxes().at(0).text.rfind("Block size:", 0), 0u) << answerer.boxes().at(0).text;
    EXPECT_TRUE(Par2Files(folder).count("a.zip.par2"));
    EXPECT_GT(Par2Files(folder).size(), 1u);  // and recovery volumes
    EXPECT_STREQ(runner.Par2Path(), PathOf("a.zip.par2").c_str());

    answerer.AnswerBox(1);
    EXPECT_TRUE(runner.Verify(progress, archive.c_str()));
    EXPECT_EQ(runner.ResultText().rfind("Target: \"a.zip\" - found.", 0), 0u) << runner.ResultText();
    EXPECT_TRUE(Contains(runner.ResultText(), "All files are correct, repair is not required"));

    ASSERT_TRUE(DamageFile(archive, 5000));
    // Kept to compare with a.zip.1, where the damaged bytes must be found after the repair.
    const std::string damaged = ReadFile(archive);
    // The tool prints "Target:" for the damaged file too; damage never reads as correct.
    answerer.AnswerBox(1);
    EXPECT_FALSE(runner.Verify(progress, archive.c_str()));
    EXPECT_EQ(runner.Outcome(), LPar2Outcome::RepairNeeded);
    EXPECT_TRUE(Contains(runner.ResultText(), "Repair is required."));
    EXPECT_FALSE(Contains(runner.ResultText(), "All files are correct"));

    answerer.AnswerBox(1);
    ASSERT_TRUE(runner.Repair(progress, archive.c_str())) << runner.ResultText();
    EXPECT_EQ(runner.ResultText().rfind("Verifying repaired files:", 0), 0u) << runner.ResultText();
    EXPECT_TRUE(SameBytes(archive, original));
    // The repaired file is a new one, so the archive's permissions have to be carried over to it.
    EXPECT_EQ(ModeOf(archive), 0640u);
    EXPECT_TRUE(ReadFile(PathOf("a.zip.1")) == damaged);  // the damaged file is kept, as the tool keeps it
    EXPECT_TRUE(HiddenEntries(folder).empty());

    answerer.AnswerBox(1);
    EXPECT_TRUE(runner.Verify(progress, archive.c_str()));
    // One box for each call: create, two verifies, repair and the last verify. The extra tool runs
    // inside the repair show none of their own.
    EXPECT_EQ(answerer.boxes().size(), 5u);
    EXPECT_TRUE(answerer.ScriptDone());
    for (const char* heading : {"Creating...", "Verifying...", "Repairing..."}) {
        const std::vector<std::string> history = progress.StatusHistory(0);
        EXPECT_NE(std::find(history.begin(), history.end(), heading), history.end()) << heading;
    }
    // Each run holds off sleep while it works; a count of 0 shows that all of them let go again.
    EXPECT_EQ(PreventSleepCount(), 0u);
}

TEST_F(Par2CommandLineTest, RepairWorksWithARecoveryVolumeDeleted) {
    ASSERT_TRUE(MakeArchive("a.zip"));
    const std::string archive = PathOf("a.zip");
    const std::string original = ReadFile(archive);
    LPar2CommandLine runner(kPar2Tool);
    ASSERT_TRUE(runner.Create(progress, archive.c_str(), 30, 100)) << runner.ResultText();
    std::set<std::string> volumes = Par2Files(folder);
    // Without the index file just the recovery volumes remain in the set, so the removal below
    // cannot hit the index that verify and repair look for.
    volumes.erase("a.zip.par2");
    ASSERT_FALSE(volumes.empty());
    ASSERT_EQ(std::remove(PathOf(*volumes.rbegin()).c_str()), 0);  // the largest volume

    // The archive is about 200000 bytes in 100 blocks, so 4000 bytes touch about three of them.
    // The volumes that are left hold enough recovery data for that.
    ASSERT_TRUE(DamageFile(archive, 1000, 4000));
    EXPECT_TRUE(runner.Repair(progress, archive.c_str())) << runner.ResultText();
    EXPECT_TRUE(ReadFile(archive) == original);
}

TEST_F(Par2CommandLineTest, DamageBeyondRepairIsReportedAndChangesNothing) {
    ASSERT_TRUE(MakeArchive("a.zip"));
    const std::string archive = PathOf("a.zip");
    LPar2CommandLine runner(kPar2Tool);
    ASSERT_TRUE(runner.Create(progress, archive.c_str(), 5, 100)) << runner.ResultText();
    // About 60000 of 200000 bytes, or some 30 of the 100 blocks, against recovery data for 5
    // percent.
    ASSERT_TRUE(DamageFile(archive, 0, 60000));
    // Taken after the damage, since the damaged state is what the failed repair must leave as it
    // is.
    const auto before = Snapshot(folder);

    EXPECT_FALSE(runner.Verify(progress, archive.c_str()));
    EXPECT_EQ(runner.Outcome(), LPar2Outcome::NotRepairable);
    EXPECT_FALSE(runner.Repair(progress, archive.c_str()));
    EXPECT_EQ(runner.Outcome(), LPar2Outcome::NotRepairable);
    EXPECT_TRUE(Contains(runner.ResultText(), "Repair is not possible.")) << runner.ResultText();
    EXPECT_EQ(Changed(before, Snapshot(folder)), std::set<std::string>{});
    EXPECT_TRUE(HiddenEntries(folder).empty());
}

TEST_F(Par2CommandLineTest, VerifyAndRepairNeedTheRecoveryFile) {
    ASSERT_TRUE(MakeArchive("a.zip", 1000));
    ScriptedAnswerer answerer;
    ToolRunRecorder recorder;
    // Built without an owner, yet both boxes below appear: a missing recovery file is reported in
    // any case.
    LPar2CommandLine runner(kPar2Tool);
    answerer.AnswerBox(1);
    answerer.AnswerBox(1);
    EXPECT_FALSE(runner.Verify(progress, PathOf("a.zip").c_str()));
    EXPECT_FALSE(runner.Repair(progress, PathOf("a.zip").c_str()));
    ASSERT_EQ(answerer.boxes().size(), 2u);
    for (const AskedMessageBox& box : answerer.boxes()) {
        EXPECT_EQ(box.headline, "Par2 File Not Found");
        EXPECT_EQ(box.text, "Par2 File Missing");
    }
    // The recovery file is looked for before a tool is started.
    EXPECT_TRUE(recorder.runs().empty());
}

TEST_F(Par2CommandLineTest, NamesReachTheToolLiterally) {
    // Each name would be altered by a shell or by option parsing. The fourth is UTF-8, and its
    // literal is split before the "d" because that letter would otherwise be taken as one more hex
    // digit of the escape.
    const char* names[] = {
        "with blank.zip", "quote\"and'apostrophe.zip", "-leading dash.zip", "\xC3\xBCn\xC3\xAF c\xC3\xB8" "d\xC3\xA9.zip",
        "$(touch pwned) `touch pwned`.zip",
    };
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(MakeArchive(name, 30000));
        const std::string archive = PathOf(name);
        const std::string original = ReadFile(archive);
        LPar2CommandLine runner(kPar2Tool);
        ASSERT_TRUE(runner.Create(progress, archive.c_str(), 10, 50)) << runner.ResultText();
        EXPECT_TRUE(Par2Files(folder).count(name + ".par2"));
        EXPECT_TRUE(runner.Verify(progress, archive.c_str())) << runner.ResultText();
        ASSERT_TRUE(DamageFile(archive, 100));
        EXPECT_TRUE(runner.Repair(progress, archive.c_str())) << runner.ResultText();
        EXPECT_TRUE(ReadFile(archive) == original);
    }
    // A shell that ran the command substitutions in the last name would have created this file.
    EXPECT_FALSE(PathExists(PathOf("pwned")));
    EXPECT_TRUE(HiddenEntries(folder).empty());
}

TEST_F(Par2CommandLineTest, WildcardNamesAreRefusedNotExpanded) {
    // This is the file that the first two patterns below would match if the tool expanded them, so
    // protecting the wrong file would be possible.
    ASSERT_TRUE(WriteFile(PathOf("a1.zip"), NoiseBytes(1000, 1)));
    for (const std::string name : {"a*.zip", "a?.zip", "a\\1.zip"}) {
        ASSERT_TRUE(WriteFile(PathOf(name), NoiseBytes(1000, 2)));
        ToolRunRecorder recorder;
        LPar2CommandLine runner(kPar2Tool);
        EXPECT_FALSE(runner.Create(progress, PathOf(name).c_str(), 0, 0));
        EXPECT_TRUE(Contains(runner.ResultText(), "cannot work with")) << runner.ResultText();
        // The refusal comes from the runner itself, before a tool starts.
        EXPECT_TRUE(recorder.runs().empty());
    }
    EXPECT_TRUE(Par2Files(folder).empty());
}

TEST_F(Par2CommandLineTest, CreateNeverReplacesRecoveryFiles) {
    ASSERT_TRUE(MakeArchive("a.zip", 50000));
    const std::string archive = PathOf("a.zip");
    LPar2CommandLine runner(kPar2Tool);
    ASSERT_TRUE(runner.Create(progress, archive.c_str(), 10, 100));
    const auto first = Snapshot(folder);

    // The set exists: refused before the tool runs.
    EXPECT_FALSE(runner.Create(progress, archive.c_str(), 20, 100));
    EXPECT_TRUE(Contains(runner.ResultText(), "File already exists")) << runner.ResultText();
    EXPECT_EQ(Changed(first, Snapshot(folder)), std::set<std::string>{});

    // Only its volumes are left: the new set collides with them while it is
    // put in place, and none of it stays.
    ASSERT_EQ(std::remove(PathOf("a.zip.par2").c_str()), 0);
    const auto volumesOnly = Snapshot(folder);
    // Uses the same numbers as the first create, because the names of the volumes follow from them
    // and have to collide. The early check passes now that the index is gone, so the collision is
    // met when the finished files are moved into place.
    EXPECT_FALSE(runner.Create(progress, archive.c_str(), 10, 100));
    EXPECT_TRUE(Contains(runner.ResultText(), "File already exists")) << runner.ResultText();
    EXPECT_EQ(Changed(volumesOnly, Snapshot(folder)), std::set<std::string>{});
    EXPECT_TRUE(HiddenEntries(folder).empty());
}

TEST_F(Par2CommandLineTest, SplitZipIsProtectedPartByPart) {
    // Parts of 64k are 65536 bytes, and three of them make 196608, so about 200000 bytes give
    // s.z01 to s.z03 and a short s.zip.
    ASSERT_TRUE(MakeZipArchive(folder, "s.zip", 200000, "64k"));
    ASSERT_TRUE(PathExists(PathOf("s.z01")));
    // Starts like a part name but has no part number, so it must stay out of the set.
    ASSERT_TRUE(WriteFile(PathOf("s.zebra"), "not a part"));
    const std::string part = ReadFile(PathOf("s.z01"));
    ToolRunRecorder recorder;
    LPar2CommandLine runner(kPar2Tool);
    ASSERT_TRUE(runner.Create(progress, PathOf("s.zip").c_str(), 10, 100)) << runner.ResultText();
    const std::vector<std::string>& argv = recorder.runs().at(0);
    EXPECT_EQ(argv[1], "create");
    // The parts come last in the argument list, in the order of their numbers, with the .zip as
    // the final part.
    EXPECT_EQ(std::vector<std::string>(argv.end() - 4, argv.end()),
              (std::vector<std::string>{"./s.z01", "./s.z02", "./s.z03", "./s.zip"}));
    EXPECT_FALSE(HasArgument(argv, "./s.zebra"));

    EXPECT_TRUE(runner.Verify(progress, PathOf("s.zip").c_str())) << runner.ResultText();
    // Damages a part other than the one named in the calls, which shows that the set covers all
    // parts.
    ASSERT_TRUE(DamageFile(PathOf("s.z01"), 10000));
    EXPECT_TRUE(runner.Repair(progress, PathOf("s.zip").c_str())) << runner.ResultText();
    EXPECT_TRUE(ReadFile(PathOf("s.z01")) == part);
}

// The tool's word is its exit status: wrappers around the real tool that
// print success but fail, or claim a repair they did not make.
TEST_F(Par2CommandLineTest, JudgedByExitStatusAndAFollowingVerify) {
    ASSERT_TRUE(MakeArchive("a.zip", 50000));
    const std::string archive = PathOf("a.zip");
    const std::string failingCreate = dir / "par2-create-fails";
    const std::string idleRepair = dir / "par2-repair-idles";
    // Passes its arguments on unchanged to the real tool and then reports failure whatever the
    // tool said.
    ASSERT_TRUE(WriteFile(failingCreate, std::string("#!/bin/sh\n") + kPar2Tool + " \"$@\"\nexit 1\n"));
    // Fakes just the repair command; create and verify go through to the real tool, so the set and
    // the closing verify are genuine.
    ASSERT_TRUE(WriteFile(idleRepair, std::string("#!/bin/sh\nif [ \"$1\" = repair ]; then\n"
                                                  "  echo 'Verifying repaired files:'; echo 'Repair complete.'; exit 0\n"
                                                  "fi\nexec ") + kPar2Tool + " \"$@\"\n"));
    ASSERT_EQ(chmod(failingCreate.c_str(), 0755), 0);
    ASSERT_EQ(chmod(idleRepair.c_str(), 0755), 0);

    // The tool wrote its files and printed "Wrote" and "Done", then failed:
    // none of its files stay.
    LPar2CommandLine failing(failingCreate.c_str());
    EXPECT_FALSE(failing.Create(progress, archive.c_str(), 10, 100));
    EXPECT_EQ(failing.Outcome(), LPar2Outcome::Failed);
    EXPECT_TRUE(Contains(failing.ResultText(), "Done")) << failing.ResultText();
    EXPECT_TRUE(Par2Files(folder).empty());
    EXPECT_TRUE(HiddenEntries(folder).empty());

    LPar2CommandLine idle(idleRepair.c_str());
    ASSERT_TRUE(idle.Create(progress, archive.c_str(), 10, 100));
    ASSERT_TRUE(DamageFile(archive, 300));
    const auto damaged = Snapshot(folder);
    // The repair claims success with exit status 0, but the verify that follows still finds the
    // damage, so the outcome is Failed and nothing is put in place.
    EXPECT_FALSE(idle.Repair(progress, archive.c_str()));
    EXPECT_EQ(idle.Outcome(), LPar2Outcome::Failed);
    EXPECT_TRUE(Contains(idle.ResultText(), "did not pass a verify")) << idle.ResultText();
    EXPECT_EQ(Changed(damaged, Snapshot(folder)), std::set<std::string>{});
    EXPECT_TRUE(HiddenEntries(folder).empty());
}

TEST_F(Par2CommandLineTest, CancelEndsTheToolAndChangesNothing) {
    ASSERT_TRUE(MakeArchive("a.zip", 100000));
    const std::string archive = PathOf("a.zip");
    ScriptedAnswerer answerer;  // no result box may appear
    LPar2CommandLine runner(kPar2Tool, owner);
    // What holds after each cancel: a false answer, the Cancelled outcome, no tool process or
    // staging folder left, and no hold on sleep.
    auto expectCancelled = [&](bool answer, LPar2CommandLine& cancelled, const std::string& heading) {
        EXPECT_FALSE(answer);
        EXPECT_EQ(cancelled.Outcome(), LPar2Outcome::Cancelled);
        EXPECT_EQ(heading, "Canceling ...");
        EXPECT_TRUE(NoChildLeft());
        EXPECT_TRUE(HiddenEntries(folder).empty());
        EXPECT_EQ(PreventSleepCount(), 0u);
    };

    {
        // Cancelled while the tool writes its files.
        SCOPED_TRACE("create");
        CancelWhenStaged staged(folder);
        const auto before = Snapshot(folder);
        // Full redundancy over 2000 blocks gives the tool many files and enough work for the
        // progress sink to see it in the middle of writing.
        const bool answer = runner.Create(staged, archive.c_str(), 100, 2000);
        EXPECT_TRUE(staged.sawStagedFiles);
        expectCancelled(answer, runner, staged.inner.StatusText(0));
        EXPECT_EQ(Changed(before, Snapshot(folder)), std::set<std::string>{});
    }

    // Has no owner and so shows no result box, which keeps the check for no boxes at the end valid
    // after this successful create.
    LPar2CommandLine quiet(kPar2Tool);
    ASSERT_TRUE(quiet.Create(progress, archive.c_str(), 10, 100));
    ASSERT_TRUE(DamageFile(archive, 700));
    const auto damaged = Snapshot(folder);
    // Verify runs one tool; repair runs a verify, the repair and a verify.
    for (int start : {1, 2, 3}) {
        SCOPED_TRACE(start);
        LHeadlessProgress cancelled;
        // Declared after the progress it refers to, so it is destroyed first and takes itself out
        // as observer in each pass.
        CancelAtToolStart cancel(cancelled, start);
        // Start 1 cancels the verify, 2 the repair tool itself and 3 the verify after it. In the
        // last case the repaired file already exists in staging, and the archive must still be the
        // damaged one.
        const bool answer = start == 1 ? runner.Verify(cancelled, archive.c_str())
                                       : runner.Repair(cancelled, archive.c_str());
        expectCancelled(answer, runner, cancelled.StatusText(0));
        EXPECT_EQ(Changed(damaged, Snapshot(folder)), std::set<std::string>{});
    }
    EXPECT_TRUE(answerer.boxes().empty());
}

}  // namespace
}  // namespace tessary::test
