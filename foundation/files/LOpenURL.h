#pragma once
// Opening a URL or a file in the desktop's default application.
//
// The work goes to the installed opener: the desktop layer installs one that
// uses the desktop's services; tests install a recorder. Without one, the
// default runs "xdg-open <target>" in a session of its own, so that a
// browser it starts outlives this program.

#include <functional>

// Receives what to open: a URL, or (isFile) an absolute file path.
using LUrlOpener = std::function<bool(const char* target, bool isFile)>;

// Installs the opener (an empty function restores the default) and answers
// the one it replaces (empty for the default).
LUrlOpener LSetUrlOpener(LUrlOpener opener);

// Opens the text: a text starting with "file://" is the file path after it;
// a text starting with '/' is a file path; any other text is a URL, with
// "http://" put in front when it holds no "://". Answers the opener's result
// (false for an empty text or a URL longer than 8193 bytes).
bool OpenURL(const char* text);

// Opens the folder that holds the absolute path (the path itself when it is
// a folder)
// in the file manager: the plain way to show a file where no file manager
// can select it.
bool LOpenContainingFolder(const char* path);
