#include "platform/LPlatform.h"

#include <QWidget>

#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LEventLoopTimer.h"
#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCommandQueue.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowTimers.h"
#include "platform/qt/LLogindSleepInhibitor.h"
#include "platform/qt/LModalGate.h"
#include "platform/qt/LQtEventLoopTimer.h"
#include "platform/qt/LQtMainQueue.h"

namespace {

struct Platform {
    LQtMainQueue queue;
    LQtEventLoopTimer timers;
    LLogindSleepInhibitor inhibitor;
    LMainQueue* previousQueue = nullptr;
    LEventLoopTimer* previousTimers = nullptr;
    LSleepInhibitor* previousInhibitor = nullptr;
    int releaseToken = 0;
};

Platform* thePlatform = nullptr;

}  // namespace

void LStartPlatform() {
    if (thePlatform) return;
    thePlatform = new Platform;
    Platform& platform = *thePlatform;
    platform.previousQueue = LSetMainQueue(&platform.queue);
    platform.timers.SetHoldTest([](LEventLoopTimerCallback callback, void* userData) {
        LWindow* window = LWindowForTimer(callback, userData);
        QWidget* view = window ? LWindowWidget(window) : nullptr;
        return view && !LModalGate::Instance().Admits(view);
    });
    platform.previousTimers = LSetEventLoopTimer(&platform.timers);
    platform.previousInhibitor = LSetSleepInhibitor(&platform.inhibitor);
    platform.releaseToken = LModalGate::Instance().AddReleaseListener([] {
        // Held work runs on the next pass, after the run has fully ended.
        LCommandQueue::Instance().Schedule();
        LPostToMainQueue([] {
            if (thePlatform) thePlatform->timers.ReleaseHeld();
        });
    });
}

void LStopPlatform() {
    if (!thePlatform) return;
    LModalGate::Instance().RemoveReleaseListener(thePlatform->releaseToken);
    LSetSleepInhibitor(thePlatform->previousInhibitor);
    LSetEventLoopTimer(thePlatform->previousTimers);
    LSetMainQueue(thePlatform->previousQueue);
    delete thePlatform;
    thePlatform = nullptr;
}

bool LPlatformStarted() { return thePlatform != nullptr; }
