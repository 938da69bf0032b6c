#include "ui/framework/LDarkTheme.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<LDarkThemeChooser> theChooser{nullptr};
std::mutex theLock;
bool theChosen = false;
std::atomic<bool> theDark{false};

bool Ask() {
    LDarkThemeChooser chooser = theChooser.load();
    return chooser ? chooser() : false;
}
}  // namespace

void LSetDarkThemeChooser(LDarkThemeChooser chooser) { theChooser.store(chooser); }

bool LHasDarkThemeChooser() { return theChooser.load() != nullptr; }

bool IsDarkTheme() {
    std::lock_guard<std::mutex> lock(theLock);
    if (!theChosen) {
        theDark = Ask();
        theChosen = true;
    }
    return theDark;
}

bool LRefreshDarkTheme() {
    const bool dark = Ask();
    std::lock_guard<std::mutex> lock(theLock);
    const bool changed = theChosen && dark != theDark;
    theDark = dark;
    theChosen = true;
    return changed;
}
