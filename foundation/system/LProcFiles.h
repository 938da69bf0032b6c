#pragma once
// Readers of the kernel's process tree (/proc), below a root folder that is
// the real "/" in the program and a fake tree in tests (null or "" = "/").

#include <string>
#include <sys/types.h>
#include <vector>

// root + "/proc/" + relative.
std::string LProcPath(const char* root, const char* relative);

// The target of a symbolic link below /proc (e.g. "self/exe", "1234/exe"),
// whatever its length; false when it cannot be read.
bool LReadProcLink(const char* root, const char* relative, std::string* target);

// The ids of the processes listed in /proc (its numeric entries), ascending.
std::vector<pid_t> LListProcessIds(const char* root);
