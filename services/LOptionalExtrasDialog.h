#pragma once
// The optional-extras offer: a plain dialog, shown once at the end of the
// fourth run, that lists up to four missing related programs with a check
// box each. "OK" installs the chosen ones through the installation page,
// "Ask Me Later" and closing the dialog bring the offer back after four more
// runs, "No Thanks" and "OK" end it for good ("RelatedRuns" in the shared
// settings file: 0 counts again, -1 never again).

#include <cstdint>

#include "services/LRelatedProgramsWizard.h"
#include "ui/framework/LDialog.h"

inline constexpr std::int32_t kExtrasSeparatorId = 125;
inline constexpr std::int32_t kExtrasAskLaterId = 123;
inline constexpr std::int32_t kExtrasNoThanksId = 124;
inline constexpr const char* kExtrasTitle = "Optional Extras for Tessary";
// The split-test variable that decides whether a user gets the offer.
inline constexpr const char* kExtrasSplitTest = "OptX";

class LOptionalExtrasDialog : public LDialog {
public:
    void OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;
    void UpdateControls() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;

    int maximumRows = kRelatedMostListed;
    bool noThanks = false;
    // The table rows listed, in order (-1 past the last).
    int listed[kRelatedMostListed] = {-1, -1, -1, -1};
    int ListedCount() const;
};

// Runs the dialog modally without an owner (starting at 200 x 200 pixels;
// its layout sets the size).
void ShowOptionalExtrasDialog();
// The offer of the run counter: the dialog when a component server is
// configured (nothing could be installed without one), a related program is
// missing and the user's split-test variable is on.
void OfferOptionalExtras();
