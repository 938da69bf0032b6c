#pragma once
// Readers of the kernel's process tree (/proc). Some readers take the folder
// that stands for /proc itself (procRoot, null = "/proc"), the others a root
// folder below which it lies (root, null or "" = "/"): the real ones in the
// program, fake trees in tests.

#include <string>
#include <sys/types.h>
#include <vector>

inline constexpr const char* kLProcRoot = "/proc";

// procRoot + "/" + relative.
std::string LProcFilePath(const char* procRoot, const char* relative);
// root + "/proc/" + relative.
std::string LProcPath(const char* root, const char* relative);

// The target of a symbolic link, whatever its length; false when it cannot be
// read.
bool LReadLinkTarget(const std::string& path, std::string* target);
// The target of a symbolic link below root's /proc (e.g. "self/exe",
// "1234/exe").
bool LReadProcLink(const char* root, const char* relative, std::string* target);

// The ids of the processes listed in /proc (its numeric entries), ascending.
std::vector<pid_t> LListProcessIds(const char* root);
