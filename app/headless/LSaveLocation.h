#pragma once
// Whether a new archive may be written at a path: the checks the main
// window's commands run before they write beside or into a folder.

// True when a new archive can be written at the path: its file name (without
// extension) is not empty, the path is not its own root and its folder is
// writable. With show, a refusal for an unwritable folder is explained in a
// message box ("Invalid Location").
bool LValidateSaveLocation(void* ownerView, const char* path, bool show);

// True when the file at the path exists or its folder is writable; else,
// unless quiet, tells the user that the folder cannot be written.
bool LCheckZipWritePermission(void* ownerView, const char* path, bool quiet = false);
