/*
 * Turns the choices made in the par2 dialog into a request, runs it and reports how it ended. Ok
 * drives the flow: it makes sure that the tool and the archive are there, has LPar2ReadChoices
 * check the fields, and runs Par2TaskRun inside a progress task. The LPar2CommandLine it creates
 * does the work and holds the outcome, which is read back after the task.
 */
#include "archive/par2/LPar2DialogModel.h"

#include <string_view>

#include "foundation/components/LComponents.h"
#include "foundation/files/LFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/text/LString.h"

namespace {

constexpr const char* kEmptyFieldText = "Please fill in the %s field";
constexpr const char* kEmptyFieldTitle = "Empty Custom Field";

// The field's text without blanks around it.
std::string_view Trimmed(const std::string& text) {
    // The result points into the caller's string and must not outlive it. A text of blanks only
    // gives an empty view, which callers report as an empty field.
    std::string_view view = text;
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
    return view;
}

// A whole decimal number no larger than the limit.
bool ReadWholeNumber(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
    if (text.empty()) return false;
    // On failure value keeps the digits read so far ("12x" leaves 12), so callers use it only
    // after true.
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot overflow. With limit 100, "100" passes its
        // last digit as 10 > 10 is false, while "101" fails as 10 > (100 - 1) / 10 = 9. The limit
        // must be at least 9, or the unsigned subtraction wraps.
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

void Refuse(LPar2Refusal& refusal, std::string text, const char* title) {
    refusal.text = std::move(text);
    refusal.title = title;
}

std::string EmptyFieldText(const char* field) {
    LString text;
    text.Format(kEmptyFieldText, field);
    return std::string(text.view());
}

void ShowMessage(void* owner, const char* text, const char* title) {
    LMessageBoxParams box;
    box.Init(owner, text, title);
    LMessageBox(box);
}

}  // namespace

LPar2EnabledControls LPar2EnabledControlsFor(const LPar2Choices& choices) {
    LPar2EnabledControls enabled;
    const bool create = choices.operation == LPar2Operation::Create;
    enabled.redundancyList = create;
    // The text field opens only when the custom entry is chosen as well.
    enabled.redundancyField = create && choices.customRedundancy;
    enabled.blockCountList = create;
    enabled.blockCountField = create && choices.customBlockCount;
    return enabled;
}

bool LPar2ReadChoices(const LPar2Choices& choices, LPar2Request& request, LPar2Refusal& refusal) {
    // Starts from a fresh request, so no values of an earlier one remain.
    request = LPar2Request{};
    request.operation = choices.operation;
    // Verify and Repair take no numbers, so text left in the disabled fields is not judged.
    if (choices.operation != LPar2Operation::Create) return true;
    if (choices.customRedundancy) {
        const std::string_view text = Trimmed(choices.redundancyText);
        std::uint64_t percent = 0;
        if (text.empty()) {
            Refuse(refusal, EmptyFieldText("Percentage Redundancy"), kEmptyFieldTitle);
            return false;
        }
        // Signs and decimal points are refused as well, since only digits are accepted. A typed 0
        // passes, and CreateOptions then adds no "-r" option.
        if (!ReadWholeNumber(text, 100, percent)) {
            Refuse(refusal, "Percentage Redundancy value should be between 0 and 100 inclusive",
                   "Percentage Redundancy Invalid");
            return false;
        }
        // The limit of 100 makes the narrowing cast lossless.
        request.redundancyPercent = static_cast<unsigned>(percent);
    }
    if (choices.customBlockCount) {
        const std::string_view text = Trimmed(choices.blockCountText);
        if (text.empty()) {
            Refuse(refusal, EmptyFieldText("Block Count"), kEmptyFieldTitle);
            return false;
        }
        // The limit is the type's own maximum, so only a non-digit or a number too large for 64
        // bits is refused.
        if (!ReadWholeNumber(text, UINT64_MAX, request.blockCount)) {
            Refuse(refusal, "Block Count value should be a whole number", "Block Count Invalid");
            return false;
        }
    }
    return true;
}

LTaskResult LPar2TaskAnswer(LPar2Outcome outcome) {
    switch (outcome) {
    case LPar2Outcome::Done:
        return LTaskResult::Done;
    case LPar2Outcome::Cancelled:
        return LTaskResult::Cancelled;
    // Damage found by a verify counts as a failed task; the exact reason stays available through
    // the runner's Outcome().
    case LPar2Outcome::RepairNeeded:
    case LPar2Outcome::NotRepairable:
    case LPar2Outcome::Failed:
        break;
    }
    return LTaskResult::Failed;
}

// The bool results are ignored because they cannot tell a cancel from a failure; the runner's
// outcome can.
LTaskResult Par2TaskRun(LPar2CommandLine& runner, LWaitable& progress, const char* archivePath, const LPar2Request& request) {
    switch (request.operation) {
    case LPar2Operation::Create:
        runner.Create(progress, archivePath, request.redundancyPercent, request.blockCount);
        break;
    case LPar2Operation::Verify:
        runner.Verify(progress, archivePath);
        break;
    case LPar2Operation::Repair:
        runner.Repair(progress, archivePath);
        break;
    }
    return LPar2TaskAnswer(runner.Outcome());
}

// Returns false only when the fields were refused, so that the user can correct them; a missing
// tool, a missing archive and a finished run all return true.
bool LPar2DialogModel::Ok(void* ownerView) {
    repaired_ = false;
    LShortString tool;
    LString missing;
    if (!LEnsureComponent("par2", tool, ownerView, &missing)) {
        ShowMessage(ownerView, missing.c_str(), "Par2 Not Available");
        return true;
    }
    if (!LFileExists(archivePath_.c_str())) {
        LString text;
        text.Format("The archive file %s no longer exists (it has been deleted, moved, or renamed).",
                    archivePath_.c_str());
        ShowMessage(ownerView, text.c_str(), "Archive Missing");
        return true;
    }
    LPar2Request request;
    LPar2Refusal refusal;
    if (!LPar2ReadChoices(choices, request, refusal)) {
        ShowMessage(ownerView, refusal.text.c_str(), refusal.title.c_str());
        return false;
    }
    LPar2CommandLine runner(tool.c_str(), ownerView);
    // The lambda borrows runner, request and progress by reference, so the task must be over when
    // this call returns. The outcome is read from runner right after it.
    const LTaskResult answer = LRunProgressTask(ownerView, "PAR2", 0, [&](LWaitable& progress) {
        return Par2TaskRun(runner, progress, archivePath_.c_str(), request);
    });
    lastOutcome_ = runner.Outcome();
    // Also true when the repair found nothing to fix, because Repair reports that as Done.
    repaired_ = request.operation == LPar2Operation::Repair && answer == LTaskResult::Done;
    return true;
}
