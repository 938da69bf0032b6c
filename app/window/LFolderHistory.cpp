/*
 * Keeps two stacks around the current folder; a step puts the current folder on one and takes the
 * next from the other. Back and Forward share Step with the stacks swapped. navigating must be set
 * while a step's folder is being selected, or Visit would empty the forward list.
 */
#include "app/window/LFolderHistory.h"

void LFolderHistory::Visit(const std::string& folder, bool severalRows) {
    if (navigating) return;
    forward_.clear();
    canForward_ = false;
    if (folder == current_) return;
    if (back_.empty() || back_.back() != current_) back_.push_back(current_);
    if (severalRows) canBack_ = true;
    current_ = folder;
}

bool LFolderHistory::Back(const FolderExists& exists, std::string& to) {
    return Step(back_, canBack_, forward_, canForward_, exists, to);
}

bool LFolderHistory::Forward(const FolderExists& exists, std::string& to) {
    return Step(forward_, canForward_, back_, canBack_, exists, to);
}

// With back holding "" and "a/" and "b/" current, Back puts "b/" on the forward list, makes "a/"
// current and leaves "" on back.
bool LFolderHistory::Step(std::vector<std::string>& from, bool& canFrom, std::vector<std::string>& to, bool& canTo,
                          const FolderExists& exists, std::string& target) {
    if (!canFrom || from.empty()) return false;
    // The folder shown now and folders that went away since they were seen
    // are no steps.
    while (!from.empty() && (from.back() == current_ || (exists && !exists(from.back())))) from.pop_back();
    // Only stale entries were left: they are gone now, and current_ is unchanged.
    if (from.empty()) {
        canFrom = false;
        return false;
    }
    if (to.empty() || to.back() != current_) {
        to.push_back(current_);
        canTo = true;
    }
    current_ = from.back();
    from.pop_back();
    if (from.empty()) canFrom = false;
    target = current_;
    return true;
}

void LFolderHistory::Reset() {
    back_.clear();
    forward_.clear();
    current_.clear();
    canBack_ = canForward_ = false;
    navigating = false;
}
