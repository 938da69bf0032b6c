#pragma once
// The receiver of numbered events that other windows and worker threads send
// to a registered window (see platform/cocoa/controls/LLiveWindows.h). A
// window that takes events carries one as a member that points back to it.
// HandleMessage always runs on the main thread.

#include <cstdint>

class LInterWinMessageHandler {
public:
    virtual ~LInterWinMessageHandler() = default;
    virtual void HandleMessage(std::uint32_t eventId, std::int64_t data1, std::int64_t data2) = 0;
};
