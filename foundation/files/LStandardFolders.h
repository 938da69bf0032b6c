#pragma once
// The program's standard folders, after the XDG base-directory rules.
//
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR are used
// when set to an absolute path; otherwise their defaults below the home
// folder apply. Each operation writes the folder's path (at most 4,095 bytes)
// and answers whether the folder exists now; the path stays empty only when it
// cannot be formed (no home folder, or a path that does not fit).
//
// The caches folder is the program's own root inside the user's cache folder:
// everything the program caches, and everything its clean-up deletes, lies
// below it, never elsewhere in the user's cache folder.

#include "foundation/text/LString.h"

// The user folders of the desktop (xdg-user-dirs).
enum class LSpecialFolderKind { Documents, Music, Movies, Pictures, Desktop, Downloads };

// The home folder: $HOME when absolute, else the password database's entry.
bool LGetHomeFolder(LShortString& dest);

// The folder the desktop names for the kind in $XDG_CONFIG_HOME/user-dirs.dirs;
// when it names none, the home folder joined with the fallback name, made
// (mode 0777 filtered by the file-creation mask) when it does not exist.
bool GetSpecialFolder(LShortString& dest, LSpecialFolderKind kind, const char* fallback);
bool GetDocumentsFolder(LShortString& dest);  // fallback "Documents"
bool GetMusicFolder(LShortString& dest);      // fallback "Music"
bool GetMoviesFolder(LShortString& dest);     // fallback "Movies"
bool GetPicturesFolder(LShortString& dest);   // fallback "Pictures"
bool GetDesktopFolder(LShortString& dest);    // fallback "Desktop"
bool GetDownloadsFolder(LShortString& dest);  // fallback "Downloads"

// The user's configuration folder: $XDG_CONFIG_HOME (default ~/.config); not
// created here.
bool GetConfigFolder(LShortString& dest);
// The user's data folder: $XDG_DATA_HOME (default ~/.local/share); not created
// here.
bool GetDataFolder(LShortString& dest);
// $XDG_CACHE_HOME/tessary (default ~/.cache/tessary), made private (0700).
bool GetCachesFolder(LShortString& dest);
// $XDG_DATA_HOME/Tessary (default ~/.local/share/Tessary), made private.
bool GetAppSupportFolder(LShortString& dest);
// A folder inside the app-support folder, made private when missing.
bool GetAppSupportSubfolder(LShortString& dest, const char* name);
// The "Shared" folder inside the app-support folder; the log folder
// $XDG_STATE_HOME/tessary (default ~/.local/state/tessary), private.
bool GetSharedFolder(LShortString& dest);
bool GetLogFolder(LShortString& dest);
// $XDG_DATA_HOME/Orvel Software/Components, made private when missing.
bool GetComponentsFolder(LShortString& dest);
// The runtime folder (sockets, run locks) is LGetRuntimeFolder of
// foundation/files/LRuntimeFolder.h.
// The user's trash, $XDG_DATA_HOME/Trash, with its "files" and "info" folders
// (freedesktop trash); not created here.
bool GetTrashFolder(LShortString& dest);
