/*
 * Checks how a finished run of the 7-Zip tool is turned into a verdict: an outcome with a message
 * for the user, the answer to a password test, and whether the tool asked for a password. Two
 * helpers build run results by hand, one for a tool that exited by itself and one for other
 * endings, and tables pair them with the expected judgement. The judging functions take the result
 * alone, or with a flag, so most of the cases need no tool or archive. The last test puts recorded
 * runs through the three functions together, so that their answers about the same run are also
 * checked against each other.
 */
#include "formats/sevenzip/L7ZipRunVerdict.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/ToolRunner.h"

namespace {

// The error output comes last and may be left out, because many cases are judged by the exit code
// and standard output alone.
LToolResult Exited(int code, std::string output, std::string errorOutput = std::string()) {
    LToolResult result;
    result.end = LToolEnd::Exited;
    result.exitCode = code;
    result.output = std::move(output);
    result.errorOutput = std::move(errorOutput);
    return result;
}

// Fills in error and signal whatever the ending is, so one helper serves the different endings.
// The message must then use just the value that belongs to its ending: ENOENT's text for
// FailedToStart, the number 9 for Signalled, and neither for TimedOut.
LToolResult Ended(LToolEnd end) {
    LToolResult result;
    result.end = end;
    result.error = ENOENT;
    result.signal = 9;
    return result;
}

}  // namespace

// With requireOk set, exit code 0 is not enough: the same listing output is Ok without the flag
// and Failed with it. The flag does not turn a warning into a failure, as exit code 1 stays
// Warning although "Everything is Ok" is absent. Where the output explains nothing, a general
// sentence is expected, with the exit code in it for code 7. A cancelled run has an empty message.
TEST(SevenZipRunVerdict, SuccessNeedsExitCodeZeroAndWhereAskedEverythingIsOk) {
    const std::string ok = "\nUpdating archive: x.7z\n\nEverything is Ok\n";
    struct Case {
        LToolResult result;
        bool requireOk;
        L7ZipOutcome outcome;
        std::string message;
    } cases[] = {
        {Exited(0, ok), true, L7ZipOutcome::Ok, ""},
        {Exited(0, "\nListing archive: x\n"), false, L7ZipOutcome::Ok, ""},
        {Exited(0, "\nListing archive: x\n"), true, L7ZipOutcome::Failed, "The 7-Zip tool did not report success."},
        {Exited(1, "Scan WARNINGS: 1\n", "WARNING: errno=2 : No such file or directory\nmissing.txt\n"), true,
         L7ZipOutcome::Warning, "\"missing.txt\" cannot be read: it is not there."},
        {Exited(1, ""), true, L7ZipOutcome::Warning, "The 7-Zip tool reported a warning."},
        {Exited(2, "\nErrors: 1\n", "\nERROR: bad.7z : bad.7z\nOpen ERROR: Cannot open the file as [7z] archive\n\n"),
         false, L7ZipOutcome::Failed, "The archive cannot be opened: it is damaged or not a 7z archive."},
        // Exit code 2 after "Everything is Ok" is still a failure.
        {Exited(2, ok + "\nSub items Errors: 2\n"), true, L7ZipOutcome::Failed,
         "2 entries of the archive cannot be unpacked."},
        {Exited(7, ""), false, L7ZipOutcome::Failed, "The 7-Zip tool failed (exit code 7)."},
        {Exited(255, "Enter password (will not be echoed):\n", "\n\nBreak signaled\n"), false, L7ZipOutcome::Failed,
         "The 7-Zip tool was stopped before it was done."},
        {Ended(LToolEnd::Cancelled), true, L7ZipOutcome::Cancelled, ""},
        {Ended(LToolEnd::FailedToStart), true, L7ZipOutcome::Failed,
         "The 7-Zip tool could not be started: No such file or directory"},
        {Ended(LToolEnd::Signalled), true, L7ZipOutcome::Failed, "The 7-Zip tool was ended by signal 9."},
        {Ended(LToolEnd::TimedOut), true, L7ZipOutcome::Failed, "The 7-Zip tool did not finish in time."},
    };
    for (const Case& c : cases) {
        L7ZipVerdict verdict = L7ZipJudgeRun(c.result, c.requireOk);
        // The expected message is printed on a mismatch to tell which row failed.
        EXPECT_EQ(verdict.outcome, c.outcome) << c.message;
        EXPECT_EQ(verdict.message, c.message);
    }
}

