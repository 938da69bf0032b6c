/*
 * Caches the installed chooser's answer behind a mutex and passes the matching colour to the
 * symbolic pictures each time an answer is stored.
 */
#include "ui/framework/LDarkTheme.h"

#include <atomic>
#include <mutex>

#include "graphics/LGuiImage.h"
#include "platform/qt/LNotificationCenter.h"

namespace {
std::atomic<LDarkThemeChooser> theChooser{nullptr};
std::mutex theLock;
bool theChosen = false;
std::atomic<bool> theDark{false};

bool Ask() {
    LDarkThemeChooser chooser = theChooser.load();
    return chooser ? chooser() : false;
}

// The dark look draws symbolic pictures in its text colour; the light look
// in the pictures' own colour, made for light backgrounds.
void TellPictures(bool dark) {
    static const LRGBColor darkText{0xFF00, 0xFF00, 0xFF00};
    LSetSymbolicPictureColor(dark ? &darkText : nullptr);
}
}  // namespace

void LSetDarkThemeChooser(LDarkThemeChooser chooser) { theChooser.store(chooser); }

bool LHasDarkThemeChooser() { return theChooser.load() != nullptr; }

bool IsDarkTheme() {
    std::lock_guard<std::mutex> lock(theLock);
    if (!theChosen) {
        theDark = Ask();
        theChosen = true;
        TellPictures(theDark);
    }
    return theDark;
}

bool LRefreshDarkTheme() {
    // The chooser runs before the lock is taken, so a slow answer here does not hold up readers of
    // the cached choice.
    const bool dark = Ask();
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(theLock);
        // With no earlier choice there is nothing to differ from, so a first answer of dark counts
        // as unchanged.
        changed = theChosen && dark != theDark;
        theDark = dark;
        theChosen = true;
        TellPictures(dark);
    }
    // Posted after the lock is released, because an observer may call IsDarkTheme, which takes the
    // same non-recursive mutex.
    if (changed) LNotificationCenter::Default().Post(kLDarkThemeDidChangeNotification, nullptr);
    return changed;
}
