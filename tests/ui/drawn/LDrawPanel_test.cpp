#include "ui/drawn/LDrawPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/graphics/PaintTestSupport.h"
#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawButton.h"
#include "ui/drawn/LDrawLabel.h"

using tessary::test::Box;
using tessary::test::Canvas;
using tessary::test::PanelFixture;
using tessary::test::Place;

namespace {

// Records every message and event it gets, in order; may act on one event.
class Recorder : public LDrawElement {
public:
    Recorder(LDrawContainer* owner, std::int32_t id, std::vector<std::string>* log = nullptr)
        : LDrawElement(owner, id), log_(log) {}
    ~Recorder() override {
        if (destroyed) *destroyed = true;
    }
    void Paint(LPaintContext&) override {}
    int HandleMessage(LDrawMessage& message) override {
        // The host query of QueryAncestors is not part of the protocol logged.
        if (message.code != kLDrawGetHost) Note("m", message.code);
        return LDrawElement::HandleMessage(message);
    }
    int OnEvent(LDrawMessage& event) override {
        Note("e", event.code);
        if (event.Category() == kLDrawCategoryMouse && event.PointForm() == kLDrawPointInline) {
            const LDrawPoint point = event.GetPoint();
            lastX = point.x, lastY = point.y;
        }
        if (onEvent && event.code == actOn) return onEvent(event);
        return kLDrawHandled;
    }
    void Note(const char* kind, std::uint32_t code) {
        if (!log_) return;
        char text[32];
        std::snprintf(text, sizeof text, "%d:%s%X", id, kind, code);
        log_->push_back(text);
    }

    std::vector<std::string>* log_;
    std::uint32_t actOn = 0;
    std::function<int(LDrawMessage&)> onEvent;
    bool* destroyed = nullptr;
    int lastX = 0, lastY = 0;
};

struct Fixture : PanelFixture {
    using PanelFixture::PanelFixture;
    Recorder* Add(std::int32_t id, LDrawRect r, std::vector<std::string>* log = nullptr) {
        return panel->Adopt(new Recorder(panel, id, log), r);
    }
    // The id of the child a click at (x, y) reaches, or -1.
    int ClickTarget(int x, int y) {
        target = -1;
        LDrawMessage down = LDrawMessage::MouseAt(kLDrawEventLButtonDown, x, y);
        answer = panel->OnEvent(down);
        return target;
    }
    int target = -1;
    int answer = 0;
};

}  // namespace

// Hit testing: the last visible child holding the point (edges included),
// else the nearest visible child within ScaleX(0.5) = 4 pixels.
TEST(DrawPanel, ClicksReachTheTopmostOrTheNearestChild) {
    Fixture f;
    std::vector<Recorder*> added;
    for (auto [id, r] : std::vector<std::pair<int, LDrawRect>>{{10, Box(10, 10, 50, 50)},
                                                                {11, Box(40, 40, 80, 80)},
                                                                {12, Box(80, 10, 120, 30)},
                                                                {13, Box(200, 10, 240, 30)},
                                                                {14, Box(300, 10, 340, 30)}}) {
        Recorder* child = f.Add(id, r);
        child->actOn = kLDrawEventLButtonDown;
        child->onEvent = [&f, id = id](LDrawMessage&) {
            f.target = id;
            return kLDrawHandled;
        };
        added.push_back(child);
    }
    added.back()->Send(kLDrawSetVisible, 0);  // 14 hidden

    struct Case {
        int x, y, expected;
    } cases[] = {
        {20, 20, 10},    // inside one child
        {45, 45, 11},    // the overlap goes to the later child
        {80, 20, 12},    // a shared edge goes to the later child
        {80, 60, 11},
        {150, 20, -1},   // far from every child
        {203, 33, 13},   // 3 pixels below: near enough
        {196, 20, 13},   // 4 pixels to the left: still near enough
        {195, 20, -1},   // 5 pixels: too far
        {320, 20, -1},   // a hidden child is not hit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.ClickTarget(c.x, c.y), c.expected) << c.x << "," << c.y;
        if (c.expected < 0) {
            EXPECT_EQ(f.answer, kLDrawNotHandled);
        }
    }
}

