/*
 * Waits for a plug-in's audio unit by wrapping its atomic pointer in a waitable and handing that
 * to the event pump.
 */
#include "platform/cocoa/desktop/LSPAudioUnitPluginSynchronizer.h"

#include "foundation/threads/LWaitable.h"
#include "platform/qt/LEventPump.h"

namespace {

constexpr std::int64_t kWaitMs = 5000;

// Ready when the plug-in's audio unit exists.
class AudioUnitReady final : public LSilentWaitable {
public:
    explicit AudioUnitReady(const LSPAudioUnitPlugin* plugin) : plugin_(plugin) {}
    // Acquire, so that a release store by the opening thread also makes visible what it wrote
    // before.
    bool IsSignalled() override { return plugin_->audioUnit.load(std::memory_order_acquire) != nullptr; }
    // The three waits answer from the present state and ignore the time given, so they do not
    // block.
    int WaitForStop(int) override { return IsSignalled() ? 1 : 0; }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return IsSignalled() ? 1 : 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return IsSignalled() ? 1 : 2; }

private:
    const LSPAudioUnitPlugin* plugin_;
};

}  // namespace

int LWaitForAudioUnitPlugin(const LSPAudioUnitPlugin* plugin, const std::function<std::int64_t()>& nowMs) {
    // No plug-in gives the time-out's result without waiting.
    if (!plugin) return 2;
    AudioUnitReady ready(plugin);
    return nowMs ? LWaitPumpingEvents(&ready, true, kWaitMs, nowMs) : LWaitPumpingEvents(&ready, true, kWaitMs);
}

void LSPAudioUnitPluginSynchronizer::waitForAudioUnit() {
    if (!pPlugin) return;
    LWaitForAudioUnitPlugin(pPlugin);
}
