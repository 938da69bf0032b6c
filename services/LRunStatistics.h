#pragma once
// What the end of a run records and opens: the run counters, the
// long-term thanks page at 180 and 365 days of installation, the
// optional-extras offer's start counter ("RelatedRuns" in the shared
// settings file), the host of the first-run thanks page, and the
// thanks-for-the-week page in the second week after installation. Pages go
// to the maker's product-pages host and open only when it is configured.
// Main thread only.

#include <functional>

#include "foundation/text/LString.h"

inline constexpr const char* kLLongTermThanksPath = "/software/thanksforusing.html";
inline constexpr const char* kLWeeklyThanksPath = "/software/thanksfortheweek.html";

// "Runs" and "RunsSinceLastInstall" each one more.
void CountRuns();
// Counts "RelatedRuns" up to 4 (a stored -1 or anything above 3 stays); when
// it was 3, runs the offer.
void CountRelatedRuns(const std::function<void()>& offer);
// The page at 180 days of use and again at 365; true when it opened.
bool ShowLongTermThanksPage();
// The page once, when now lies in the second week after "InstallDate" and
// the program was not started by a launch agent.
bool OpenThanksForTheWeekPage();
// The host of the first-run thanks page, as its name in the endpoint table
// (which alone turns a name into a host, and LEndpointUrl into an address):
// the maker's secure store ("store") when the referral data carries both a
// ref and a refdate value, else the product-pages host. Both are empty unless
// configured; an empty host opens nothing.
const char* GetReferralWebHost();
