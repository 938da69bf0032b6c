// Progress tasks: the worker's answer becomes the task's result in its own
// convention, a task that cannot start reads as failed, the window keeps the
// title it was given.
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "app/window/LProgressTask.h"
#include "app/LSiblingInstall.h"
#include "app/window/LServiceTasks.h"
#include "archive/LArchiveResult.h"
#include "foundation/threads/LTaskResult.h"
#include "services/core/LProductServices.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::TopModalWindow;

namespace {

// Runs modal progress tasks with small workers and checks what each task reports once its window
// has closed. A test sets the task's argument, calls DoModal and then reads the result, which
// starts as a failure and is replaced by the worker's return value. The workers write to the
// argument they are given, so a test can tell a worker that ran from one that was not reached. The
// later tests put product services in place for the tasks that depend on them.
class ProgressTasks : public tessary::test::WindowTest {};

template <typename Result>
struct Answer {
    Result value;
    int runs = 0;
};

template <typename Result>
Result AnswerWith(LWaitable& progress, Answer<Result>* answer) {
    // Counted before anything else, so that a run shows even when the answer equals the preset
    // result.
    ++answer->runs;
    progress.SetStatusText("Working", 0);
    return answer->value;
}

}  // namespace

TEST_F(ProgressTasks, TheWorkersAnswerIsTheResultInItsConvention) {
    for (LArchiveResult value : {LArchiveResult::Done, LArchiveResult::Failed, LArchiveResult::Cancelled}) {
        Answer<LArchiveResult> answer{value};
        LProgressTask<LArchiveResult, Answer<LArchiveResult>> task(AnswerWith<LArchiveResult>, "Extracting");
        EXPECT_EQ(task.result, LArchiveResult::Failed) << "preset before the run";
        task.argument = &answer;
        EXPECT_EQ(task.DoModal(nullptr), 1);
        EXPECT_EQ(task.result, value);
        EXPECT_EQ(answer.runs, 1);
    }
    for (LTaskResult value : {LTaskResult::Done, LTaskResult::Cancelled, LTaskResult::Failed}) {
        Answer<LTaskResult> answer{value};
        LProgressTask<LTaskResult, Answer<LTaskResult>> task(AnswerWith<LTaskResult>, "Removing Files ...");
        task.argument = &answer;
        task.DoModal(nullptr);
        EXPECT_EQ(task.result, value) << LTaskResultName(value);
    }
}

TEST_F(ProgressTasks, ATaskThatCannotAttachToItsOwnerReadsAsFailed) {
    tessary::test::RecordingWindow owner;
    LWindowCreate(&owner, 300, 200, kLWindowTitled, false, nullptr);
    owner.OpenModeless(nullptr, kLShowCentredOnScreen, true);
    owner.refitting = true;  // an owner in the middle of its own layout hosts nothing
    Answer<LArchiveResult> answer{LArchiveResult::Done};
    LProgressTask<LArchiveResult, Answer<LArchiveResult>> task(AnswerWith<LArchiveResult>, "Loading ...");
    task.argument = &answer;
    // DoModal gives 0 here, not 1, and the worker is not called. The worker would have answered
    // Done, so a Failed result can only be the preset value.
    EXPECT_EQ(task.DoModal(owner.view), 0);
    EXPECT_EQ(answer.runs, 0);
    EXPECT_EQ(task.result, LArchiveResult::Failed);
    owner.refitting = false;
    owner.EndDialog(kLCommandCancel);
}

TEST_F(ProgressTasks, TheWindowKeepsTheTitleItWasGivenWhenTheCallersBufferChanges) {
    char title[64];
    std::strcpy(title, "Extracting");
    struct Seen {
        std::string title;
    } seen;
    // Looks at the title from inside the worker, because the modal window is up only while DoModal
    // runs.
    auto look = [](LWaitable&, Seen* out) {
        out->title = TopModalWindow() ? TopModalWindow()->windowTitle().toStdString() : "";
        return LTaskResult::Done;
    };
    // The unary plus turns the captureless lambda into a plain function pointer; what it finds
    // travels through the argument.
    LProgressTask<LTaskResult, Seen> task(+look, title);
    // The caller builds its next title in the same buffer before the run.
    std::strcpy(title, "Reading Contents ...");
    task.argument = &seen;
    task.DoModal(nullptr);
    EXPECT_EQ(seen.title, "Extracting");
    EXPECT_STREQ(task.Title(), "Extracting");
}

TEST_F(ProgressTasks, TheServiceTasksRunTheProductServicesOrFailWithoutThem) {
    {
        LCheckingForUpdatesTask check;
        check.DoModal(nullptr);
        EXPECT_EQ(check.result, LTaskResult::Failed) << "nothing to do yet";
        EXPECT_STREQ(check.Title(), "Checking for Updates");
    }
    // These services only note the pointer they receive, so the checks below can show that each
    // task handed its argument on unchanged.
    struct Services final : LProductServices {
        LTaskResult FetchVersionInfo(LWaitable&, void* argument) override {
            fetched = argument;
            return LTaskResult::Done;
        }
        LTaskResult DownloadInstallOnDemandComponent(LWaitable&, const void* entry) override {
            installed = entry;
            return LTaskResult::Done;
        }
        const void* fetched = nullptr;
        const void* installed = nullptr;
    } services;
    LProductServices* previous = LSetProductServices(&services);
    int record = 0;
    LCheckingForUpdatesTask check;
    check.argument = &record;
    check.DoModal(nullptr);
    LInstallProgramTask install;
    install.argument = &record;
    install.DoModal(nullptr);
    // The earlier services go back before the checks, so no pointer to the local object outlives
    // the test.
    LSetProductServices(previous);
    EXPECT_EQ(check.result, LTaskResult::Done);
    EXPECT_EQ(install.result, LTaskResult::Done);
    EXPECT_EQ(services.fetched, &record);
    EXPECT_EQ(services.installed, &record);
    EXPECT_STREQ(install.Title(), "Install Program");
}

TEST_F(ProgressTasks, SiblingProgramsAreNotAvailableWithoutTheServices) {
    LSiblingRun run{"Flintdisc", {"/tmp/a.zip"}, "", ""};
    LRunSiblingTask task(run.programName.c_str());
    // No services are set in this test, so the run cannot start and the result has to read as a
    // failure.
    task.argument = &run;
    task.DoModal(nullptr);
    EXPECT_STREQ(task.Title(), "Run Flintdisc");
    EXPECT_EQ(task.result, LTaskResult::Failed);
}
