#pragma once
// ExtractOptionsDialog: the modal "Extract Options" window shown before an
// extraction. It asks for the target folder and the policy on files that
// exist already, and keeps both in the settings (section "Extract":
// "DefExtractFolder", "CreateNewFolder", "Overwrite"); the Extract command
// reads them back from there. It answers only OK or Cancel; Cancel writes
// nothing. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

// Control ids of the dialog.
inline constexpr std::int32_t kExtractToGroup = 101;
inline constexpr std::int32_t kExtractFolderField = 103;
inline constexpr std::int32_t kExtractBrowseButton = 104;
inline constexpr std::int32_t kFileConflictsGroup = 106;
inline constexpr std::int32_t kOverwriteAllRadio = 107;
inline constexpr std::int32_t kOverwriteNewerRadio = 108;
inline constexpr std::int32_t kOverwritePromptRadio = 109;
inline constexpr std::int32_t kOverwriteNeverRadio = 110;
inline constexpr const char* kExtractFolderMissingTip = "Please enter a valid location to extract to";

class ExtractOptionsDialog : public LDialog {
public:
    // The archive's title (its file name without the extension) goes into the
    // window's title.
    explicit ExtractOptionsDialog(const char* archiveTitle);

    // Runs the dialog modally over the owner view's window; true when it
    // closed through "Extract" (the settings then hold the choices).
    bool Run(LNativeView* ownerView);

    void OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnHelp() override;
    void UpdateControls() override {}

private:
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);

    LShortString archiveTitle_;
};