TEST(DrawPanel, EventsArriveInChildCoordinates) {
    Fixture f;
    Recorder* child = f.Add(5, Box(100, 50, 200, 90));
    f.panel->OnHostLButtonDown(130, 60);
    EXPECT_EQ(child->lastX, 30);
    EXPECT_EQ(child->lastY, 10);
}

// The panel's rectangle places its control in the window; events and
// painting stay in the control's own coordinates.
TEST(DrawPanel, APanelPlacedInItsWindowWorksFromItsViewOrigin) {
    Fixture f;
    Place(f.panel, Box(200, 100, 600, 400));
    EXPECT_EQ(f.host.placed.back().x, 200);
    Recorder* child = f.Add(5, Box(10, 10, 50, 50));
    f.panel->OnHostLButtonDown(20, 30);
    EXPECT_EQ(child->lastX, 10);
    EXPECT_EQ(child->lastY, 20);
    LDrawButton* button = f.panel->AddButton(6, Box(0, 0, 100, 40));
    f.host.invalidated.clear();
    button->Invalidate();
    ASSERT_EQ(f.host.invalidated.size(), 1u);
    EXPECT_EQ(f.host.invalidated[0].x, 0);
    Canvas canvas(400, 300);
    f.panel->OnHostPaint(canvas.context);
    EXPECT_EQ(canvas.At(0, 20), QColor(173, 173, 173));  // the button's border at the view's left edge
}

TEST(DrawPanel, MovingBetweenChildrenSendsLeaveThenEnterThenTheMove) {
    Fixture f;
    std::vector<std::string> log;
    f.Add(1, Box(0, 0, 50, 50), &log);
    f.Add(2, Box(60, 0, 110, 50), &log);
    f.Move(10, 10);
    log.clear();
    f.Move(70, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"1:e11408", "2:m6000103", "2:m18000401", "2:e4407", "2:e4406"}));
    EXPECT_EQ(f.panel->lastMouseX, 70);

    log.clear();
    f.Move(70, 20);  // within the same child: only the move
    EXPECT_EQ(log, (std::vector<std::string>{"2:e4406"}));

    log.clear();
    f.host.cursors.clear();
    f.Move(200, 200);  // out of every child: the child is left and the cursor reset
    EXPECT_EQ(log, (std::vector<std::string>{"2:e11408"}));
    EXPECT_EQ(f.host.cursors, (std::vector<LDrawCursor>{LDrawCursor::kArrow}));

    f.Move(20, 20);
    log.clear();
    f.panel->OnHostMouseExited();
    EXPECT_EQ(log, (std::vector<std::string>{"1:e11408"}));
}

TEST(DrawPanel, TheTooltipShowsAfterHalfASecondAndHidesWhenTheChildIsLeft) {
    Fixture f;
    LDrawButton* button = f.panel->AddButton(3, Box(20, 20, 120, 50));
    const char* tip = "Sends the message";
    button->Send(kLDrawSetTooltipText, reinterpret_cast<std::uintptr_t>(tip));
    LDrawTooltip* tooltip = f.panel->AddTooltip(-1, LDrawRect{});
    f.panel->tooltipHandle = tooltip->handle;

    f.Move(30, 30);
    EXPECT_STREQ(tooltip->text.text, tip);
    EXPECT_EQ(tooltip->visible, 0);
    EXPECT_EQ(f.panel->tooltipOwnerId, 3);
    f.clock.Advance(499);
    EXPECT_EQ(tooltip->visible, 0);
    f.clock.Advance(1);
    EXPECT_EQ(tooltip->visible, 1);
    // Placed ScaleY(1.5) = 26 pixels right of and below the mouse.
    EXPECT_EQ(tooltip->rect.left, 56);
    EXPECT_EQ(tooltip->rect.top, 56);
    EXPECT_GT(tooltip->Width(), 0);
    // It fires once.
    EXPECT_EQ(f.clock.timers.InstalledCount(), 0u);

    f.Move(300, 250);
    EXPECT_EQ(tooltip->visible, 0);
}

