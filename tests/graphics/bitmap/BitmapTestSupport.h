#pragma once
// Small helpers of the bitmap tests: bitmaps with memory, byte access by
// plane and position, and a progress object that records when it is asked.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/threads/LWaitable.h"
#include "graphics/bitmap/LBitmap.h"

namespace tessary::test {

// A bitmap of the format and size with default strides and new memory.
inline void Allocate(LBitmap& bitmap, std::uint32_t format, int width, int height) {
    LBitmap like(format, width, height);
    bitmap.CreateLike(like, 0, 0, 0);
}

// The address of byte `x` of row `y` in plane 0, 1 or 2.
inline std::uint8_t* At(LBitmap& bitmap, int plane, int x, int y) {
    std::uint8_t* base = plane == 0 ? bitmap.GetFirstPlane() : plane == 1 ? bitmap.GetSecondPlane() : bitmap.GetThirdPlane();
    std::uint64_t stride = plane == 0 ? bitmap.rowBytes : plane == 1 ? bitmap.stride1 : bitmap.stride2;
    return base + std::uint64_t(y) * stride + std::uint64_t(x);
}

// Sets every byte of a plane's rows (over their whole stride).
inline void FillPlane(LBitmap& bitmap, int plane, std::uint8_t value) {
    LBitmapRowRange rows = plane == 0 ? bitmap.GetTargetRows() : plane == 1 ? bitmap.GetSecondPlaneRows() : bitmap.GetThirdPlaneRows();
    for (; rows.HasRow(); rows.Next())
        for (std::uint64_t i = 0; i < rows.stride; ++i) rows.current[i] = value;
}

// A progress object whose answer comes from a function; records each call.
class AskedWaitable final : public LSilentWaitable {
public:
    explicit AskedWaitable(std::function<bool()> answer = [] { return false; }) : answer_(std::move(answer)) {}
    bool IsSignalled() override {
        ++calls;
        return answer_();
    }
    int WaitForStop(int) override { return 2; }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return 2; }
    int calls = 0;

private:
    std::function<bool()> answer_;
};

}  // namespace tessary::test