TEST(SevenZipRunVerdict, TheMessageIsBounded) {
    std::string errors;
    // A thousand failing entries with different names, so that equal lines cannot be what shortens
    // the message.
    for (int i = 0; i < 1000; ++i) errors += "ERROR: CRC Failed : f" + std::to_string(i) + "\n";
    L7ZipVerdict verdict = L7ZipJudgeRun(Exited(2, "", errors), false);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // message begins with the first entry's sentence.
    EXPECT_EQ(verdict.message.rfind("\"f0\" cannot be unpacked: its data does not match its checksum, so the archive is "
                                    "damaged.\n",
                                    0),
              0u)
        << verdict.message;
    EXPECT_EQ(verdict.message.substr(verdict.message.size() - 4), "\n...");
    EXPECT_EQ(std::count(verdict.message.begin(), verdict.message.end(), '\n'), 20);
    // A long name is cut on a character boundary: "E" and 149 two-byte letters fit in 300 bytes.
    std::string name = "E";
    // The name grows to 1 + 160 * 2 = 321 bytes, past the limit. The odd first byte puts each
    // two-byte letter across an even offset, so a cut at exactly 300 would split one. The expected
    // cut is therefore at 1 + 149 * 2 = 299.
    for (int i = 0; i < 160; ++i) name += "\xC3\xA9";
    verdict = L7ZipJudgeRun(Exited(2, "", "ERROR: Data Error : " + name + "\n"), false);
    EXPECT_TRUE(verdict.message == "\"" + name.substr(0, 299) + "...\" cannot be unpacked: its data is damaged.")
        << verdict.message;
}

// Right needs both exit code 0 and "Everything is Ok"; exit code 0 without those words is Failed,
// not Right. Wrong also covers an archive that does not open and a run that stopped at the
// password question. Failed means that the run says nothing about the password, as when the file
// is missing or the user cancelled.
TEST(SevenZipRunVerdict, PasswordTests) {
    struct Case {
        LToolResult result;
        L7ZipPasswordCheck check;
    } cases[] = {
        {Exited(0, "Testing archive: x.7z\n--\nPath = x.7z\n\nEverything is Ok\n"), L7ZipPasswordCheck::Right},
        {Exited(2, "\nSub items Errors: 1\n", "ERROR: Data Error in encrypted file. Wrong password? : a.txt\n"),
         L7ZipPasswordCheck::Wrong},
        {Exited(2, "\nErrors: 1\n",
                "ERROR: hdr.7z\nCannot open encrypted archive. Wrong password?\nERRORS:\nHeaders Error\n"),
         L7ZipPasswordCheck::Wrong},
        {Exited(2, "\nSub items Errors: 2\n", "ERROR: Wrong password : a.txt\n"), L7ZipPasswordCheck::Wrong},
        {Exited(2, "\nCan't open as archive: 1\n"), L7ZipPasswordCheck::Wrong},
        {Exited(255, "\nEnter password (will not be echoed):\n", "\n\nBreak signaled\n"), L7ZipPasswordCheck::Wrong},
        {Exited(2, "\nErrors: 1\n", "ERROR: errno=2 : No such file or directory\nx.7z\n"), L7ZipPasswordCheck::Failed},
        {Exited(0, "no verdict\n"), L7ZipPasswordCheck::Failed},
        {Ended(LToolEnd::Cancelled), L7ZipPasswordCheck::Failed},
    };
    for (const Case& c : cases) EXPECT_EQ(L7ZipJudgePasswordTest(c.result), c.check) << c.result.errorOutput;
    // The question stands here without a line break after it, as a tool waiting for an answer
    // leaves it, so the check must not depend on a complete line.
    EXPECT_TRUE(L7ZipAskedForPassword(Exited(255, "x\nEnter password (will not be echoed):")));
    EXPECT_FALSE(L7ZipAskedForPassword(Exited(0, "--\nPath = x.7z\n")));
}

// The same recorded result goes through the three judging functions. A listing can be Ok as a run
// and still Failed as a password test, and a run stopped at the question differs from one with a
// wrong password in whether the tool asked.
TEST(SevenZipRunVerdict, WhatTheToolReportedIsJudgedAsItMeant) {
    using tessary::test::RecordedToolRun;
    const std::string data = "formats/sevenzip/data/";
    const struct {
        const char* run;
        L7ZipOutcome outcome;
        const char* inMessage;
        L7ZipPasswordCheck password;
        bool asked;
    } cases[] = {
        {"solid-7z-list", L7ZipOutcome::Ok, "", L7ZipPasswordCheck::Failed, false},
        {"junk-list", L7ZipOutcome::Failed, "The archive cannot be opened: it is not a 7z archive.",
         L7ZipPasswordCheck::Failed, false},
        {"names-no-password-list", L7ZipOutcome::Failed, "The 7-Zip tool was stopped before it was done.",
         L7ZipPasswordCheck::Wrong, true},
        {"names-wrong-password-list", L7ZipOutcome::Failed, "The password entered is not valid for this archive.",
         L7ZipPasswordCheck::Wrong, false},
        {"data-right-password-test", L7ZipOutcome::Ok, "", L7ZipPasswordCheck::Right, false},
        {"data-wrong-password-test", L7ZipOutcome::Failed, "The password entered is not valid for this archive.",
         L7ZipPasswordCheck::Wrong, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        const LToolResult result = RecordedToolRun(data + c.run);
        // Listings are among the runs, and these are not expected to say "Everything is Ok", so
        // the flag is off.
        const L7ZipVerdict verdict = L7ZipJudgeRun(result, false);
        EXPECT_EQ(verdict.outcome, c.outcome);
        // An empty inMessage is found at position 0 of any text, so the rows with "" do not check
        // the message.
        EXPECT_NE(verdict.message.find(c.inMessage), std::string::npos) << verdict.message;
        EXPECT_EQ(L7ZipJudgePasswordTest(result), c.password);
        EXPECT_EQ(L7ZipAskedForPassword(result), c.asked);
    }
}
