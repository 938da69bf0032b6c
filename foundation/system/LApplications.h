#pragma once
// Other applications: installed ones (desktop entries and PATH), running ones
// (the kernel's process list), the wait for one to start, and showing a file
// in the desktop's file manager.
//
// An application is named by its executable, or by the folder it is installed
// in: a process belongs to "/opt/app" when its executable is "/opt/app" itself
// or lies below "/opt/app/". Process readers take the root of the file system
// that holds /proc (null or "" for the real one) so that tests can use a fake
// tree.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

class LSignalObject;

// Finds an installed application by its name (a trailing ".app" is ignored):
// first a desktop entry of that Name in the user's applications folder
// ($XDG_DATA_HOME/applications), then in the system's ($XDG_DATA_DIRS, each
// with "/applications"), whose program exists and may be run; then a program
// of that name on PATH. The program's absolute path goes to out (size bytes);
// false, and out "", when there is none or its path does not fit.
bool LFindInstalledApplication(char* out, std::size_t size, const char* name);

// The caller's own way of finding a process, asked first.
class LProcessFinder {
public:
    virtual ~LProcessFinder() = default;
    virtual bool FindProcess(pid_t* pid, const char* applicationPath) = 0;
};

// The running process of an application: the finder's answer when it has one
// (finder may be null), else the first process in /proc whose executable
// belongs to the application. *pid is 0 when there is none.
bool LFindRunningProcessByBundlePath(LProcessFinder* finder, pid_t* pid, const char* applicationPath,
                                     const char* root = nullptr);

// Watches for a process of an application that starts after the watcher was
// made, and then signals once (one byte written to the signal, which must
// outlive the watcher). Processes already running count as started before.
// The destructor stops watching.
class LWaitApplicationToLaunch {
public:
    LWaitApplicationToLaunch(const char* applicationPath, const LSignalObject& signal, const char* root = nullptr);
    ~LWaitApplicationToLaunch();
    LWaitApplicationToLaunch(const LWaitApplicationToLaunch&) = delete;
    LWaitApplicationToLaunch& operator=(const LWaitApplicationToLaunch&) = delete;

private:
    int stopPipe_[2] = {-1, -1};
    std::thread watcher_;
};

// The program may watch and drive the user's input devices: always granted
// on this desktop.
bool LIsAccessibilityAllowed();

// Shows a file in the desktop's file manager. For a folder that holds files,
// its first file by name (neither a folder nor a symbolic link) is the item
// shown, so that the folder's contents appear; otherwise the path itself.
// The item goes to the installed revealer (the desktop layer's), whose result
// is the answer. Without one, the item's folder (a folder item itself) is
// opened with xdg-open, which is left to run on its own. False for an empty
// path.
bool LRevealInFinder(const char* path);
// Installs the desktop layer's revealer (an empty function removes it).
void LSetFileRevealer(std::function<bool(const char* item)> revealer);
// The item LRevealInFinder hands on for a path.
std::string LRevealItemForPath(const char* path);
