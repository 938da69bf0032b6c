// tessary-graphics-bench: times the frame conversions of the bitmap class.
//
//   tessary-graphics-bench [RUNS]   (default 15)
//
// Converts a 3840 x 2160 I420 frame to BGRA32 and back with LBitmap::Convert
// (the whole-picture path, and the row converters as on a system without
// it), with a plain scalar floating-point loop doing the same arithmetic as a
// baseline, and copies the same bytes with memcpy. Prints the best time of
// each, the ratio to the baseline and the memory bandwidth reached (bytes
// read plus bytes written per second) against memcpy's.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/system/LSystemVersion.h"
#include "graphics/bitmap/LBitmap.h"

namespace {

// Times a set of whole-frame jobs one after another and prints them as a table. The main routine
// fills one synthetic I420 frame, then runs a memcpy, the scalar loops and LBitmap::Convert
// through the same best-of-N timer, and hands each result to the printer. The BGRA frame is
// shared: each stage that writes it is followed by the stage that reads it back into I420, so the
// stages must keep their order. Both dimensions have to stay even, because the scalar loops work
// on chroma planes of half the width and height.
constexpr int kWidth = 3840, kHeight = 2160;

// Keeps the fastest of the runs, the one least disturbed by other load. With zero runs it would
// return the starting 1e9, so the caller must pass at least 1.
double BestSeconds(int runs, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

// Rounds first, then limits, and narrows last: 260.3 becomes 255, where narrowing it directly to a
// byte would not saturate.
std::uint8_t Clamp(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// The baseline: BT.709 video range in doubles, one pixel at a time.
void ScalarI420ToBgra(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint8_t* out) {
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            // Stretches video-range luma to full range: 16 gives 0 and 235 gives 219 * 255 / 219 =
            // 255. Values outside that range are left for Clamp.
            double l = (y[row * kWidth + x] - 16) * (255.0 / 219.0);
            // Halving row and column makes each 2 x 2 block share one chroma sample, with no
            // interpolation. 128 is neutral, and 240 gives 112 * 255 / 224 = 127.5.
            double u = (cb[(row / 2) * (kWidth / 2) + x / 2] - 128) * (255.0 / 224.0);
            double v = (cr[(row / 2) * (kWidth / 2) + x / 2] - 128) * (255.0 / 224.0);
            std::uint8_t* p = out + (std::size_t(row) * kWidth + x) * 4;
            p[0] = Clamp(l + 1.8556 * u);
            p[1] = Clamp(l - 0.46812427 * v - 0.18732427 * u);
            p[2] = Clamp(l + 1.5748 * v);
            p[3] = 255;
        }
}

// Walks the picture in 2 x 2 blocks, writing four luma samples and one averaged chroma pair for
// each; alpha is ignored. An odd width or height would make the inner loops read past the edge.
void ScalarBgraToI420(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr) {
    for (int row = 0; row < kHeight; row += 2)
        for (int x = 0; x < kWidth; x += 2) {
            double sumCb = 0, sumCr = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint8_t* p = in + (std::size_t(row + dy) * kWidth + x + dx) * 4;
                    double r = p[2] / 255.0, g = p[1] / 255.0, b = p[0] / 255.0;
                    // The three weights add up to 1, so white gives 16 + 219 = 235 and black gives
                    // 16.
                    y[(row + dy) * kWidth + x + dx] = Clamp(16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b));
                    // Each chroma row of weights adds up to 0, so any grey leaves the sums at
                    // about zero and is stored as 128.
                    sumCb += -0.11457211 * r - 0.38542789 * g + 0.5 * b;
                    sumCr += 0.5 * r - 0.45415291 * g - 0.04584709 * b;
                }
            // The sum covers four pixels, hence the division by 4. A pure blue block sums to 2,
            // giving 128 + 224 * 2 / 4 = 240.
            cb[(row / 2) * (kWidth / 2) + x / 2] = Clamp(128 + 224 * sumCb / 4);
            cr[(row / 2) * (kWidth / 2) + x / 2] = Clamp(128 + 224 * sumCr / 4);
        }
}

struct Result {
    const char* name;
    double seconds;
    double bytes;  // read + written
};

