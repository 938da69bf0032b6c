/*
 * Installs the Qt-based services (main queue, timers, sleep inhibitor, clipboard, file panels,
 * control bubbles) behind the program's own interfaces, and puts the earlier ones back at the end.
 * LStartPlatform keeps what each setter returns in one Platform object, and LStopPlatform hands
 * those values back before it deletes the object.
 */
#include "platform/LPlatform.h"

#include <QGuiApplication>
#include <QWidget>

#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LEventLoopTimer.h"
#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCommandQueue.h"
#include "platform/cocoa/controls/LMenuLook.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowTimers.h"
#include "platform/cocoa/desktop/LQtFilePanelRunner.h"
#include "platform/cocoa/desktop/LQtPasteboards.h"
#include "platform/qt/LDesktopColorScheme.h"
#include "platform/qt/LLogindSleepInhibitor.h"
#include "platform/qt/LModalGate.h"
#include "platform/qt/LQtEventLoopTimer.h"
#include "platform/qt/LQtMainQueue.h"
#include "ui/framework/LClipboard.h"

namespace {

// The setters receive pointers to these members, so the object must stay in place until the
// earlier services are restored.
struct Platform {
    LQtMainQueue queue;
    LQtEventLoopTimer timers;
    LLogindSleepInhibitor inhibitor;
    // Asks for the clipboard while the struct is being built, so the QGuiApplication must exist
    // before LStartPlatform.
    LQtClipboardPasteboard clipboard{QGuiApplication::clipboard()};
    LQtFilePanelRunner panels;
    LMainQueue* previousQueue = nullptr;
    LEventLoopTimer* previousTimers = nullptr;
    LSleepInhibitor* previousInhibitor = nullptr;
    LPasteboard* previousClipboard = nullptr;
    LFilePanelRunner* previousPanels = nullptr;
    LControlBubbleShower previousBubbleShower;
    bool installedBubbleShower = true;
    int releaseToken = 0;
};

Platform* thePlatform = nullptr;

}  // namespace

void LStartPlatform() {
    // A second start without a stop changes nothing; otherwise the platform's own services would
    // be recorded as the previous ones.
    if (thePlatform) return;
    thePlatform = new Platform;
    Platform& platform = *thePlatform;
    platform.previousQueue = LSetMainQueue(&platform.queue);
    platform.timers.SetHoldTest([](LEventLoopTimerCallback callback, void* userData) {
        LWindow* window = LWindowForTimer(callback, userData);
        QWidget* view = window ? LWindowWidget(window) : nullptr;
        // Holds a timer whose window the modal gate does not admit. A timer with no window or no
        // widget is never held.
        return view && !LModalGate::Instance().Admits(view);
    });
    platform.previousTimers = LSetEventLoopTimer(&platform.timers);
    platform.previousInhibitor = LSetSleepInhibitor(&platform.inhibitor);
    platform.previousClipboard = LSetClipboardPasteboard(&platform.clipboard);
    platform.previousPanels = LSetFilePanelRunner(&platform.panels);
    // The bubble tooltips show control messages unless a shower is installed already.
    platform.previousBubbleShower = LSetControlBubbleShower(LBubbleTooltipShower());
    // The earlier shower is known only after the setter has replaced it, so it is put back here,
    // and the flag tells LStopPlatform to leave it alone.
    if (platform.previousBubbleShower) {
        LSetControlBubbleShower(platform.previousBubbleShower);
        platform.installedBubbleShower = false;
    }
    // Dark follows the desktop unless a chooser was installed before.
    LInstallDesktopDarkThemeChooser();
    LInstallMenuLook();
    platform.releaseToken = LModalGate::Instance().AddReleaseListener([] {
        // Held work runs on the next pass, after the run has fully ended.
        LCommandQueue::Instance().Schedule();
        LPostToMainQueue([] {
            // LStopPlatform may have run between the posting and this pass, so the pointer is
            // tested again.
            if (thePlatform) thePlatform->timers.ReleaseHeld();
        });
    });
}

void LStopPlatform() {
    if (!thePlatform) return;
    // Removed first, so that no release can post new work while the services are being taken out.
    LModalGate::Instance().RemoveReleaseListener(thePlatform->releaseToken);
    LSetFilePanelRunner(thePlatform->previousPanels);
    if (thePlatform->installedBubbleShower) LSetControlBubbleShower(thePlatform->previousBubbleShower);
    LSetClipboardPasteboard(thePlatform->previousClipboard);
    LSetSleepInhibitor(thePlatform->previousInhibitor);
    LSetEventLoopTimer(thePlatform->previousTimers);
    // The queue was installed first and goes last; after this none of the setters' pointers leads
    // into the object, and it can be deleted.
    LSetMainQueue(thePlatform->previousQueue);
    delete thePlatform;
    thePlatform = nullptr;
}
