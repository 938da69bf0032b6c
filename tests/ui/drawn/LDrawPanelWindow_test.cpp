// A drawn panel shown as a whole dialog: binding, OK, Cancel and Help passed
// to the panel, typed characters, the host-window lookup, unregistering when
// the window goes, and the message tip.
#include "ui/drawn/LDrawPanelWindow.h"

#include <QWidget>
#include <string>

#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/drawn/LDrawTextField.h"

using tessary::test::ScriptedModalResponder;

namespace {

// Each hook only counts its call, so a test can tell which dialog commands came through to the
// panel. OnOK answers okAnswer, which starts as false, so OK is refused until a test sets it. The
// field stays null until Create has run.
class FormPanel : public LDrawPanelWindow {
public:
    explicit FormPanel(LDrawRegistry* registry) : LDrawPanelWindow(registry) {}
    void Create() override {
        ++creates;
        field = AddLineEdit(5, {10, 10, 150, 40});
    }
    bool OnOK() override {
        ++oks;
        return okAnswer;
    }
    bool OnCancel() override {
        ++cancels;
        return true;
    }
    void OnHelp() override { ++helps; }

    int creates = 0, oks = 0, cancels = 0, helps = 0;
    bool okAnswer = false;
    LDrawTextField* field = nullptr;
};

// The registry is a fixture member, so it outlives the panel that each test body declares. The
// responder's callback runs while DoModal is still inside its loop, so it must be queued before
// that call and has to end the dialog itself.
class PanelWindow : public tessary::test::WindowTest {
protected:
    LDrawRegistry registry;
    ScriptedModalResponder responder;
};

}  // namespace

TEST_F(PanelWindow, TheDialogHostsThePanelAndPassesItsCommandsOn) {
    FormPanel panel(&registry);
    // Kept from before the run, so that the lookup at the end uses the number the panel was
    // registered under.
    const std::uint64_t handle = panel.handle;
    ASSERT_NE(handle, 0u);
    bool covered = false, stillOpenAfterRefusedOk = false;
    LWindow* hostSeen = nullptr;
    responder.Then([&](LWindow& window) {
        // The host has to be asked for while the dialog is open, since the same query on the panel
        // answers null after the run.
        hostSeen = LDrawGetHostWindow(panel.field);
        std::int32_t width = 0, height = 0;
        LWindowGetSize(&window, &width, &height);
        covered = panel.paintControl.Width() == width && panel.paintControl.Height() == height;
        window.SendCommand(kLCommandHelp);
        window.SendCommand(kLCommandOK);  // refused by the panel
        stillOpenAfterRefusedOk = window.IsAlive();
        // With the answer flipped, the second OK is accepted and ends the run, which is why two OK
        // calls are counted but only one closes the window.
        panel.okAnswer = true;
        window.SendCommand(kLCommandOK);
    });
    EXPECT_TRUE(panel.DoModal(nullptr, 40, 20));
    EXPECT_EQ(panel.creates, 1);
    EXPECT_EQ(hostSeen, panel.hostDialog);
    EXPECT_TRUE(covered);
    EXPECT_EQ(panel.helps, 1);
    EXPECT_EQ(panel.oks, 2);
    EXPECT_TRUE(stillOpenAfterRefusedOk);
    // The light look: white background.
    EXPECT_EQ(panel.colour.red, 0xFF00);
    // After the window: unregistered, no host window, no elements.
    EXPECT_EQ(registry.Lookup(handle), LDrawNullElement());
    EXPECT_EQ(panel.hostWindow, nullptr);
    EXPECT_EQ(LDrawGetHostWindow(&panel), nullptr);
    EXPECT_EQ(LDrawGetHostWindow(nullptr), nullptr);
}

TEST_F(PanelWindow, CancelEndsTheRunThroughThePanel) {
    FormPanel panel(&registry);
    responder.Then([&](LWindow& window) { window.SendCommand(kLCommandCancel); });
    EXPECT_FALSE(panel.DoModal(nullptr, 40, 20));
    EXPECT_EQ(panel.cancels, 1);
}

TEST_F(PanelWindow, TypedCharactersReachTheFocusedField) {
    FormPanel panel(&registry);
    std::u16string typed;
    responder.Then([&](LWindow& window) {
        // Focus comes first because characters go to the focused field. The two host entry points
        // each add one character, giving "q" and then "q7". The value is copied out here because
        // the panel's elements are gone once DoModal returns.
        panel.field->SetFocus(panel.field->handle, true);
        panel.hostDialog->OnCharacter('q');
        panel.hostDialog->OnChar('7');
        typed = panel.field->value;
        panel.okAnswer = true;
        window.SendCommand(kLCommandOK);
    });
    EXPECT_TRUE(panel.DoModal(nullptr, 40, 20));
    EXPECT_EQ(typed, u"q7");
}

TEST_F(PanelWindow, TheMessageTipTakesTheSizeOfItsTextAtTheOffset) {
    FormPanel panel(&registry);
    panel.ShowMessageTip("nothing", 10, 10);  // no tip element: nothing happens
    LDrawRect wanted{}, first{}, second{};
    int visible = 0;
    std::string text;
    responder.Then([&](LWindow& window) {
        LDrawTooltip* tip = panel.AddTooltip(9, {0, 0, 0, 0});
        // ShowMessageTip finds its element through this handle, so it must be set before the call
        // below.
        panel.messageTipIndex = tip->handle;
        panel.ShowMessageTip("Enter an address", 120, 40);
        first = tip->rect;
        visible = tip->visible;
        text = tip->text.c_str();
        // As large as its text needs, whatever its rectangle was before.
        wanted = {};
        tip->SendPointer(kLDrawGetPreferredRect, &wanted, sizeof wanted);
        // Pointing at a child's centre: the tip starts there, not at the old place.
        LDrawLabel* child = panel.AddLabel(10, {100, 20, 151, 41});
        panel.SendToElementCentre(child, "Enter an address");
        second = tip->rect;
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(panel.DoModal(nullptr, 40, 20));
    // These lower bounds keep the size checks below from passing with an empty rectangle. The
    // preferred rectangle starts at zero, so its right and bottom serve as width and height.
    EXPECT_GT(wanted.right, 40);
    EXPECT_GT(wanted.bottom, 8);
    EXPECT_EQ(first.left, 120);
    EXPECT_EQ(first.top, 40);
    EXPECT_EQ(first.right, 120 + wanted.right);
    EXPECT_EQ(first.bottom, 40 + wanted.bottom);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(text, "Enter an address");
    EXPECT_EQ(second.left, 125);
    EXPECT_EQ(second.top, 30);
    EXPECT_EQ(second.right, 125 + wanted.right);
    EXPECT_EQ(second.bottom, 30 + wanted.bottom);
}