// Leaving the panel tells the hovered child and cancels the popup that was
// about to show: its timer goes and it never shows.
TEST(DrawPanel, LeavingThePanelCancelsTheWaitingPopup) {
    Fixture f;
    LDrawButton* button = f.panel->AddButton(3, Box(20, 20, 120, 50));
    const char* tip = "Sends the message";
    button->Send(kLDrawSetTooltipText, reinterpret_cast<std::uintptr_t>(tip));
    LDrawTooltip* tooltip = f.panel->AddTooltip(-1, LDrawRect{});
    f.panel->tooltipHandle = tooltip->handle;
    f.Move(30, 30);
    ASSERT_EQ(f.clock.timers.InstalledCount(), 1u) << "the popup waits for its timer";
    f.panel->OnHostMouseExited();
    EXPECT_EQ(f.clock.timers.InstalledCount(), 0u);
    EXPECT_EQ(button->hover, 0);
    f.clock.Advance(1000);
    EXPECT_EQ(tooltip->visible, 0);
}

// A redraw of a child's rectangle reaches the host whole, an empty one too;
// an invalidation of an empty rectangle does not.
TEST(DrawPanel, RedrawsReachTheHostUnclipped) {
    Fixture f;
    LDrawButton* button = f.panel->AddButton(3, Box(20, 30, 120, 50));
    f.host.invalidated.clear();
    button->InvalidateUnclipped();
    ASSERT_EQ(f.host.invalidated.size(), 1u);
    EXPECT_EQ(f.host.invalidated[0].x, 20);
    EXPECT_EQ(f.host.invalidated[0].y, 30);
    EXPECT_EQ(f.host.invalidated[0].width, 102);
    EXPECT_EQ(f.host.invalidated[0].height, 22);
    f.host.invalidated.clear();
    f.panel->InvalidateRect(LDrawRect{5, 5, 5, 5});
    EXPECT_TRUE(f.host.invalidated.empty());
    f.panel->RedrawRect(LDrawRect{5, 5, 5, 5});
    EXPECT_EQ(f.host.invalidated.size(), 1u);
}

TEST(DrawPanel, ATooltipThatWouldStickOutGoesAboveAndLeftOfTheMouse) {
    PanelFixture f(200, 100);
    LDrawButton* button = f.panel->AddButton(3, Box(0, 0, 200, 100));
    const char* tip = "A tooltip wide enough to reach past the right edge";
    button->Send(kLDrawSetTooltipText, reinterpret_cast<std::uintptr_t>(tip));
    LDrawTooltip* tooltip = f.panel->AddTooltip(-1, LDrawRect{});
    f.panel->tooltipHandle = tooltip->handle;
    f.Move(190, 90);
    f.clock.Advance(500);
    ASSERT_EQ(tooltip->visible, 1);
    EXPECT_GE(tooltip->rect.left, 0);
    EXPECT_GE(tooltip->rect.top, 0);
    EXPECT_LE(tooltip->rect.bottom, 90);
}

// An element may clear its own container while it handles a click: it stays
// alive until the click's dispatch has returned, and the answer comes back.
TEST(DrawPanel, AChildThatClearsItsContainerDuringAClickIsDeletedAfterwards) {
    Fixture f;
    bool destroyed = false;
    Recorder* child = f.Add(4, Box(0, 0, 100, 100));
    child->destroyed = &destroyed;
    const std::uint64_t handle = child->handle;
    bool aliveInside = false;
    child->actOn = kLDrawEventLButtonDown;
    child->onEvent = [&](LDrawMessage&) {
        f.panel->Clear();
        aliveInside = !destroyed;
        return 42;
    };
    // The enter messages before the move must not free it early either.
    f.panel->OnHostMouseMove(10, 10);
    LDrawMessage down = LDrawMessage::MouseAt(kLDrawEventLButtonDown, 10, 10);
    EXPECT_EQ(f.panel->OnEvent(down), 42);
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(f.panel->children, nullptr);
    EXPECT_EQ(f.panel->Lookup(handle), LDrawNullElement());
}

