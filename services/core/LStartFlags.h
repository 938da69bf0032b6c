#pragma once
// What the program's start tells the product services: whether it was
// started as an installer, which related programs it was asked to install,
// and whether a scheduled launch started it. main records the first two from
// its arguments before anything else reads them.

#include <cstdint>

// "-installer" was given.
bool LIsInstallerStart();
void LSetInstallerStart(bool installer);

// The related-programs selection of "-installrelated" (0: none).
std::uint32_t LRelatedProgramsSelection();
void LSetRelatedProgramsSelection(std::uint32_t selection);

// True when the kept command line has an argument 1 that is exactly
// "-sevendays", "-surveysched" or "-downgrade": a launch agent started the
// program, and its weekly page stays closed.
bool IsScheduledLaunch();
