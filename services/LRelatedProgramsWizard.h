#pragma once
// The windows that install related programs: the installation progress page
// (with its "Try Again"/"Skip" question and the website fallback), the
// selection page of the installer and of the menu wizard, the
// "-installrelated" process and the menu command "Optional Programs and
// Extras".

#include <cstdint>

#include "ui/framework/LWizard.h"

class LWindow;

// Control ids of the selection page.
inline constexpr std::int32_t kRelatedIntroId = 101;
inline constexpr std::int32_t kRelatedSelectAllId = 103;
inline constexpr std::int32_t kRelatedCheckId = 310;     // + k
inline constexpr std::int32_t kRelatedTitleId = 330;     // + k
inline constexpr std::int32_t kRelatedDescriptionId = 340;  // + k
inline constexpr std::int32_t kRelatedMakerId = 390;     // + k
inline constexpr int kRelatedMostListed = 4;

inline constexpr const char* kRelatedIntroText =
    "These options are not required for Tessary to function. They are optional extras that may complement Tessary "
    "and provide additional functionality.\n\nSelect the tools you would like to use:";
inline constexpr const char* kRelatedMakerText = "by Orvel Software";
inline constexpr const char* kRelatedPageTitle = "Optional Programs and Extras";
inline constexpr const char* kRelatedPageSubtitle = "Optional useful programs and utilities";

// The installation progress page; its work installs the rows chosen in
// RelatedProgramsSelection (LStartFlags.h).
class LRelatedProgramsProgressPage : public LProgressWizardPage {
public:
    void OnInitDialog() override;
    void RunTask() override;
    bool websiteOpened = false;
};

// Adds the progress page (608 x 144 points) to a wizard.
void AddRelatedProgramsProgressPage(LWizard& wizard, LRelatedProgramsProgressPage& page);
// Status texts 15602-15604 and the bar 15605 at the page's origin.
void LayoutRelatedProgramsProgressPage(LWindow* page, std::int32_t x, std::int32_t y);
// The page's work: each chosen row is installed; a failure asks once per run
// whether to try again, a second failure of a row opens the row's web page
// (once per run); a cancel ends the run. Then the wizard goes on by itself.
void InstallSelectedRelatedPrograms(LRelatedProgramsProgressPage& page);

// The selection page: up to four missing programs with a check box each.
class LRelatedProgramsPage : public LWizardPage {
public:
    void OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;
    void UpdateControls() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnSetActive() override;

    bool insideInstaller = false;
    bool skipped = false;
    // The table rows listed, in order (-1 past the last).
    int listed[kRelatedMostListed] = {-1, -1, -1, -1};
    int ListedCount() const;
};

// What the selection page and the optional-extras dialog share: the number
// of listed rows (listed holds four table rows, -1 past the last), the
// state of their check boxes, "Select all" applied to them, the checked rows
// recorded in RelatedProgramsSelection and in their state (true when one
// was), and "RelatedRuns" in the shared settings file.
struct RelatedChecks {
    bool all = false;  // every listed row is checked (and one is listed)
    bool any = false;
};
int CountListedRows(const int* listed);
RelatedChecks ReadRelatedChecks(LWindow* window, int listedCount);
void ApplyRelatedSelectAll(LWindow* window, int listedCount);
bool CollectRelatedChoices(LWindow* window, const int* listed, int listedCount);
void WriteRelatedRuns(int value);

// The page size in dialog units for the number of missing programs.
std::int32_t RelatedProgramsPageHeight(int missing);

// The "-installrelated" mode: a wizard holding only the progress page,
// titled "Optional Programs and Extras", without an owner.
void RunRelatedProgramsInstaller();
// Starts "<this program> -installrelated <mask in hex>" and does not wait;
// true when it started.
bool LaunchRelatedProgramsInstaller(std::uint32_t mask);
// The menu command: the selection page and the progress page, when at least
// one program is missing.
void ShowOptionalProgramsWizard(LWindow* owner);
