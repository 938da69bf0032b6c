#pragma once
// Waiting on the main thread, with the application's events still handled,
// until a sound plug-in that hosts an audio unit has opened it. Nothing of
// this program hosts such plug-ins yet; the plug-in record is the one member
// the wait reads.

#include <atomic>
#include <cstdint>
#include <functional>

// A sound plug-in hosting an audio unit: ready once its audio-unit instance
// is set (by whichever thread opens it; read without a lock).
struct LSPAudioUnitPlugin {
    std::atomic<void*> audioUnit{nullptr};
};

// 1 when the plug-in's audio unit exists at once or appears during the wait
// (tested at the end of each pass of the event loop), 2 when 5,000 ms have
// passed without it; the time is checked before the test. nowMs (empty: the
// steady clock) is the clock in milliseconds.
int LWaitForAudioUnitPlugin(const LSPAudioUnitPlugin* plugin, const std::function<std::int64_t()>& nowMs = {});

class LSPAudioUnitPluginSynchronizer {
public:
    // The plug-in (or none) is not owned: it must outlive the synchroniser's use.
    explicit LSPAudioUnitPluginSynchronizer(const LSPAudioUnitPlugin* plugin) : pPlugin(plugin) {}
    // Returns at once without a plug-in; else waits (LWaitForAudioUnitPlugin).
    void waitForAudioUnit();

    const LSPAudioUnitPlugin* pPlugin;
};
