#pragma once
// The file-system hidden test.

// True when the path's last component begins with '.', the mark of a hidden
// file or folder on this system. The path need not exist (listings apply it
// to folders inside archives). "." and ".." are not hidden names.
bool LIsFileHidden(const char* path);
