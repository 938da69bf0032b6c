#pragma once
// The two pages of the "Tessary Settings" sheet. The General page holds the
// new archive's name and folder, the compression level, where extraction
// goes, Quick Zip's behaviour and the files left out when archiving; the
// Other page holds the program's check-box preferences. Each page reads its
// values from the settings store when it is made and writes them back only
// when the sheet is confirmed and every value is acceptable, so a refused or
// cancelled sheet leaves the store as it was.

#include <cstdint>

#include "ui/framework/LPropertySheet.h"

// The page sizes in points.
inline constexpr std::int32_t kGeneralPageWidth = 724;
inline constexpr std::int32_t kGeneralPageHeight = 482;
inline constexpr std::int32_t kOtherPageWidth = 700;
inline constexpr std::int32_t kOtherPageHeight = 350;

// General page controls.
inline constexpr std::int32_t kGeneralFileGroup = 10600;
inline constexpr std::int32_t kGeneralZipName = 10603;
inline constexpr std::int32_t kGeneralSaveFolder = 10606;
inline constexpr std::int32_t kGeneralSaveBrowse = 10607;
inline constexpr std::int32_t kGeneralLevel = 10610;
inline constexpr std::int32_t kGeneralExtractSame = 10612;
inline constexpr std::int32_t kGeneralExtractCustom = 10613;
inline constexpr std::int32_t kGeneralExtractLabel = 10615;
inline constexpr std::int32_t kGeneralExtractFolder = 10616;
inline constexpr std::int32_t kGeneralExtractBrowse = 10617;
inline constexpr std::int32_t kGeneralQuickZipNoPrompt = 10619;
inline constexpr std::int32_t kGeneralQuickZipNew = 10622;
inline constexpr std::int32_t kGeneralQuickZipAppend = 10623;
inline constexpr std::int32_t kGeneralHiddenFiles = 10626;
inline constexpr std::int32_t kGeneralHideExtensions = 10627;

// The compression-level commands, fastest first.
inline constexpr std::int32_t kLevelFastest = 3023;
inline constexpr std::int32_t kLevelNormal = 3025;
inline constexpr std::int32_t kLevelSmallest = 3027;

// The messages of refused values.
inline constexpr const char* kInvalidZipNameMessage = "You must enter a valid file name";
inline constexpr const char* kMissingFolderMessage =
    "This folder does not exist.  Please use the \"Browse\" to select a valid folder.";
inline constexpr const char* kReadOnlyFolderMessage =
    "You do not have write permission in this folder. Please use \"Browse\" to select a valid writable folder.";

class LGeneralSettingsPage : public LPropertyPage {
public:
    void OnInitDialog() override;
    void UpdateControls() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    // Checks the name and the two folders, then writes every value; a refused
    // value shows its message at its field and writes nothing.
    bool OnOK() override;
    void OnHelp() override;

private:
    void ChooseFolder(std::int32_t field, const char* title);
    // Shows the message at the field and answers false.
    bool Refuse(std::int32_t field, const char* message);
};

// Other page check boxes, in their order on the page.
struct LOtherSettingsBox {
    std::int32_t id;
    const char* text;
    const char* key;
    std::int32_t y;          // points from the page's top
    std::int32_t linkId;     // 0 without a link below
    const char* linkText;
    const char* page;        // the sibling program's page the link opens
    std::int32_t linkUnits;  // the link's width in horizontal dialog units
};
extern const LOtherSettingsBox kOtherSettingsBoxes[8];

class LOtherSettingsPage : public LPropertyPage {
public:
    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    // Writes the eight check boxes.
    bool OnOK() override;
    void OnHelp() override;
};