// A ratio above 1 means faster than the baseline. Bandwidth is in units of 1e9 bytes, as
// copyBandwidth must be: 45.6 MB in 5 ms is 9.12 GB/s.
void Print(const Result& result, double baseline, double copyBandwidth) {
    double bandwidth = result.bytes / result.seconds / 1e9;
    std::printf("%-34s %8.2f ms  %6.2fx baseline  %6.2f GB/s  (%3.0f%% of memcpy)\n", result.name,
                result.seconds * 1e3, baseline / result.seconds, bandwidth, 100 * bandwidth / copyBandwidth);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, so such an argument ends in the usage message
    // below.
    int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (runs < 1) {
        std::fprintf(stderr, "usage: tessary-graphics-bench [RUNS]\n");
        return 2;
    }
    LBitmap frame(LPixelFormat::I420, kWidth, kHeight), bgra(LPixelFormat::BGRA32, kWidth, kHeight),
        back(LPixelFormat::I420, kWidth, kHeight);
    frame.CreateLike(frame, 0, 0, 0);
    bgra.CreateLike(bgra, 0, 0, 0);
    back.CreateLike(back, 0, 0, 0);
    if (!frame.GetBits() || !bgra.GetBits() || !back.GetBits()) {
        std::fprintf(stderr, "tessary-graphics-bench: no memory for the frames\n");
        return 1;
    }
    // A frame with detail in every plane.
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) frame.GetFirstPlane()[row * kWidth + x] = std::uint8_t(16 + (x * 7 + row * 3) % 220);
    // The modulus keeps Cb within 16 to 239 and Cr within 17 to 240, inside the video range.
    for (int row = 0; row < kHeight / 2; ++row)
        for (int x = 0; x < kWidth / 2; ++x) {
            frame.GetSecondPlane()[row * (kWidth / 2) + x] = std::uint8_t(16 + (x + row) % 224);
            frame.GetThirdPlane()[row * (kWidth / 2) + x] = std::uint8_t(240 - (x * 3 + row) % 224);
        }
    const double yuvBytes = double(frame.GetDataSize()), bgraBytes = double(bgra.GetDataSize());
    // Either direction reads one format and writes the other, so one sum serves both.
    const double convertBytes = yuvBytes + bgraBytes;

    std::vector<std::uint8_t> from(static_cast<std::size_t>(bgraBytes)), to(static_cast<std::size_t>(bgraBytes));
    std::memset(from.data(), 1, from.size());
    std::memset(to.data(), 2, to.size());
    double copy = BestSeconds(runs, [&] { std::memcpy(to.data(), from.data(), from.size()); });
    // Doubled because a copy reads and writes every byte, which matches how convertBytes is
    // counted.
    double copyBandwidth = 2 * bgraBytes / copy / 1e9;

    double scalarTo = BestSeconds(runs, [&] {
        ScalarI420ToBgra(frame.GetFirstPlane(), frame.GetSecondPlane(), frame.GetThirdPlane(), bgra.GetBits());
    });
    double scalarBack = BestSeconds(runs, [&] {
        ScalarBgraToI420(bgra.GetBits(), back.GetFirstPlane(), back.GetSecondPlane(), back.GetThirdPlane());
    });
    bool converted = true;
    // Convert stands left of && so that it runs every time; the other way round, one failure would
    // leave the later runs timing nothing.
    double wholeTo = BestSeconds(runs, [&] { converted = bgra.Convert(frame) && converted; });
    double wholeBack = BestSeconds(runs, [&] { converted = back.Convert(bgra) && converted; });
    LSetSystemVersionForTesting(10, 9, 0);  // the row converters alone
    double rowsTo = BestSeconds(runs, [&] { converted = bgra.Convert(frame) && converted; });
    double rowsBack = BestSeconds(runs, [&] { converted = back.Convert(bgra) && converted; });
    LSetSystemVersionForTesting(12, 0, 0);
    // One flag covers all four Convert stages, so a single failure withholds the whole table.
    if (!converted) {
        std::fprintf(stderr, "tessary-graphics-bench: a conversion failed\n");
        return 1;
    }

    std::printf("3840 x 2160: I420 %.1f MB, BGRA32 %.1f MB; best of %d runs\n", yuvBytes / 1e6, bgraBytes / 1e6, runs);
    std::printf("%-34s %8.2f ms  %28.2f GB/s\n", "memcpy of the BGRA32 frame", copy * 1e3, copyBandwidth);
    // Each direction is compared with its own scalar time, so the two baseline rows show 1.00x.
    Print({"I420 -> BGRA32, scalar baseline", scalarTo, convertBytes}, scalarTo, copyBandwidth);
    Print({"I420 -> BGRA32, whole picture", wholeTo, convertBytes}, scalarTo, copyBandwidth);
    Print({"I420 -> BGRA32, row converters", rowsTo, convertBytes}, scalarTo, copyBandwidth);
    Print({"BGRA32 -> I420, scalar baseline", scalarBack, convertBytes}, scalarBack, copyBandwidth);
    Print({"BGRA32 -> I420, whole picture", wholeBack, convertBytes}, scalarBack, copyBandwidth);
    Print({"BGRA32 -> I420, row converters", rowsBack, convertBytes}, scalarBack, copyBandwidth);
    return 0;
}
