/*
 * Implements a window's life from construction to deletion, its standard commands, and its modal
 * and modeless runs. Native calls and command handlers can delete the window while one of its
 * methods is still running, so such methods first copy the shared life record and test its window
 * pointer before touching members again. Open blocks in a modal loop, which EndDialog stops with a
 * result code; Open then destroys the window. The destroying flag marks a window that is ending,
 * even before its modal loop has begun.
 */
#include "ui/framework/LWindow.h"

#include <unordered_set>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LModalResponder.h"
#include "ui/framework/LTooltipBubble.h"

namespace {

// Every window object not yet deleted (main thread). Never freed: windows
// deleted while the program ends still take themselves out.
std::unordered_set<const LWindow*>& Windows() {
    static auto* windows = new std::unordered_set<const LWindow*>;
    return *windows;
}

}  // namespace

// The life record can outlast the window: holders of a reference see its window pointer turn null
// in the destructor.
LWindow::LWindow() : life_(std::make_shared<LWindowLife>()) {
    life_->window = this;
    Windows().insert(this);
    // No view exists yet, so the main screen's scale is used for the dialog units.
    const float scale = static_cast<float>(LMainScreenBackingScale());
    dialogUnitX = baseUnitX * scale;
    dialogUnitY = baseUnitY * scale;
}

LWindow::~LWindow() {
    // From here on the object is no whole window: nothing may reach it.
    life_->window = nullptr;
    Windows().erase(this);
    LWindowReleaseNative(this);
    delete tooltip;
    tooltip = nullptr;
    while (owned) {
        LWindowDeleteChildSafeListItemBase* item = owned;
        // The item is unlinked before it is deleted, so the list is whole while the item's
        // destructor runs.
        owned = item->nextOwned;
        item->nextOwned = nullptr;
        delete item;
    }
}

// Looks up the address without dereferencing it, so the pointer may belong to a window already
// deleted.
bool LWindow::Exists(const LWindow* window) { return window != nullptr && Windows().count(window) != 0; }

bool LWindow::IsAlive() const { return view && LViewIsInViewTree(view) && !destroying; }

// Takes ownership and appends, so the destructor deletes items in the order they were added. The
// item must not be in a list already, because its link is reset here.
void LWindow::AddOwned(LWindowDeleteChildSafeListItemBase* item) {
    if (!item) return;
    item->nextOwned = nullptr;
    LWindowDeleteChildSafeListItemBase** link = &owned;
    while (*link) link = &(*link)->nextOwned;
    *link = item;
}

bool LWindow::RemoveOwned(LWindowDeleteChildSafeListItemBase* item) {
    for (LWindowDeleteChildSafeListItemBase** link = &owned; *link; link = &(*link)->nextOwned) {
        if (*link != item) continue;
        *link = item->nextOwned;
        // The item is handed back unlinked and not deleted; from here the caller owns it.
        item->nextOwned = nullptr;
        return true;
    }
    return false;
}

void LWindow::OnCommand(std::int32_t id, std::int32_t) {
    // Keeps the record alive on the stack, since a handler below may end and delete this window.
    LWindowLifeRef life = life_;
    switch (id) {
        case kLCommandOK:
            LWindowMakeFirstResponder(this, nullptr);  // ends any text editing
            // An OnOK that returns false keeps the dialog open.
            if (OnOK()) EndDialog(kLCommandOK);
            break;
        case kLCommandCancel:
            if (OnCancel()) EndDialog(kLCommandCancel);
            break;
        case kLCommandHelp:
            OnHelp();
            return;
        case kLCommandWindowReady:
            OnWindowReady();
            break;
        case kLCommandToggleToolbar:
            LWindowToggleToolbar(this);
            break;
        default:
            break;
    }
    // life is tested first: once the window is deleted, even IsAlive would read freed memory.
    if (life->window && IsAlive() && LWindowIsVisible(this)) UpdateControls();
}

void LWindow::OnHelp() { LOpenHelpTopic(view, "index"); }

void LWindow::SavePlacement(const char* section) { SaveWindowPlacement(this, section); }

void LWindow::EndDialog(std::int32_t code) {
    // Set before anything else, so IsAlive is false at once, and Open skips its loop if the dialog
    // ends while it is being prepared.
    destroying = true;
    LWindow* top = topLevel ? nullptr : LWindowGetTopLevel(this);
    // A window that is not top-level may sit inside a modal one, so the top-level window's flag
    // decides whether there is a loop to stop.
    LWindow* consulted = top ? top : this;
    if (!consulted->modalRunning) {
        LWindowDestroy(this);
        return;
    }
    // Stopping the loop destroys nothing here; Open does that once LRunModalLoop returns.
    LStopModalLoop(consulted, code);
    modalRunning = false;
    if (top) top->modalRunning = false;
}

bool LWindow::Open(LWindow* owner, int mode) {
    LWindowLifeRef life = life_;
    LWindowLifeRef ownerLife = LLifeOfWindow(owner);
    LWindowSetOwner(this, owner);
    LWindowSetModalLevel(this);
    LWindowPrepareToShow(this, mode, true);
    // Preparing the window can already delete it, and then no member may be used.
    if (!life->window) return false;
    if (owner && ownerLife->window) {
        if (!LWindowIsActive(owner) || !LWindowIsVisible(owner)) {
            owner->ShowWindow(true);
            // The owner came to the front: the dialog goes back above it.
            LWindowOrderFront(this);
        }
        LWindowAttachChild(owner, this);
    }
    LWindowSetCloseByEsc(this, true);
    std::int32_t code = kLCommandCancel;
    if (!destroying) {
        modalRunning = true;
        // Paired with LMainMenuEndDisable below; a return between the two would leave the menu
        // disabled.
        LMainMenuBeginDisable();
        code = LRunModalLoop(this, [this, life] {
            if (LModalResponder* responder = LGetModalResponder(); responder && life->window) {
                responder->RespondToModalRun(*this);
            }
        });
        LMainMenuEndDisable();
    }
    // code is a local, so the result can still be given after the window is gone.
    if (!life->window) return code == kLCommandOK;
    modalRunning = false;
    if (ownerLife && ownerLife->window) LWindowDetachChild(ownerLife->window, this);
    LWindowDestroy(this);
    return code == kLCommandOK;
}

// Returns without running a loop, so the window stays open after the call; false means that it was
// deleted or ended while being prepared.
bool LWindow::OpenModeless(LWindow* owner, int mode, bool show) {
    LWindowLifeRef life = life_;
    LWindowSetOwner(this, owner);
    if (panel) LWindowMakeFloatingPanel(this);
    LWindowPrepareToShow(this, mode, show);
    if (!life->window) return false;
    // The window becomes a child of its owner unless the owner is the application's main window
    // and not at the modal level.
    if (owner && !(!LWindowIsAtModalLevel(owner) && LWindowIsApplicationMainWindow(owner))) {
        LWindowAttachChild(owner, this);
    }
    LWindowSetCloseByEsc(this, true);
    return !destroying;
}

// Both must agree: the theme in force and this window's own darkTheme flag.
bool LWindow::UsesDarkTheme() const { return IsDarkTheme() && darkTheme; }
