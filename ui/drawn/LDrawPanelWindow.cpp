#include "ui/drawn/LDrawPanelWindow.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/drawn/LDrawControl.h"
#include "ui/drawn/LDrawKeys.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LKey.h"

LDrawPanelWindow::LDrawPanelWindow(LDrawRegistry* registry) : LDrawPanel(nullptr, 0, registry) {}

LDrawPanelWindow::~LDrawPanelWindow() {
    paintControl.Unbind();
    delete hostDialog;
    hostDialog = nullptr;
}

bool LDrawPanelWindow::DoModal(LNativeView* ownerView, float width, float height) {
    delete hostDialog;
    hostDialog = new LDrawPanelHostDialog(this);
    return hostDialog->DoModalSized(ownerView, width, height);
}

void LDrawPanelWindow::ShowMessageTip(const char* text, std::int32_t dx, std::int32_t dy) {
    if (messageTipIndex == 0) return;
    LDrawElement* tip = Lookup(messageTipIndex);
    if (!LDrawIsReal(tip)) return;
    tip->SendPointer(kLDrawSetText, text ? text : "", 0);
    // The size the text needs, at the origin; then moved by the offsets.
    LDrawRect r{};
    tip->SendPointer(kLDrawGetPreferredRect, &r, sizeof r);
    r.left += float(dx);
    r.right += float(dx);
    r.top += float(dy);
    r.bottom += float(dy);
    tip->SendPointer(kLDrawSetRect, &r, sizeof r);
    tip->Send(kLDrawSetVisible, 1);
}

void LDrawPanelWindow::SendToElementCentre(const LDrawElement* child, const char* text) {
    if (!child) return;
    const float cx = (child->rect.left + child->rect.right) / 2.0f;
    const float cy = (child->rect.top + child->rect.bottom) / 2.0f;
    ShowMessageTip(text, static_cast<std::int32_t>(std::trunc(cx)), static_cast<std::int32_t>(std::trunc(cy)));
}

bool LDrawPanelWindow::OnHostKeyDown(std::uint64_t keyCode) {
    const auto code = static_cast<std::uint32_t>(keyCode);
    const std::uint32_t hardware = LDrawKeyHardware(code);
    const bool chorded = code & (kLKeyCommand | kLKeyOption | kLKeyControl);
    if (hardware == kLDrawKeyTab && !chorded) {
        FocusNextElement(code & kLKeyShift);
        return true;
    }
    if (LDrawPanel::OnHostKeyDown(keyCode)) return true;
    if (hardware == kLDrawKeyEscape && !chorded && !(code & kLKeyShift)) {
        NotifyChild(kLCommandCancel, 0);
        return true;
    }
    return false;
}

void LDrawPanelWindow::FocusNextElement(bool backwards) {
    std::vector<LDrawElement*> takers;
    for (LDrawElement* child = children; child; child = child->next) {
        std::uint8_t takes = 0;
        if (child->SendPointer(kLDrawIsEnabledAndVisible, &takes, sizeof takes) == kLDrawHandled && takes)
            takers.push_back(child);
    }
    if (takers.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(takers.size());
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (takers[static_cast<std::size_t>(i)]->handle == focusHandle) at = i;
    std::ptrdiff_t next = 0;
    if (at < 0) next = backwards ? count - 1 : 0;
    else next = (at + (backwards ? count - 1 : 1)) % count;
    LDrawElement* chosen = takers[static_cast<std::size_t>(next)];
    SetFocus(chosen->handle, true);
}

void LDrawPanelHostDialog::OnInitDialog() {
    CenterOnOwner();
    AddPaintControl(kLDrawPanelControlId, LPaintControlFlags{});
    panel->hostWindow = this;
    panel->paintControl.Attach(this, kLDrawPanelControlId);
    panel->Create();
    OnDarkThemeChanged();
    LayoutPanel();
}

void LDrawPanelHostDialog::OnDarkThemeChanged() {
    const std::uint16_t grey = IsDarkTheme() ? 0x4B00 : 0xFF00;
    const LRGBColor background{grey, grey, grey};
    panel->SendPointer(kLDrawSetColour, &background, sizeof background);
}

void LDrawPanelHostDialog::LayoutPanel() {
    std::int32_t width = 0, height = 0;
    LWindowGetSize(this, &width, &height);
    PlaceControl(kLDrawPanelControlId, 0, 0, width, height);
    panel->paintControl.UpdateSize();
    panel->OnHostSize(panel->paintControl.Width(), panel->paintControl.Height());
}

void LDrawPanelHostDialog::OnDestroy() {
    panel->Clear();
    panel->Unregister();
    panel->paintControl.Unbind();
    panel->hostWindow = nullptr;
}

bool LDrawPanelHostDialog::OnOK() { return panel->OnOK(); }
bool LDrawPanelHostDialog::OnCancel() { return panel->OnCancel(); }
void LDrawPanelHostDialog::OnHelp() { panel->OnHelp(); }

bool LDrawPanelHostDialog::OnKeyDown(std::uint64_t code) { return LHandleStandardShortcut(this, code, nullptr, 0); }

bool LDrawPanelHostDialog::OnChar(std::int8_t character) {
    return OnCharacter(static_cast<std::uint8_t>(character));
}

bool LDrawPanelHostDialog::OnCharacter(std::uint32_t character) {
    LKey key;
    key.Set(character, false);
    LDrawMessage event(kLDrawEventChar, key.code, key.modifiers ? 1 : 0);
    panel->OnEvent(event);
    return true;
}

LWindow* LDrawGetHostWindow(LDrawElement* element) {
    while (element) {
        if (!LDrawIsReal(element) || element == LDrawRootContainer()) return nullptr;
        std::uint64_t answer = 0;
        if (element->SendPointer(kLDrawGetHostWindow, &answer, sizeof answer) == kLDrawHandled)
            return reinterpret_cast<LWindow*>(static_cast<std::uintptr_t>(answer));
        element = element->owner;
    }
    return nullptr;
}
