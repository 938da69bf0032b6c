#pragma once
// A drawn panel on a fake host for the drawn-element tests: the host records
// repaint requests, commands, capture, cursor and pasteboard; time moves only
// on the manual event-loop clock; the panel has a registry of its own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/threads/LEventLoopTimer.h"
#include "foundation/threads/LManualEventLoopTimer.h"
#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/drawn/LDrawRegistry.h"

namespace tessary::test {

struct HostRect {
    int x, y, width, height;
};

class FakeDrawHost : public LDrawHost {
public:
    void InvalidateRect(int x, int y, int width, int height) override { invalidated.push_back({x, y, width, height}); }
    bool CaptureMouse() override {
        captured = true;
        return true;
    }
    void ReleaseMouse() override { captured = false; }
    void SetCursor(LDrawCursor cursor) override { cursors.push_back(cursor); }
    void MakeFirstResponder() override { ++firstResponderCalls; }
    void SendCommand(std::int32_t id, std::int32_t code) override { commands.emplace_back(id, code); }
    float DialogUnitX() override { return dialogUnitX; }
    float DialogUnitY() override { return dialogUnitY; }
    double BackingScale() override { return 1.0; }
    void PlaceControl(int x, int y, int width, int height) override { placed.push_back({x, y, width, height}); }
    bool UsesDarkTheme() override { return dark; }
    std::uint32_t CurrentModifiers() override { return modifiers; }
    void GetClipboardText(LString* text) override { *text = clipboard.c_str(); }
    void SetClipboardText(const char* text, std::uint64_t length) override { clipboard.assign(text, length); }
    LWindow* Window() override { return nullptr; }
    LNativeView* View() override { return nullptr; }

    std::vector<HostRect> invalidated;
    std::vector<std::pair<std::int32_t, std::int32_t>> commands;
    std::vector<LDrawCursor> cursors;
    std::vector<HostRect> placed;
    bool captured = false;
    int firstResponderCalls = 0;
    float dialogUnitX = 8.0f;
    float dialogUnitY = 17.0f;
    bool dark = false;
    std::uint32_t modifiers = 0;
    std::string clipboard;
};

// The manual clock installed for the life of a test.
class ManualClock {
public:
    ManualClock() : previous_(LSetEventLoopTimer(&timers)) {}
    ~ManualClock() { LSetEventLoopTimer(previous_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(std::int64_t ms) { timers.Advance(ms); }
    LManualEventLoopTimer timers;

private:
    LEventLoopTimer* previous_;
};

// A panel of width x height pixels on a fake host. Members are destroyed in
// reverse order: the panel goes before the host and the clock.
class PanelFixture {
public:
    explicit PanelFixture(int width = 400, int height = 300, bool dark = false) {
        host.dark = dark;
        panel = new LDrawPanel(&host, 1, &registry);
        panel->OnHostSize(width, height);
        host.invalidated.clear();
    }
    ~PanelFixture() { delete panel; }
    PanelFixture(const PanelFixture&) = delete;
    PanelFixture& operator=(const PanelFixture&) = delete;

    void Move(int x, int y) { panel->OnHostMouseMove(x, y); }
    void Click(int x, int y) {
        panel->OnHostMouseMove(x, y);
        panel->OnHostLButtonDown(x, y);
        panel->OnHostLButtonUp(x, y);
    }
    bool Key(std::uint32_t code) { return panel->OnHostKeyDown(code); }
    bool Char(std::uint32_t code) { return panel->OnHostChar(code); }

    ManualClock clock;
    FakeDrawHost host;
    LDrawRegistry registry;
    LDrawPanel* panel = nullptr;
};

// The modifiers of a key code (LDrawKeys.h).
inline constexpr std::uint32_t kCommand = kLDrawModCommand << 16;
inline constexpr std::uint32_t kShift = kLDrawModShift << 16;

// A text as the parameter of an element message.
inline std::uint64_t Param(const char* text) { return reinterpret_cast<std::uintptr_t>(text); }

inline LDrawRect Box(float left, float top, float right, float bottom) { return {left, top, right, bottom}; }

// Places an element with the rectangle message, as a form's layout does.
inline void Place(LDrawElement* element, const LDrawRect& r) { element->SendPointer(0x12000101, &r, sizeof r); }

}  // namespace tessary::test