TEST(DrawPanel, AChildClearingItsContainerOnEnteringIsNotSentTheMove) {
    Fixture f;
    bool destroyed = false;
    std::vector<std::string> log;
    Recorder* child = f.Add(4, Box(0, 0, 100, 100), &log);
    child->destroyed = &destroyed;
    child->actOn = kLDrawEventMouseEnter;
    child->onEvent = [&](LDrawMessage&) {
        f.panel->Clear();
        return kLDrawHandled;
    };
    f.panel->OnHostMouseMove(10, 10);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log.back(), "4:e4407");
}

TEST(DrawPanel, CaptureRoutesTheMouseToTheCapturingElementAndIsExclusive) {
    Fixture f;
    Recorder* holder = f.Add(1, Box(10, 10, 50, 50));
    Recorder* other = f.Add(2, Box(100, 100, 150, 150));
    EXPECT_TRUE(holder->SetCapture(holder->handle));
    EXPECT_TRUE(f.host.captured);
    EXPECT_FALSE(other->SetCapture(other->handle));
    EXPECT_TRUE(f.panel->HasCapture(holder->handle));

    f.panel->OnHostLButtonUp(120, 130);  // over the other child
    EXPECT_EQ(holder->lastX, 110);
    EXPECT_EQ(holder->lastY, 120);
    EXPECT_EQ(other->lastX, 0);

    holder->ReleaseCapture();
    EXPECT_FALSE(f.host.captured);
    // A capture left behind by a removed element is given up with it.
    other->SetCapture(other->handle);
    f.panel->Clear();
    EXPECT_FALSE(f.host.captured);
    EXPECT_FALSE(f.panel->capturing);
}

TEST(DrawPanel, FocusChangesTellTheOldElementFirst) {
    Fixture f;
    std::vector<std::string> log;
    Recorder* a = f.Add(1, Box(0, 0, 10, 10), &log);
    Recorder* b = f.Add(2, Box(20, 0, 30, 10), &log);
    a->SetFocus(a->handle, true);
    log.clear();
    b->SetFocus(b->handle, true);
    EXPECT_EQ(log, (std::vector<std::string>{"1:m6000401", "2:m6000402"}));
    EXPECT_EQ(f.panel->focusHandle, b->handle);
    EXPECT_GE(f.host.firstResponderCalls, 2);
    log.clear();
    f.panel->OnHostKeyDown(0x7B000000);  // keys go to the focused element
    EXPECT_EQ(log, (std::vector<std::string>{"2:e980C"}));
    log.clear();
    f.panel->OnHostKillFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"2:m6000401"}));
}

TEST(DrawPanel, NotificationsReachTheWindowWithTheElementId) {
    Fixture f;
    Recorder* child = f.Add(1100, Box(0, 0, 10, 10));
    child->Notify(7);
    child->Notify();
    EXPECT_EQ(f.host.commands, (std::vector<std::pair<int, int>>{{1100, 7}, {1100, 0}}));
}

TEST(DrawPanel, MovingAnElementRepaintsOnlyWhenItMoves) {
    Fixture f;
    Recorder* label = f.Add(1, Box(10, 10, 60, 30));
    f.host.invalidated.clear();
    Place(label, Box(10, 10, 60, 30));
    EXPECT_TRUE(f.host.invalidated.empty());
    Place(label, Box(100, 10, 150, 30));
    EXPECT_EQ(f.host.invalidated.size(), 2u);

    // A container moved to a place of the same size: old and new place
    // repainted, and no size change.
    f.host.invalidated.clear();
    f.host.placed.clear();
    Place(f.panel, Box(5, 5, 405, 305));
    EXPECT_EQ(f.host.invalidated.size(), 2u);
    EXPECT_EQ(f.host.placed.size(), 1u);

    f.host.invalidated.clear();
    label->Send(kLDrawSetVisible, 1);  // already visible
    EXPECT_TRUE(f.host.invalidated.empty());
}

