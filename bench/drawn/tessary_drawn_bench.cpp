// tessary-drawn-bench: times the drawn multi-line text edit on large texts.
//
//   tessary-drawn-bench [MEGABYTES [CHARACTERS]]   (default 1 and 2000)
//
// For texts of 10 KB, 100 KB and the given size (words, spaces and line
// breaks), made into a 600 x 400 pixel text edit on a panel without a window:
// loading the text, typing 2,000 characters at the end (each through the
// panel's character event: insertion, undo record, layout brought up to
// date, scroll bars, caret), typing 50 characters in the middle, and
// scrolling to 20 places from the top to the end, each followed by painting
// the whole edit into a bitmap. Typing at the end and scrolling should cost
// the same at every size: the work is proportional to what is visible and to
// the edit, not to the length of the text.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/threads/LEventLoopTimer.h"
#include "foundation/threads/LManualEventLoopTimer.h"
#include "graphics/LHeadlessGraphics.h"
#include "graphics/LPaintContext.h"
#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/drawn/LDrawScrollView.h"
#include "ui/drawn/LDrawTextEdit.h"

namespace {

// A host that only answers: no window behind it.
class BenchHost : public LDrawHost {
public:
    void InvalidateRect(int, int, int, int) override {}
    bool CaptureMouse() override { return true; }
    void ReleaseMouse() override {}
    void SetCursor(LDrawCursor) override {}
    void MakeFirstResponder() override {}
    void SendCommand(std::int32_t, std::int32_t) override {}
    float DialogUnitX() override { return 8.0f; }
    float DialogUnitY() override { return 17.0f; }
    double BackingScale() override { return 1.0; }
    void PlaceControl(int, int, int, int) override {}
    bool UsesDarkTheme() override { return false; }
    std::uint32_t CurrentModifiers() override { return 0; }
    void GetClipboardText(LString* text) override { *text = ""; }
    void SetClipboardText(const char*, std::uint64_t) override {}
    LWindow* Window() override { return nullptr; }
    LNativeView* View() override { return nullptr; }
};

std::string MakeText(std::size_t bytes) {
    static const char* const words[] = {"archive", "the", "of", "compressed", "folder", "extract", "and",
                                        "password", "a", "files", "split", "recovery", "to", "volume",
                                        "checksum", "in", "header", "directory", "entry", "stream"};
    std::string text;
    text.reserve(bytes + 64);
    std::uint32_t seed = 28;
    int inLine = 0;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 20];
        if (++inLine == 14) {
            text += '\n';
            inLine = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(bytes);
    return text;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Characters typed at the end (the second argument).
int kTyped = 2000;

void Run(std::size_t bytes) {
    LManualEventLoopTimer timers;
    LEventLoopTimer* previous = LSetEventLoopTimer(&timers);
    {
        BenchHost host;
        LDrawPanel panel(&host, 1);
        panel.OnHostSize(620, 420);
        LDrawTextEdit* edit = panel.AddTextEdit(1100, {10, 10, 610, 410});
        const std::string text = MakeText(bytes);

        auto start = std::chrono::steady_clock::now();
        LString value(text.c_str());
        edit->SendPointer(kLDrawSetLongText, &value, sizeof value);
        const double load = Milliseconds(std::chrono::steady_clock::now() - start);
        const std::size_t lines = edit->Lines().size();

        LPaintContext bitmap;
        bitmap.CreateBitmapContext(620, 420);
        auto paint = [&] {
            bitmap.rect = {0, 0, 620, 420};
            panel.OnHostPaint(bitmap);
        };

        edit->SetFocus(edit->handle, true);
        edit->SetCaret(edit->text.length, false);
        const std::uint64_t measuredBefore = edit->MeasureCount();
        // The first character also grows the text's and the layout's buffers
        // once; it is timed on its own.
        start = std::chrono::steady_clock::now();
        panel.OnHostChar(std::uint32_t('a'));
        const double first = Milliseconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        for (int i = 1; i < kTyped; ++i) panel.OnHostChar(std::uint32_t(i % 10 == 9 ? ' ' : 'a' + i % 26));
        const double typing = Milliseconds(std::chrono::steady_clock::now() - start) / (kTyped - 1);
        const std::uint64_t measuredTyping = edit->MeasureCount() - measuredBefore;
        start = std::chrono::steady_clock::now();
        paint();
        const double paintEnd = Milliseconds(std::chrono::steady_clock::now() - start);

        edit->SetCaret(edit->text.length / 2, false);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) panel.OnHostChar(std::uint32_t('m'));
        const double middle = Milliseconds(std::chrono::steady_clock::now() - start) / 50;

        start = std::chrono::steady_clock::now();
        std::int32_t deepest = 0;
        for (int step = 0; step <= 20; ++step) {
            const float height = edit->contentRect.bottom - edit->contentRect.top;
            const auto offset = std::int32_t(-(height * float(step) / 20.0f));
            edit->Send(kLDrawSetVerticalOffset, std::uint64_t(std::int64_t(offset)));
            deepest = edit->verticalOffset;
            paint();
        }
        const double scrolling = Milliseconds(std::chrono::steady_clock::now() - start) / 21;

        std::printf("%8zu bytes, %6zu lines: load %7.1f ms; typing at the end: first %6.3f ms, then %6.1f us/char "
                    "(%llu pieces measured); paint %5.2f ms; typing in the middle %7.1f us/char; "
                    "scroll and paint %5.2f ms/step (to %d px)\n",
                    bytes, lines, load, first, typing * 1000, static_cast<unsigned long long>(measuredTyping), paintEnd,
                    middle * 1000, scrolling, int(deepest));
    }
    LSetEventLoopTimer(previous);
}

}  // namespace

int main(int argc, char** argv) {
    LHeadlessGraphics graphics(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
    if (argc > 2) kTyped = std::max(2, std::atoi(argv[2]));
    for (std::size_t bytes : {std::size_t(10'000), std::size_t(100'000), std::size_t(megabytes * 1'000'000)})
        Run(bytes);
    return 0;
}
