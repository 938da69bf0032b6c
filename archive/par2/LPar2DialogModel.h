#pragma once
// What the Par2 options dialog decides, apart from its window.
//
// The dialog ("Par2 Manager") offers, for the current archive, to create par2
// recovery files (with a default or custom redundancy and block count), to
// verify the archive against them, or to repair it. Its window keeps an
// LPar2DialogModel in step with its controls (the choices below), enables
// controls as EnabledControls says, and hands its OK button to Ok, which
// checks the choices, shows the messages, runs the chosen operation in the
// "PAR2" progress task and answers whether the dialog closes. After the
// dialog, the main window reads Repaired.

#include <cstdint>
#include <string>

#include "archive/par2/LPar2CommandLine.h"
#include "foundation/threads/LTaskResult.h"

// The operations, by their codes.
enum class LPar2Operation : int {
    Create = 0,
    Verify = 1,
    Repair = 2,
};

// The dialog's controls.
enum LPar2DialogControl : int {
    kPar2CurrentArchiveLabel = 102,  // "Current Archive:"
    kPar2ArchivePathField = 104,     // the archive's path
    kPar2OptionsGroup = 105,         // "Par2 Options"
    kPar2OptionsLabel = 106,         // "Please select the par2 option you wish to perform."
    kPar2CreateButton = 108,         // radio button, selected at start
    kPar2VerifyButton = 109,         // radio button
    kPar2RepairButton = 110,         // radio button
    kPar2CreateOptionsGroup = 111,   // "Create Par2 Options"
    kPar2RedundancyLabel = 113,      // "% Redundancy:"
    kPar2RedundancyList = 114,       // pull-down list: "Default", "Custom"
    kPar2RedundancyField = 115,      // number field: the custom redundancy
    kPar2BlockCountLabel = 117,      // "Block Count:"
    kPar2BlockCountList = 118,       // pull-down list: "Default", "Custom"
    kPar2BlockCountField = 119,      // number field: the custom block count
};

struct LPar2ControlText {
    int control;
    const char* text;
};

inline constexpr const char* kPar2DialogTitle = "Par2 Manager";
inline constexpr const char* kPar2DialogLayout = "par2";
// The items of both pull-down lists, in order: index 0 is the default.
inline constexpr const char* kPar2ListItems[2] = {"Default", "Custom"};
// The fixed texts of the labels, groups and radio buttons.
inline constexpr LPar2ControlText kPar2ControlTexts[] = {
    {kPar2CurrentArchiveLabel, "Current Archive:"},
    {kPar2OptionsGroup, "Par2 Options"},
    {kPar2OptionsLabel, "Please select the par2 option you wish to perform."},
    {kPar2CreateButton, "Create par2 file for the archive"},
    {kPar2VerifyButton, "Verify if archive and its par2 files needs repair and if possible"},
    {kPar2RepairButton, "Repair the corrupted archive"},
    {kPar2CreateOptionsGroup, "Create Par2 Options"},
    {kPar2RedundancyLabel, "% Redundancy:"},
    {kPar2BlockCountLabel, "Block Count:"},
};

// The state of the choosing controls.
struct LPar2Choices {
    LPar2Operation operation = LPar2Operation::Create;
    bool customRedundancy = false;  // the redundancy list shows "Custom"
    std::string redundancyText;     // the custom redundancy field
    bool customBlockCount = false;  // the block count list shows "Custom"
    std::string blockCountText;     // the custom block count field
};

// Which of the create options are enabled: the lists only while create is
// chosen, each number field only while its list also shows "Custom".
struct LPar2EnabledControls {
    bool redundancyList = false;
    bool redundancyField = false;
    bool blockCountList = false;
    bool blockCountField = false;
};
LPar2EnabledControls LPar2EnabledControlsFor(const LPar2Choices& choices);

// What OK runs.
struct LPar2Request {
    LPar2Operation operation = LPar2Operation::Create;
    unsigned redundancyPercent = 0;  // 0: the tool's default
    std::uint64_t blockCount = 0;    // 0: the tool's default
};

// Why OK keeps the dialog open: a message box's text and title.
struct LPar2Refusal {
    std::string text;
    std::string title;
};

// Reads the choices. A custom redundancy must be a whole number from 0 to
// 100, a custom block count a whole number; an empty custom field is asked
// for. False with the message when the choices cannot run.
bool LPar2ReadChoices(const LPar2Choices& choices, LPar2Request& request, LPar2Refusal& refusal);

// The task's answer for an outcome: done, cancelled or failed.
LTaskResult LPar2TaskAnswer(LPar2Outcome outcome);

// The body of the "PAR2" progress task: the operation of the request on the
// archive, by the runner. Answers as LPar2TaskAnswer.
LTaskResult Par2TaskRun(LPar2CommandLine& runner, LWaitable& progress, const char* archivePath, const LPar2Request& request);

class LPar2DialogModel {
public:
    explicit LPar2DialogModel(const char* archivePath) : archivePath_(archivePath ? archivePath : "") {}

    // The path the dialog shows.
    const std::string& ArchivePath() const { return archivePath_; }

    LPar2Choices choices;
    LPar2EnabledControls EnabledControls() const { return LPar2EnabledControlsFor(choices); }

    // The OK button, with the dialog's view as the owner of messages and of
    // the progress task. Finds the par2 tool, checks that the archive still
    // exists and reads the choices (each failure shows its message), then
    // runs the operation in the "PAR2" progress task. False when the dialog
    // stays open for a custom field to be corrected; true when it closes.
    bool Ok(void* ownerView);

    // True after a repair whose task ended done.
    bool Repaired() const { return repaired_; }
    // The outcome of the last operation run (Failed before any).
    LPar2Outcome LastOutcome() const { return lastOutcome_; }

private:
    std::string archivePath_;
    bool repaired_ = false;
    LPar2Outcome lastOutcome_ = LPar2Outcome::Failed;
};
