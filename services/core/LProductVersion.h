#pragma once
// The program's name and version as the installation shows and records
// them (the installed tree's "version" file, the install wizard's title).
// The build reads kTessaryVersionText from here for the installed tree.

inline constexpr const char* kTessaryFullName = "Tessary File Compression";
inline constexpr const char* kTessaryVersionText = "12.00";
inline constexpr const char* kTessaryInstallWizardTitle = "Installing Tessary v 12.00";
