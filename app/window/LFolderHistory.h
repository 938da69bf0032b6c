#pragma once
// LFolderHistory: the folders the main window's tree showed, for its Back and
// Forward steps. Folders are archive paths ("docs/sub/"; "" is the root).
// A new visit empties the forward list; a step passes over folders that are
// no longer in the archive (removed or renamed since the visit). Main thread.

#include <functional>
#include <string>
#include <vector>

class LFolderHistory {
public:
    using FolderExists = std::function<bool(const std::string& folder)>;

    // Records that the folder is now shown. Skipped while navigating (a step
    // selecting its folder); the forward list is emptied; a different folder
    // pushes the current one on the back list (unless it is on top already).
    // Back becomes available when the tree has more than one row.
    void Visit(const std::string& folder, bool severalRows);
    // One step: false when none can be made; else `to` is the folder to show.
    bool Back(const FolderExists& exists, std::string& to);
    bool Forward(const FolderExists& exists, std::string& to);
    // Forgets everything (another archive).
    void Reset();

    bool CanGoBack() const { return canBack_ && !back_.empty(); }
    bool CanGoForward() const { return canForward_ && !forward_.empty(); }
    const std::string& Current() const { return current_; }

    bool navigating = false;

private:
    bool Step(std::vector<std::string>& from, bool& canFrom, std::vector<std::string>& to, bool& canTo,
              const FolderExists& exists, std::string& target);

    std::vector<std::string> back_;
    std::vector<std::string> forward_;
    std::string current_;
    bool canBack_ = false;
    bool canForward_ = false;
};