// The common messages and what an unusable parameter answers.
TEST(DrawPanel, MessagesAnswerBadParametersAsTheyShould) {
    Fixture f;
    LDrawLabel* label = f.panel->AddLabel(1, Box(10, 10, 60, 30));
    LDrawRect r{};
    std::uint64_t handle = 0;
    char small[4];
    struct Case {
        const char* what;
        LDrawElement* element;
        LDrawMessage message;
        int answer;
        std::uint32_t state;
    } cases[] = {
        {"rect", label, LDrawMessage::Pointer(kLDrawGetRect, &r, sizeof r), kLDrawHandled, kLDrawStateBuilt},
        {"rect, short", label, LDrawMessage::Pointer(kLDrawGetRect, small, sizeof small), kLDrawBadParameter,
         kLDrawStateWrongSize},
        {"rect, none", label, LDrawMessage(kLDrawGetRect), kLDrawBadParameter, kLDrawStateBuilt},
        {"bounds, short", label, LDrawMessage::Pointer(kLDrawGetBounds, small, sizeof small), kLDrawBadBounds,
         kLDrawStateWrongSize},
        {"move, none", label, LDrawMessage(kLDrawSetRect), kLDrawBadParameter, kLDrawStateBuilt},
        {"handle", label, LDrawMessage::Pointer(kLDrawGetHandle, &handle, sizeof handle), kLDrawHandled,
         kLDrawStateBuilt},
        {"first child, short", f.panel, LDrawMessage::Pointer(kLDrawGetFirstChild, small, sizeof small),
         kLDrawBadChildQuery, kLDrawStateWrongSize},
        {"unknown code", label, LDrawMessage(0x0C000999), kLDrawNotHandled, kLDrawStateBuilt},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.element->HandleMessage(c.message), c.answer) << c.what;
        EXPECT_EQ(c.message.state, c.state) << c.what;
    }
    EXPECT_EQ(handle, label->handle);
    EXPECT_EQ(r.right, 60);

    std::uint64_t last = 0;
    f.panel->SendPointer(kLDrawGetLastChild, &last, sizeof last);
    EXPECT_EQ(last, label->handle);
}

TEST(DrawPanel, AColourOfTheWrongKindIsWhiteAndMarked) {
    Fixture f;
    LDrawLabel* label = f.panel->AddLabel(1, Box(10, 10, 60, 30));
    const std::uint16_t grey[3] = {0x2000, 0x2000, 0x2000};
    label->SendPointer(kLDrawSetColour, grey, sizeof grey);
    EXPECT_EQ(label->colour.red, 0x2000);
    LDrawMessage none(kLDrawSetColour);
    label->HandleMessage(none);
    EXPECT_EQ(label->colour.red, 0xFF00);  // missing: white

    LDrawMessage wrong = LDrawMessage::Pointer(kLDrawSetColour, grey, sizeof grey);
    EXPECT_EQ(wrong.ColourParam().red, 0x2000);
    LDrawMessage notColour = LDrawMessage::Pointer(0x12000999, grey, sizeof grey);
    EXPECT_EQ(notColour.ColourParam().red, 0xFF00);
    EXPECT_EQ(notColour.state, kLDrawStateWrongKind);
}

TEST(DrawPanel, APanelWithoutAHostScalesToNothingAndStaysQuiet) {
    LDrawRegistry registry;
    LDrawPanel panel(nullptr, 0, &registry);
    EXPECT_EQ(panel.ScaleX(3), 0);
    LDrawLabel* label = panel.AddLabel(1, Box(0, 0, 10, 10));
    label->Notify();
    label->Invalidate();
    EXPECT_EQ(label->QueryAncestors(), nullptr);
}
