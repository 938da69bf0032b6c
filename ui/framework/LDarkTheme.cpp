#include "ui/framework/LDarkTheme.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<LDarkThemeChooser> theChooser{nullptr};
std::once_flag theOnce;
bool theDark = false;
}  // namespace

void LSetDarkThemeChooser(LDarkThemeChooser chooser) { theChooser.store(chooser); }

bool IsDarkTheme() {
    std::call_once(theOnce, [] {
        LDarkThemeChooser chooser = theChooser.load();
        theDark = chooser ? chooser() : false;
    });
    return theDark;
}
