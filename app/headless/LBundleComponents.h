#pragma once
// Components that ship with the program, and the modes of the user's
// components folder.

// Installs every component of the program's own components folder
// (<resources>/resources/components) that is not installed yet into the user's
// components folder. An entry's component name is its name without
// extension, less a last "a" or "i"; "arm64" is never installed. A folder is
// copied (an empty one skipped), a zip is unpacked like a downloaded
// component (the zip stays), any other file is copied under the component
// name. Failures of single entries are passed over.
void InstallComponentsFromBundle();
// The same from another folder.
void LInstallComponentsFromFolder(const char* bundleComponents);

// Gives the user's components folder and everything below it private modes:
// folders 0700, programs (a file with an execute bit) 0755, other files 0600.
// Links are left alone and never followed.
void OpenComponentsFolderPermissions();
// The same for another folder tree.
void LSetComponentsTreeModes(const char* folder);
