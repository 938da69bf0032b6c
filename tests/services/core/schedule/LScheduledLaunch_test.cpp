// Scheduled launches: the unit files of the date, daily and weekly
// schedules, and the systemctl runs, recorded by a fake systemctl on PATH.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/schedule/LScheduledLaunch.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A systemctl that records its arguments, one run a line, and exits with
// the status in the file "status" beside it (0 without one).
class FakeSystemctl : public testing::Test {
protected:
    // The script is written and made executable before PATH names its folder, and the program's
    // state is reset before any test body runs.
    void SetUp() override {
        const std::string script = bin.path() + "/systemctl";
        // "$*" joins the arguments with spaces, so each run becomes one line. Both paths are
        // written into the script, which needs no environment of its own.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" << record << "\"\n"
                              << "[ -f \"" << status << "\" ] && exit $(cat \"" << status << "\")\nexit 0\n";
        chmod(script.c_str(), 0755);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The folder goes in front so that the fake is found before a real systemctl; the old PATH
        // stays behind it because the script calls cat.
        setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
        LResetScheduledLaunchStateForTesting();
        // 0 makes the program act as if it was started normally; the test of waiting operations
        // sets 1 instead.
        LSetScheduledLaunchProcessForTesting(0);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        // Undoes the choice made in SetUp or in the test, so that it does not reach tests outside
        // this fixture.
        LSetScheduledLaunchProcessForTesting(-1);
        LResetScheduledLaunchStateForTesting();
    }
    // Reading also deletes the record, so each call returns just the runs since the last one, and
    // an empty text when there were none.
    std::string Runs() {
        std::string text = tessary::test::ReadFile(record);
        unlink(record.c_str());
        return text;
    }
    // tm counts years from 1900 and months from 0, so 2027 and 3 become 127 and 2. The -1 lets
    // mktime find out whether summer time applies; a fixed value could move the hour.
    static std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

    // Must stay ahead of record and status: members are initialised in the order of declaration,
    // and both take their path from it.
    tessary::test::ScopedTempDir bin;
    std::string record = bin.path() + "/runs";
    std::string status = bin.path() + "/status";
    std::string oldPath;
};

// The fixed prefix plus the name "LikeSurvey" that the tests pass in; unit files and systemctl
// arguments are both built on it.
const char kLabel[] = "com.orvelsoftware.tessary.schedule.LikeSurvey";

}  // namespace

