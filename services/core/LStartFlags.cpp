/*
 * Keeps two start values in process-wide atomics, so any thread may read them, and tests the kept
 * command line for a scheduled launch.
 */
#include "services/core/LStartFlags.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

#include "foundation/system/LProgramEnvironment.h"

namespace {
std::atomic<bool> installerStart{false};
std::atomic<std::uint32_t> relatedSelection{0};
}  // namespace

bool LIsInstallerStart() { return installerStart.load(); }
void LSetInstallerStart(bool installer) { installerStart.store(installer); }

std::uint32_t LRelatedProgramsSelection() { return relatedSelection.load(); }
void LSetRelatedProgramsSelection(std::uint32_t selection) { relatedSelection.store(selection); }

bool IsScheduledLaunch() {
    // Argument 0 is the program itself, so a count below 2 means there is no argument 1 to read.
    if (LProgramArgumentCount() < 2) return false;
    const char* first = LProgramArguments()[1];
    for (const char* word : {"-sevendays", "-surveysched", "-downgrade"}) {
        if (std::strcmp(first, word) == 0) return true;
    }
    return false;
}
