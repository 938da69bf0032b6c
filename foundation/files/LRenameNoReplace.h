#pragma once
// Renaming that never replaces an entry already at the new name.

// Renames `from` (relative to the folder descriptor fromFolder, or AT_FDCWD)
// to `to` (relative to toFolder) unless an entry of that name exists (a
// dangling link counts). Answers 0, or the errno of the failure: EEXIST when
// the name is taken, EXDEV across file systems. Neither name's last component
// is followed when it is a link.
int LRenameAtNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// The same with paths relative to the current folder.
int LRenameNoReplace(const char* from, const char* to);