TEST_F(FakeSystemctl, UnitFilesOfTheDateDailyAndWeeklySchedules) {
    const std::time_t launch = LocalTime(2027, 3, 3, 14, 5);
    struct Case {
        LScheduleRecord schedule;
        const char* extra;
        const char* timer;
        const char* exec;
    };
    // One launch time, 3 March 2027 14:05, gives all the calendar lines. The record's first flag
    // means daily and the second weekly; with neither, the date is kept without its year. In the
    // mask 0x41, bit 0 is Sunday and bit 6 is Saturday. An empty extra argument adds no empty
    // quotes to ExecStart.
    const Case cases[] = {
        {{false, false, 0}, "-surveysched",
         "[Unit]\nDescription=Tessary scheduled launch com.orvelsoftware.tessary.schedule.LikeSurvey\n\n[Timer]\n"
         "OnCalendar=*-03-03 14:05:00\nUnit=com.orvelsoftware.tessary.schedule.LikeSurvey.service\n\n[Install]\n"
         "WantedBy=timers.target\n",
         "ExecStart=\"/opt/t a/tessary\" \"-scheduled_launch\" \"-surveysched\"\n"},
        {{true, false, 0}, "",
         "[Unit]\nDescription=Tessary scheduled launch com.orvelsoftware.tessary.schedule.LikeSurvey\n\n[Timer]\n"
         "OnCalendar=*-*-* 14:05:00\nUnit=com.orvelsoftware.tessary.schedule.LikeSurvey.service\n\n[Install]\n"
         "WantedBy=timers.target\n",
         "ExecStart=\"/opt/t a/tessary\" \"-scheduled_launch\"\n"},
        {{false, true, 0x41}, "-x",
         "[Unit]\nDescription=Tessary scheduled launch com.orvelsoftware.tessary.schedule.LikeSurvey\n\n[Timer]\n"
         "OnCalendar=Sun,Sat *-*-* 14:05:00\nUnit=com.orvelsoftware.tessary.schedule.LikeSurvey.service\n\n"
         "[Install]\nWantedBy=timers.target\n",
         "ExecStart=\"/opt/t a/tessary\" \"-scheduled_launch\" \"-x\"\n"},
        // A weekly schedule without weekdays gets no calendar line.
        {{false, true, 0}, "-x",
         "[Unit]\nDescription=Tessary scheduled launch com.orvelsoftware.tessary.schedule.LikeSurvey\n\n[Timer]\n"
         "Unit=com.orvelsoftware.tessary.schedule.LikeSurvey.service\n\n[Install]\nWantedBy=timers.target\n",
         "ExecStart=\"/opt/t a/tessary\" \"-scheduled_launch\" \"-x\"\n"},
    };
    const std::string folder = tessary::test::TestHome() + "/config/systemd/user";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        // Each round overwrites the same two unit files, so the later cases also test replacing an
        // existing schedule.
        EXPECT_TRUE(WriteScheduleLaunchAgent(c.schedule, "LikeSurvey", "/opt/t a/tessary", c.extra, &launch));
        EXPECT_EQ(tessary::test::ReadFile(folder + "/" + kLabel + ".timer"), c.timer);
        EXPECT_EQ(tessary::test::ReadFile(folder + "/" + kLabel + ".service"),
                  std::string("[Unit]\nDescription=Tessary scheduled launch ") + kLabel +
                      "\n\n[Service]\nType=exec\n" + c.exec);
        struct stat info;
        ASSERT_EQ(stat((folder + "/" + kLabel + ".timer").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        // Off first, then on.
        EXPECT_EQ(Runs(), std::string("--user disable --now ") + kLabel + ".timer\n--user daemon-reload\n" +
                              "--user enable --now " + kLabel + ".timer\n");
    }
}

TEST_F(FakeSystemctl, ArgumentsWithQuotesAndSpecifiersReachTheProgramAsTheyAre) {
    // Quotes and backslashes get a backslash. "%" and "$" are doubled because systemd would
    // otherwise expand them as a specifier and a variable, and "50% $HOME" would not arrive as
    // written.
    EXPECT_EQ(LScheduleServiceText("L", {"/a\"b\\c", "50% $HOME"}),
              "[Unit]\nDescription=Tessary scheduled launch L\n\n[Service]\nType=exec\n"
              "ExecStart=\"/a\\\"b\\\\c\" \"50%% $$HOME\"\n");
}

TEST_F(FakeSystemctl, RemovingAScheduleSystemdDoesNotKnowDeletesTheFilesOnly) {
    const std::time_t launch = LocalTime(2027, 3, 3, 14, 5);
    // An empty record has both flags off, which is the date schedule; the kind does not matter
    // here.
    WriteScheduleLaunchAgent({}, "LikeSurvey", "/p", "", &launch);
    // Throws away the runs of the installation, so that the next check sees the removal alone.
    Runs();
    // From here each systemctl run exits with 1, so is-enabled answers no. The removal must then
    // skip the disable but still delete both files.
    std::ofstream(status) << "1";
    RemoveScheduleLaunchAgent("LikeSurvey");
    EXPECT_EQ(Runs(), std::string("--user is-enabled --quiet ") + kLabel + ".timer\n");
    const std::string folder = tessary::test::TestHome() + "/config/systemd/user/";
    EXPECT_NE(access((folder + kLabel + ".timer").c_str(), F_OK), 0);
    EXPECT_NE(access((folder + kLabel + ".service").c_str(), F_OK), 0);

    // Without the status file the fake exits with 0 again, and the same removal now goes on to the
    // disable.
    unlink(status.c_str());
    WriteScheduleLaunchAgent({}, "LikeSurvey", "/p", "", &launch);
    Runs();
    RemoveScheduleLaunchAgent("LikeSurvey");
    EXPECT_EQ(Runs(), std::string("--user is-enabled --quiet ") + kLabel + ".timer\n--user disable --now " + kLabel +
                          ".timer\n");
    // A missing file is neither switched on nor off.
    EXPECT_FALSE(LoadLaunchAgent((folder + kLabel + ".timer").c_str()));
    EXPECT_FALSE(UnloadLaunchAgent((folder + kLabel + ".timer").c_str()));
    // Both calls have to notice the missing file before they start systemctl.
    EXPECT_EQ(Runs(), "");
}

TEST_F(FakeSystemctl, InAScheduledLaunchTheOperationsWaitAndRunOnce) {
    LSetScheduledLaunchProcessForTesting(1);
    const std::time_t launch = LocalTime(2027, 3, 3, 14, 5);
    WriteScheduleLaunchAgent({}, "LikeSurvey", "/p", "", &launch);
    WriteScheduleLaunchAgent({true, false, 0}, "LikeSurvey", "/p", "", &launch);
    // LikeSurvey is written twice and Other once, which run directly would take nine commands.
    WriteScheduleLaunchAgent({}, "Other", "/p", "", &launch);
    EXPECT_EQ(Runs(), "");
    const std::string other = "com.orvelsoftware.tessary.schedule.Other.timer";
    const std::string mine = std::string(kLabel) + ".timer";
    // Waiting merges them into five: the repeated LikeSurvey counts once, and one reload stands
    // between all the disables and all the enables, so that systemd reads the new files before a
    // timer is switched on.
    EXPECT_EQ(LDeferredLaunchAgentCommands(),
              (std::vector<std::vector<std::string>>{{"disable", "--now", mine},
                                                     {"disable", "--now", other},
                                                     {"daemon-reload"},
                                                     {"enable", "--now", mine},
                                                     {"enable", "--now", other}}));
    FlushDeferredLaunchAgentChanges();
    EXPECT_EQ(Runs(), "--user disable --now " + mine + "\n--user disable --now " + other +
                          "\n--user daemon-reload\n--user enable --now " + mine + "\n--user enable --now " + other +
                          "\n");
    // The flush must empty the list, or a second one would run the same commands again.
    EXPECT_TRUE(LDeferredLaunchAgentCommands().empty());
}

TEST_F(FakeSystemctl, WithoutAUserManagerTheProgramSaysSoOnce) {
    const std::string script = bin.path() + "/systemctl";
    // Overwrites the script from SetUp with one that fails like systemctl does when it cannot
    // reach the user's manager.
    std::ofstream(script) << "#!/bin/sh\necho 'Failed to connect to bus: No medium found' >&2\nexit 1\n";
    chmod(script.c_str(), 0755);
    const std::time_t launch = LocalTime(2027, 3, 3, 14, 5);
    // The capture also takes in what child processes write to stderr, so the exact comparison
    // below shows that systemctl's own message is held back as well.
    testing::internal::CaptureStderr();
    WriteScheduleLaunchAgent({}, "LikeSurvey", "/p", "", &launch);
    // The second failure must add nothing; SetUp's reset is what lets the text appear for the
    // first one.
    WriteScheduleLaunchAgent({}, "LikeSurvey", "/p", "", &launch);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string(kLNoUserManagerText) + "\n");
}
