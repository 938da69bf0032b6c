/*
 * Checks the decision made for one entry before an extractor writes it: a name that climbs out of
 * the destination is asked about first, and only then does the overwrite mode decide about a file
 * already there. ScriptedAnswerer supplies the buttons, so it must be in scope with its answer
 * queued before AskExtractOverwrite runs. The boxes it records show whether a question was asked
 * and with what text.
 */
#include "archive/LExtractOverwrite.h"

#include <gtest/gtest.h>

#include "archive/LArchiveBase.h"
#include "tests/support/ScriptedAnswerer.h"

using tessary::test::ScriptedAnswerer;

// A name counts only when a whole path part is "..", with parts split at both kinds of slash. So
// "a\\..\\x" is suspicious, while "..x", "a/..b" and "a/.../b" merely contain dots.
TEST(ExtractOverwrite, SuspiciousNamesClimbWithADotDotPart) {
    for (const char* name : {"../x", "a/../../x", "a/..", "..", "..\\x", "a\\..\\x"}) {
        EXPECT_TRUE(LIsSuspiciousEntryName(name)) << name;
    }
    for (const char* name : {"..x", "a/..b", "x..", "a/.../b", "", "./a"}) {
        EXPECT_FALSE(LIsSuspiciousEntryName(name)) << name;
    }
}

TEST(ExtractOverwrite, TheSuspiciousPathQuestionComesFirstAndNeverLetsTheEntryOut) {
    struct stat existing {};
    existing.st_mtime = 100;
    const struct {
        int button;
        LExtractAnswer answer;
    } cases[] = {{1, LExtractAnswer::Refused}, {2, LExtractAnswer::Cancel}, {3, LExtractAnswer::Skip}};
    // No button leads to Extract. A single recorded box also shows that the overwrite question
    // does not follow this one, although a file exists.
    for (const auto& c : cases) {
        ScriptedAnswerer answerer;
        answerer.AnswerBox(c.button);
        // Even "overwrite all" asks about the path first.
        LOverwriteQuestion question(kExtractOverwriteAll, LExtractOverwriteTexts());
        EXPECT_EQ(AskExtractOverwrite(question, nullptr, "/dest", "a/../../x", &existing, 200), c.answer);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Suspicious Path");
        EXPECT_NE(answerer.boxes()[0].text.find("\n\"/dest/a/../../x\"\n"), std::string::npos);
    }
}

TEST(ExtractOverwrite, ExistingFilesFollowTheMode) {
    struct stat existing {};
    existing.st_mtime = 1000;
    const struct {
        int mode;
        std::time_t archiveTime;
        LExtractAnswer answer;
    } cases[] = {
        {kExtractOverwriteNever, 2000, LExtractAnswer::Skip},
        {kExtractOverwriteIfNewer, 2000, LExtractAnswer::Extract},
        {kExtractOverwriteIfNewer, 1000, LExtractAnswer::Skip},
        {kExtractOverwriteIfNewer, 10, LExtractAnswer::Skip},
        {kExtractOverwriteAll, 10, LExtractAnswer::Extract},
    };
    // The existing file is dated 1000, so in the if-newer mode an entry dated 2000 is extracted
    // while 1000 and 10 are skipped.
    for (const auto& c : cases) {
        ScriptedAnswerer nobodyAsked;
        LOverwriteQuestion question(c.mode, LExtractOverwriteTexts());
        EXPECT_EQ(AskExtractOverwrite(question, nullptr, "/dest/", "a/b.txt", &existing, c.archiveTime), c.answer)
            << c.mode << " " << c.archiveTime;
        // No existing file: extracted in every mode, without a question.
        LOverwriteQuestion ask(kExtractOverwriteAsk, LExtractOverwriteTexts());
        EXPECT_EQ(AskExtractOverwrite(ask, nullptr, "/dest", "a/b.txt", nullptr, c.archiveTime),
                  LExtractAnswer::Extract);
        EXPECT_TRUE(nobodyAsked.boxes().empty());
    }
    ScriptedAnswerer answerer;
    answerer.AnswerBox(2);
    LOverwriteQuestion ask(kExtractOverwriteAsk, LExtractOverwriteTexts());
    EXPECT_EQ(AskExtractOverwrite(ask, nullptr, "/dest/", "a/b.txt", &existing, 2000), LExtractAnswer::Cancel);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // this way. "/dest/" and "a/b.txt" are joined with one slash.
    EXPECT_EQ(answerer.boxes()[0].text.rfind("The file '/dest/a/b.txt' already exists.  The current file date is ", 0),
              0u);
}
